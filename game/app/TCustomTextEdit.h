#pragma once

#include "core/assets/TAssetMap.h"
#include "core/base/TRandom.h"
#include "core/base/TString.h"
#include "core/ui/TTextEdit.h"

namespace HV50
{

// The game's text entry (it takes over the window type "TextEdit"): the engine's field with a
// typing sound for each inserted character, an initial text that the first key press or click
// removes ("clearinitial"), and a companion window ("enablewindow", found in the same dialog)
// that is shown and enabled only while the field holds text.
class TCustomTextEdit : public TTextEdit
{
public:
    TCustomTextEdit();
    ~TCustomTextEdit() override;

    static TWindow* Create() { return new TCustomTextEdit(); }
    static const void* ClassId() { return reinterpret_cast<const void*>(&TCustomTextEdit::Create); }
    const char* GetClassName() const override { return "TCustomTextEdit"; }
    bool IsKindOf(const void* classId) const override
    {
        return classId == ClassId() || TTextEdit::IsKindOf(classId);
    }

    void Init(const TWindowStyle& style) override;
    bool OnMouseUp(const TPoint& point) override;
    // The first edit clears the initial text first; an insert or paste then goes on, on the empty
    // text, while a move or deletion has nothing left to act on and is refused.
    bool HandleEditKey(int kind, int character) override;

    bool IsInitialTextCleared() const { return m_initialCleared; }

protected:
    // Plays one of the typing sounds once.
    virtual void PlayTypingSound(const TString& name);

private:
    void ClearInitialText();
    // Shows and enables the companion while the text, changed by delta characters, is not empty.
    void UpdateCompanion(int delta);

    TAssetMap m_typingSounds;
    TRandom m_random;
    TString m_enableWindow;
    bool m_initialCleared = true;
};

} // namespace HV50
