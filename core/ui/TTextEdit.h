#pragma once

#include "core/base/TString.h"
#include "core/ui/TText.h"

#include <memory>
#include <vector>

namespace HV50
{

class TClock;

// The one-line text entry field (the window type "TextEdit"): a text window that shows the
// edited text (or one "*" per character for a password) with a blinking cursor while it has the
// focus. Every edit is offered to HandleEditKey first, which a derived field overrides to filter
// input; each change posts a text-changed message named after the field. The fields of one modal
// window form a group in which Tab moves the focus.
class TTextEdit : public TText
{
public:
    // What HandleEditKey is asked about.
    enum EditKind : int
    {
        kInsert = 0,
        kMove = 1,
        kEnter = 2,
        kTab = 3,
        kPaste = 4,
        kRefused = 5,
    };

    TTextEdit();
    // Leaves its group.
    ~TTextEdit() override;

    static const void* ClassId();
    // The create function of the window type "TextEdit".
    static TWindow* Create() { return new TTextEdit(); }
    const char* GetClassName() const override { return "TTextEdit"; }
    bool IsKindOf(const void* classId) const override
    {
        return classId == ClassId() || TText::IsKindOf(classId);
    }

    bool OnAttached() override;
    // Reads password, length, ignore and utf8; the initial label is used as written.
    void Init(const TWindowStyle& style) override;
    void OnDraw() override;
    // Runs every 200 ms for the cursor blink.
    bool Animate() override;
    bool OnChar(const TString& character) override;
    bool OnKeyDown(int key, int modifiers) override;
    void OnSetFocus(TWindow* previous) override;
    void OnKillFocus(TWindow* next) override;
    // The edited text, the cursor at its end; a script's text the memory account refuses is not
    // taken.
    void SetText(const TString& text) override;
    TString GetText() const override { return m_text; }
    // Asked before each edit; the base refuses what the limit or the font cannot take.
    virtual bool HandleEditKey(int kind, int character);

    void SetPassword(bool password);
    void SetWideCharacters(bool wide) { m_wideCharacters = wide; }
    void SetIgnore(const TString& ignore) { m_ignore = ignore; }
    void SetLengthLimit(int limit) { m_lengthLimit = limit; }
    void SetEditable(bool editable) { m_editable = editable; }
    bool OfferKey(int kind, const TString& character);
    int GetCursor() const { return m_cursor; }
    // The fields of the group in the order they joined; empty before joining.
    std::vector<TTextEdit*> GetGroup() const { return m_group ? *m_group : std::vector<TTextEdit*>(); }

    // The text escaped for markup: a backslash before each backslash and "<".
    static TString EscapeMarkup(const TString& text);

private:
    void JoinGroup();
    void LeaveGroup();
    // Shows the text with the cursor in its blink phase.
    void UpdateDisplay();
    void PostChanged();
    bool MoveFocusInGroup();

    int m_lengthLimit = 10;
    std::shared_ptr<std::vector<TTextEdit*>> m_group;
    TString m_text;
    TScriptHeldBytes m_textHeld; // m_text's bytes as a script last set them
    int m_cursor = 0;
    bool m_editable = true;
    bool m_wideCharacters = true;
    bool m_password = false;
    bool m_cursorShown = false;
    TString m_ignore;
    std::shared_ptr<TClock> m_blinkClock;
    bool m_focusSeen = false;
};

} // namespace HV50
