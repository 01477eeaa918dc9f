#pragma once

#include "core/base/ScriptMemoryAccount.h"
#include "core/base/TColor.h"
#include "core/base/TRect.h"
#include "core/base/TString.h"
#include "core/ui/TWindow.h"

#include <cstdint>
#include <memory>

namespace HV50
{

class TTextGraphic;

// The window that shows a block of marked-up text (the window type "Text"): labels, captions,
// scrolling text. Its graphic lays the text out in the window's box; a link in the text names a
// button of the same modal window, which a click on the link presses. A window without size
// keeps no graphic and every text operation does nothing.
class TText : public TWindow
{
public:
    // With marker set, the class marker flag.
    explicit TText(bool marker = false);
    ~TText() override;

    static const void* ClassId();
    // The create function of the window type "Text".
    static TWindow* Create() { return new TText(false); }
    const char* GetClassName() const override { return "TText"; }
    bool IsKindOf(const void* classId) const override
    {
        return classId == ClassId() || TWindow::IsKindOf(classId);
    }

    // Reads label (translated while the window script asks for it), font, flags, padding and
    // rotation, places the window and makes the graphic for its box.
    void Init(const TWindowStyle& style) override;
    void OnDraw() override;
    // Fraction 0 shows the top of the text, 1 its end.
    void SetScrollPosition(float fraction, float second) override;
    bool OnMouseDown(const TPoint& point) override;
    bool OnMouseUp(const TPoint& point) override;
    bool OnMouseMove(const TPoint& point) override;
    bool OnMouseLeave() override;

    // Lays the text out again only when it differs from the shown one. What the graphic holds for
    // the text is on the scripts' memory account: a script's text past the budget is refused,
    // and the window goes on showing the text it had.
    virtual void SetText(const TString& text);
    virtual TString GetText() const;
    // The text's extents at scale 1.
    TRect GetTextRect() const;
    void SetRotation(float degrees, int pivotX, int pivotY);
    void SetColors(const TColor& colour);
    // Makes the graphic for a box of that size (and gives the window that size); false for an
    // empty box.
    bool CreateGraphic(const TString& text, int width, int height, std::uint32_t flags,
                       const TString& fontName, int fontSize, const TColor& colour);

    // The label as shown with translation on: "#" labels lose the "#", numbers stay, others go
    // through the string table.
    static TString TranslateLabel(const TString& label);

    TTextGraphic* GetGraphic() const { return m_graphic.get(); }
    float GetScrollBias() const { return m_scrollBias; }

private:
    std::unique_ptr<TTextGraphic> m_graphic;
    TScriptHeldBytes m_graphicHeld; // what m_graphic holds for its text
    float m_scale = 1.0f;
    float m_alpha = 1.0f;
    float m_scrollBias = 0.5f;
    TString m_pressedLink;
};

} // namespace HV50
