/*
 * Keeps the edited text apart from the text drawn: keys change m_text and m_cursor, and
 * UpdateDisplay builds the masked and escaped string with its cursor tag for the base class to
 * show. OnChar takes typed characters, Backspace, Enter and Tab, and asks HandleEditKey before it
 * changes the text; OnKeyDown takes the arrows, Delete and paste. Fields of one modal window share
 * a list of plain pointers, which a field leaves when it is destroyed.
 */
#include "core/ui/TTextEdit.h"

#include "core/base/TClock.h"
#include "core/render/TTextGraphic.h"
#include "core/ui/TKeyCodes.h"
#include "core/ui/TMessage.h"
#include "core/ui/TModalWindow.h"
#include "core/ui/TWindowManager.h"
#include "core/ui/TWindowSpider.h"
#include "core/ui/TWindowStyle.h"

#include <algorithm>

namespace HV50
{
namespace
{

// The cursor is hidden from 0 to 400 and shown from 401 to 799, then the period starts again. An
// update every 200 is often enough to catch both phases.
constexpr int BlinkPeriod = 800;
constexpr int BlinkHidden = 400;
constexpr int AnimationInterval = 200;
constexpr char32_t Backspace = 8;
constexpr char32_t Tab = 9;
constexpr char32_t Enter = 13;
constexpr char32_t Escape = 27;

// Finds the first other field whose group does not yet hold the joining one.
class TextSpider : public TWindowSpider
{
public:
    explicit TextSpider(TTextEdit* joining) : m_joining(joining) {}
    // A field with an empty group has not joined yet and has no list to share, so the search goes
    // past it and on into its children.
    bool Visit(TWindow* window) override
    {
        if (found)
            return false;
        if (window != m_joining && window->IsKindOf(TTextEdit::ClassId()))
        {
            auto* field = static_cast<TTextEdit*>(window);
            const std::vector<TTextEdit*> group = field->GetGroup();
            if (!group.empty() && std::find(group.begin(), group.end(), m_joining) == group.end())
            {
                found = field;
                return false;
            }
        }
        window->VisitChildren(*this, false);
        return !found;
    }
    TTextEdit* found = nullptr;

private:
    TTextEdit* m_joining;
};

TWindowManager* Manager()
{
    return TWindowManager::Instance();
}

} // namespace

TTextEdit::TTextEdit() : m_blinkClock(TClock::Create())
{
    AddClassFlags(FlagFocusable);
    m_blinkClock->Start();
}

TTextEdit::~TTextEdit()
{
    LeaveGroup();
}

const void* TTextEdit::ClassId()
{
    static const char id = 0;
    return &id;
}

// Called on attaching, in Init, on drawing and on key presses, because there may be no modal
// parent at first. Once the field has a group the call returns at once.
void TTextEdit::JoinGroup()
{
    if (m_group)
        return;
    TModalWindow* modal = GetModalParent();
    if (!modal)
        return;
    // Reached once per field, since both paths below set m_group.
    SetAnimation(AnimationInterval, 1);
    TextSpider spider(this);
    modal->VisitChildren(spider, false);
    if (spider.found)
    {
        m_group = spider.found->m_group;
        // Appending makes the order of joining the Tab order.
        m_group->push_back(this);
        return;
    }
    m_group = std::make_shared<std::vector<TTextEdit*>>(1, this);
}

void TTextEdit::LeaveGroup()
{
    if (!m_group)
        return;
    // The list itself lives on for the other fields, which share its ownership.
    m_group->erase(std::remove(m_group->begin(), m_group->end(), this), m_group->end());
    m_group.reset();
}

bool TTextEdit::OnAttached()
{
    JoinGroup();
    return true;
}

void TTextEdit::Init(const TWindowStyle& style)
{
    JoinGroup();
    const bool password = style.GetBool("password", false);
    const int limit = static_cast<int>(style.GetNumber("length", 10.0));
    const TString ignore = style.GetString("ignore", TString());
    m_wideCharacters = style.GetBool("utf8", true);
    TWindowManager* manager = Manager();
    // Clears the script flag while TText::Init runs, so that the label is not translated, and puts
    // the old value back afterwards.
    const std::uint8_t translation = manager ? manager->SetScriptFlag(0) : 0;
    // Comes before the label is set, so that its first display is already masked.
    if (password)
        SetPassword(true);
    TText::Init(style);
    if (manager)
        manager->SetScriptFlag(translation);
    // The limit holds for typed and pasted text only: SetText does not check it, so a label longer
    // than the limit is kept whole.
    m_lengthLimit = limit;
    m_ignore = ignore;
}

void TTextEdit::OnDraw()
{
    JoinGroup();
    TText::OnDraw();
}

bool TTextEdit::Animate()
{
    UpdateDisplay();
    return true;
}

void TTextEdit::OnSetFocus(TWindow* /*previous*/)
{
    m_focusSeen = true;
    UpdateDisplay();
}

void TTextEdit::OnKillFocus(TWindow* /*next*/)
{
    m_focusSeen = false;
    UpdateDisplay();
}

void TTextEdit::SetText(const TString& text)
{
    // Asked before anything changes, so a refusal leaves text, cursor and display as they were.
    if (!m_textHeld.ResizeForCaller(static_cast<std::size_t>(text.ByteLength())))
        return;
    m_text = text;
    m_cursor = m_text.Length();
    UpdateDisplay();
}

void TTextEdit::SetPassword(bool password)
{
    m_password = password;
    UpdateDisplay();
}

TString TTextEdit::EscapeMarkup(const TString& text)
{
    TString escaped;
    for (int i = 0; i < text.Length(); ++i)
    {
        // For example, a<b becomes a\<b, and a single backslash becomes two.
        const char32_t c = text.CharAt(i);
        if (c == U'\\' || c == U'<')
            escaped += TString(U'\\');
        escaped += TString(c);
    }
    return escaped;
}

void TTextEdit::UpdateDisplay()
{
    TString shown = m_text;
    if (m_password)
    {
        shown = TString();
        // One star per character keeps the length, so m_cursor splits the masked text at the same
        // place as the real one.
        for (int i = 0; i < m_text.Length(); ++i)
            shown += TString(U'*');
    }
    TWindowManager* manager = Manager();
    TString display;
    if (manager && manager->GetFocus() == this)
    {
        const bool cursorShown = m_blinkClock->GetTime() % BlinkPeriod > BlinkHidden;
        // Invalidates only when the blink phase flips, not on each tick.
        if (cursorShown != m_cursorShown)
        {
            m_cursorShown = cursorShown;
            manager->Invalidate();
        }
        // With "abc" and the cursor at 1, the tag lands between "a" and "bc". It is added after
        // escaping, otherwise it would be shown as plain text.
        if (cursorShown)
        {
            // Escaped apart, so that the cursor counts characters of the edited text.
            display = EscapeMarkup(shown.Substr(0, m_cursor)) + (m_editable ? "<cursor>" : "") +
                      EscapeMarkup(shown.Substr(m_cursor));
        }
        else
        {
            display = EscapeMarkup(shown);
        }
    }
    else
    {
        display = EscapeMarkup(shown);
    }
    // Must name the base class: the virtual SetText would overwrite m_text with the display string
    // and call back into this method without end.
    TText::SetText(display);
}

void TTextEdit::PostChanged()
{
    if (TWindowManager* manager = Manager())
        manager->PostMessage(new TMessage(TMessage::kTextEditChanged, GetName()));
}

bool TTextEdit::HandleEditKey(int kind, int character)
{
    switch (kind)
    {
    case kInsert:
        // With a limit of 10, the tenth character is taken and the eleventh refused. A window
        // without a graphic has no font to ask and refuses typed characters too.
        if (m_text.Length() < m_lengthLimit && GetGraphic() &&
            GetGraphic()->HasGlyph(static_cast<char32_t>(character), true))
            return true;
        // Goes through the virtual method, so that an override hears of the refusal; the base only
        // answers false.
        HandleEditKey(kRefused, character);
        return false;
    case kMove:
    case kPaste:
        return true;
    // Enter, Tab and refused edits end here, so by default OnChar leaves Enter unhandled and lets
    // Tab move the focus.
    default:
        return false;
    }
}

bool TTextEdit::OfferKey(int kind, const TString& character)
{
    return HandleEditKey(kind, character.IsEmpty() ? 0 : static_cast<int>(character.CharAt(0)));
}

bool TTextEdit::MoveFocusInGroup()
{
    TWindowManager* manager = Manager();
    if (!manager || !m_group)
        return false;
    const std::vector<TTextEdit*> group = *m_group;
    const auto self = std::find(group.begin(), group.end(), this);
    const std::size_t start = self == group.end() ? 0 : static_cast<std::size_t>(self - group.begin());
    // Starts at the neighbour and wraps round: from index 2 of 3 fields it tries 0, then 1, then
    // 2, the field itself. Inactive fields are passed over.
    for (std::size_t step = 1; step <= group.size(); ++step)
    {
        TTextEdit* next = group[(start + step) % group.size()];
        if (next->IsActive())
        {
            manager->SetFocus(next);
            return true;
        }
    }
    return false;
}

bool TTextEdit::OnChar(const TString& character)
{
    if (!m_editable || character.IsEmpty())
        return false;
    const char32_t code = character.CharAt(0);
    if (code == Escape)
        return false;
    if (code == Enter)
    {
        if (!HandleEditKey(kEnter, static_cast<int>(code)))
            return false;
        PostChanged();
        return true;
    }
    if (code == Tab)
    {
        if (HandleEditKey(kTab, static_cast<int>(code)))
        {
            PostChanged();
            return true;
        }
        // Whether or not the focus moves, the key is answered as not handled.
        MoveFocusInGroup();
        return false;
    }
    if (code == Backspace)
    {
        // There is nothing to delete at the start of the text, so the key is offered as refused,
        // which the base leaves unhandled.
        if (m_cursor == 0)
        {
            if (!HandleEditKey(kRefused, static_cast<int>(code)))
                return false;
            PostChanged();
            return true;
        }
        // Backspace is offered as kMove, like the arrow keys; an override can tell them apart by
        // the character, which is 8 here and 0 for the arrows.
        if (!HandleEditKey(kMove, static_cast<int>(code)))
            return false;
        // With "abc" and the cursor at 2, "b" at index 1 goes, leaving "ac" with the cursor at 1.
        m_text.Erase(m_cursor - 1, 1);
        --m_cursor;
        UpdateDisplay();
        PostChanged();
        return true;
    }
    // Has to follow the tests for Escape, Enter, Tab and Backspace, whose codes are also below 32
    // and would be swallowed here.
    if (code < 32)
    {
        PostChanged();
        return true;
    }
    // Without wide characters, codes above 127 are left unhandled, except in a password field.
    if (code > 127 && !m_wideCharacters && !m_password)
        return false;
    // An ignored character is swallowed, and the message goes out although the text is unchanged,
    // so a receiver cannot take it as proof of a new text.
    if (m_ignore.FindChar(code) >= 0)
    {
        PostChanged();
        return true;
    }
    if (!HandleEditKey(kInsert, static_cast<int>(code)))
        return false;
    // Only the first character of the string goes in, the one that was checked above.
    m_text.Insert(m_cursor, character.Substr(0, 1));
    ++m_cursor;
    UpdateDisplay();
    PostChanged();
    return true;
}

bool TTextEdit::OnKeyDown(int key, int modifiers)
{
    JoinGroup();
    if (key == kKeyLeft)
    {
        if (m_cursor == 0)
            HandleEditKey(kRefused, 0);
        else if (HandleEditKey(kMove, 0))
        {
            --m_cursor;
            UpdateDisplay();
        }
        // Handled even when the cursor could not move, so an arrow key at the end of the text does
        // not travel on.
        return true;
    }
    if (key == kKeyRight)
    {
        if (m_cursor >= m_text.Length())
            HandleEditKey(kRefused, 0);
        else if (HandleEditKey(kMove, 0))
        {
            ++m_cursor;
            UpdateDisplay();
        }
        return true;
    }
    if (key == kKeyDelete)
    {
        if (m_cursor >= m_text.Length())
            HandleEditKey(kRefused, 0);
        else
        {
            m_text.Erase(m_cursor, 1);
            UpdateDisplay();
        }
        return true;
    }
    if (key > 'Z')
        return false;
    const bool paste = key == kKeyPaste || (key == 'V' && (modifiers & 2));
    if (paste && HandleEditKey(kPaste, 0))
    {
        TWindowManager* manager = Manager();
        TWindowManager::THost* host = manager ? manager->GetHost() : nullptr;
        const TString clipboard = host ? host->GetClipboardString() : TString();
        bool ascii = true;
        // With wide characters off, a single code of 128 or more blocks the whole paste, not just
        // that character.
        for (int i = 0; i < clipboard.Length(); ++i)
            ascii = ascii && clipboard.CharAt(i) < 128;
        if (!clipboard.IsEmpty() && (ascii || m_wideCharacters))
        {
            // The cut comes before the filter, so dropped characters use up the limit: with a
            // limit of 5 and "-" ignored, "12-34-56" is cut to "12-34" and ends as "1234".
            const TString cut = clipboard.Substr(0, std::min(clipboard.Length(), m_lengthLimit));
            TString kept;
            for (int i = 0; i < cut.Length(); ++i)
            {
                const char32_t c = cut.CharAt(i);
                if (c >= 32 && m_ignore.FindChar(c) < 0)
                    kept += TString(c);
            }
            // A paste replaces the whole text instead of inserting at the cursor, which moves to
            // the end.
            SetText(kept);
            return true;
        }
    }
    // Claims plain keys, whose text is dealt with in OnChar, and passes on those pressed with
    // modifier bit 2, 4 or 8. A paste that brought nothing ends here too.
    return (modifiers & (2 | 4 | 8)) == 0;
}

} // namespace HV50
