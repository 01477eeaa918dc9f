/*
 * Adds typing sounds, a removable initial text and a companion window to the engine's text field.
 * Both clicks and edit keys first pass a check for the initial text, which is removed once. Keys
 * then go to the base class, and only an edit it accepts leads to a sound or a companion update.
 */
#include "game/app/TCustomTextEdit.h"

#include "core/sound/TSound.h"
#include "core/sound/TSoundInstance.h"
#include "core/ui/TModalWindow.h"
#include "core/ui/TWindowManager.h"
#include "core/ui/TWindowStyle.h"

namespace HV50
{
namespace
{

constexpr int kBackspace = 8;
constexpr int kTypingSoundCount = 4;
constexpr char kTypingSound[] = "audio/sfx/sfx_typing_%02d.ogg?group=0";

} // namespace

TCustomTextEdit::TCustomTextEdit()
{
    // Registers the names with the same format that HandleEditKey uses, 01 to 04, so that GetSound
    // can look them up.
    for (int n = 1; n <= kTypingSoundCount; ++n)
        m_typingSounds.AddAsset(TString::Printf(kTypingSound, n));
}

TCustomTextEdit::~TCustomTextEdit() = default;

void TCustomTextEdit::Init(const TWindowStyle& style)
{
    // Stored inverted: without "clearinitial" the field counts as already cleared, and its text
    // stays on the first click or key.
    m_initialCleared = !style.GetBool("clearinitial", false);
    m_enableWindow = style.GetString("enablewindow", TString());
    TTextEdit::Init(style);
}

void TCustomTextEdit::ClearInitialText()
{
    m_initialCleared = true;
    SetText(TString());
}

bool TCustomTextEdit::OnMouseUp(const TPoint& point)
{
    if (!m_initialCleared)
    {
        ClearInitialText();
        // The click that clears the text is used up here and does not reach the base class.
        return true;
    }
    return TText::OnMouseUp(point);
}

bool TCustomTextEdit::HandleEditKey(int kind, int character)
{
    if (!m_initialCleared)
    {
        ClearInitialText();
        if (kind != kInsert && kind != kPaste)
            return false;
    }
    if (!TTextEdit::HandleEditKey(kind, character))
        return false;
    if (kind == kInsert)
    {
        const int n = RandomRange(m_random, 1, kTypingSoundCount);
        PlayTypingSound(TString::Printf(kTypingSound, n));
        UpdateCompanion(+1);
    }
    else if (kind == kMove && character == kBackspace)
        UpdateCompanion(-1);
    return true;
}

void TCustomTextEdit::PlayTypingSound(const TString& name)
{
    if (const std::shared_ptr<TSound> sound = m_typingSounds.GetSound(name))
        sound->CreateInstance(false, 0.0f);
}

void TCustomTextEdit::UpdateCompanion(int delta)
{
    TModalWindow* dialog = GetModalParent();
    if (m_enableWindow.IsEmpty() || !dialog)
        return;
    if (TWindow* companion = dialog->FindChild(m_enableWindow, -1))
    {
        const std::uint32_t shown = FlagVisible | FlagEnabled;
        const std::uint32_t flags = companion->GetFlags();
        // With a length of 1 and a delta of -1 the sum is 0 and both flags go; other flags are
        // kept in either case.
        companion->SetFlags(GetText().Length() + delta < 1 ? flags & ~shown : flags | shown);
    }
    if (TWindowManager* windows = TWindowManager::Instance())
        windows->Invalidate();
}

} // namespace HV50
