/*
 * Runs a modal window's keyboard, focus and closing behaviour. A key press is looked up among the
 * hotkeys under a normalised name and presses the bound button, while Enter and Escape characters
 * go to the default and cancel buttons found in the window tree. Messages that reach the window
 * may close a modal or open an address. Focus given to the window is passed on to a chosen child,
 * and the window counts as opaque while at least one window in its covering set remains.
 * Destroying it posts a closing message through the window manager.
 */
#include "core/ui/TModalWindow.h"

#include "core/base/Log.h"
#include "core/base/TClock.h"
#include "core/base/TStringFormatter.h"
#include "core/ui/TButton.h"
#include "core/ui/TMessage.h"
#include "core/ui/TWindowManager.h"
#include "core/ui/TWindowSpider.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

namespace HV50
{
namespace
{

// What one hotkey holds beside its two texts: its map node and the texts' records.
constexpr std::size_t HotkeyEntryBytes = 128;

} // namespace

TModalWindow::TModalWindow() : m_clock(TClock::Create())
{
    AddClassFlags(FlagModalRoot);
}

TModalWindow::~TModalWindow()
{
    // The message carries this window's id text as its name and no sender, so it holds no pointer
    // to the window being destroyed.
    if (TWindowManager* manager = TWindowManager::Instance())
        manager->PostMessage(new TMessage(TMessage::kModalClosed, GetIdText()));
}

const void* TModalWindow::ClassId()
{
    static const char id = 0;
    return &id;
}

bool TModalWindow::IsKindOf(const void* classId) const
{
    return classId == ClassId() || TWindow::IsKindOf(classId);
}

bool TModalWindow::OnAttached()
{
    m_clock->Start();
    return true;
}

void TModalWindow::PostChildrenInit(const TWindowStyle& style)
{
    FitToChildren();
    TWindow::PostChildrenInit(style);
}

namespace
{

constexpr char32_t EnterCharacter = 13;
constexpr char32_t EscapeCharacter = 27;

// Finds the active default and cancel buttons, depth first, front to back; once both are known
// the rest of that button's siblings are skipped.
class FindDefault : public TWindowSpider
{
public:
    // An inactive button is not recorded, but its children are still searched. One button may fill
    // both roles, and a later match replaces an earlier one.
    bool Visit(TWindow* window) override
    {
        if (window->IsKindOf(TButton::ClassId()) && window->IsActive())
        {
            auto* button = static_cast<TButton*>(window);
            if (button->HasFlags(TWindow::FlagDefault))
                defaultButton = button;
            if (button->HasFlags(TWindow::FlagCancel))
                cancelButton = button;
            if (defaultButton && cancelButton)
                return false;
        }
        window->VisitChildren(*this, false);
        return true;
    }

    TButton* defaultButton = nullptr;
    TButton* cancelButton = nullptr;
};

} // namespace

// Enter and Escape are always consumed, even when no button takes them; other characters, and
// empty text, are left to the caller.
bool TModalWindow::OnChar(const TString& character)
{
    const char32_t code = character.IsEmpty() ? 0 : character.CharAt(0);
    if (code != EnterCharacter && code != EscapeCharacter)
        return false;
    auto* message = new TMessage(TMessage::kDefaultAction);
    FindDefault finder;
    VisitChildren(finder, false);
    TButton* button = code == EnterCharacter ? finder.defaultButton : finder.cancelButton;
    // If the press succeeds, the prepared message is not needed and is deleted here. Otherwise it
    // bubbles up from the focused window, or from this one when nothing has the focus.
    if (button && button->DoPress())
    {
        delete message;
        return true;
    }
    TWindowManager* manager = TWindowManager::Instance();
    TWindow* from = manager && manager->GetFocus() ? manager->GetFocus() : this;
    from->BubbleMessage(message);
    return true;
}

bool TModalWindow::OnKeyDown(int key, int modifiers)
{
    TWindowManager* manager = TWindowManager::Instance();
    TWindowManager::THost* host = manager ? manager->GetHost() : nullptr;
    if (!host || m_hotkeys.empty())
        return false;
    const TString keyName = host->GetKeyName(key);
    TString name;
    // The bits are those of TInputEvent: 1 is shift, 2 control, 4 alt. Modifiers 3 with the key
    // "A" give "shift-ctrl-A". This exact name is tried first, then the "@" form, which matches
    // whatever modifiers are held.
    if (modifiers & 1)
        name += "shift-";
    if (modifiers & 2)
        name += "ctrl-";
    if (modifiers & 4)
        name += "alt-";
    auto found = m_hotkeys.find(NormaliseHotkey(name + keyName));
    // The "@" form is normalised like the stored names, so "@enter" matches the key "Enter".
    if (found == m_hotkeys.end())
        found = m_hotkeys.find(NormaliseHotkey(TString("@") + keyName));
    if (found == m_hotkeys.end())
        return false;
    // A copy, so that a press which changes the hotkeys cannot leave the name pointing into an
    // erased entry.
    const TString buttonName = found->second;
    PressHotkeyButton(buttonName);
    TWindowManager::SetSwallowNextChar(true);
    return true;
}

// Binds, rebinds or, with an empty button name, removes a hotkey. The held byte count is kept
// equal to the sum over all entries, so both the old and the new entry must be measured by the
// same formula.
void TModalWindow::SetHotkey(const TString& keyName, const TString& buttonName)
{
    const TString key = NormaliseHotkey(keyName);
    const auto entryBytes = [&key](const TString& button)
    { return HotkeyEntryBytes + static_cast<std::size_t>(key.ByteLength() + button.ByteLength()); };
    const auto found = m_hotkeys.find(key);
    std::size_t held = m_hotkeysHeld.Bytes();
    // The old entry's bytes are taken off before the new ones are added. Rebinding "F" from "ok"
    // to "cancel" takes off 128 + 1 + 2 = 131 and adds 128 + 1 + 6 = 135.
    if (found != m_hotkeys.end())
        held -= entryBytes(found->second);
    if (!buttonName.IsEmpty())
        held += entryBytes(buttonName);
    // The size is settled before the map is touched, so a refusal leaves the bindings as they
    // were.
    if (!m_hotkeysHeld.ResizeForCaller(held))
        return;
    if (buttonName.IsEmpty())
        m_hotkeys.erase(key);
    else
        m_hotkeys[key] = buttonName;
}

// Gives each hotkey one spelling, used both for storing and for lookup: prefixes in the order
// shift, ctrl, alt, a single-character key in upper case, a longer one in lower case.
// "Alt-Control-f" becomes "ctrl-alt-F" and "F1" becomes "f1". After a leading "@" no prefixes are
// parsed.
TString TModalWindow::NormaliseHotkey(const TString& name)
{
    std::string text = name.c_str();
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string result;
    std::string key;
    if (text.size() > 1 && text[0] == '@')
    {
        result = "@";
        key = text.substr(1);
    }
    else
    {
        // The prefixes lead the name in any order; the key is what follows them.
        bool shift = false;
        bool ctrl = false;
        bool alt = false;
        std::size_t pos = 0;
        // Passes repeat until one finds no prefix, which is what allows any order.
        for (bool more = true; more;)
        {
            more = false;
            const struct
            {
                const char* prefix;
                bool* seen;
            } prefixes[] = {{"shift-", &shift}, {"ctrl-", &ctrl}, {"control-", &ctrl}, {"alt-", &alt}};
            for (const auto& entry : prefixes)
            {
                const std::size_t length = std::strlen(entry.prefix);
                // The strict comparison leaves at least one character for the key, so "ctrl--" is
                // control with the minus key and "shift-" alone is a key name.
                if (text.size() - pos > length && text.compare(pos, length, entry.prefix) == 0)
                {
                    *entry.seen = true;
                    pos += length;
                    more = true;
                }
            }
        }
        result = std::string(shift ? "shift-" : "") + (ctrl ? "ctrl-" : "") + (alt ? "alt-" : "");
        key = text.substr(pos);
    }
    if (key.size() == 1)
        key[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(key[0])));
    return TString((result + key).c_str());
}

void TModalWindow::PressHotkeyButton(const TString& buttonName)
{
    TWindow* window = FindChild(buttonName, -1);
    if (window && window->IsKindOf(TButton::ClassId()))
        static_cast<TButton*>(window)->Press();
    else
        Log(TStringFormatter::Format("ERROR: Hot key button not found. Button:'%s'", buttonName));
}

// A close message without a name is not handled here, while a named one pops the modal of that
// name. A name such as "http=page" opens "page"; with nothing after the prefix it is consumed
// without effect.
bool TModalWindow::OnMessage(TMessage* message)
{
    TWindowManager* manager = TWindowManager::Instance();
    const TString& name = message->GetName();
    if (message->GetType() == TMessage::kCloseWindow)
    {
        if (name.IsEmpty())
            return false;
        if (manager)
            manager->DoPopModal(name);
        return true;
    }
    if (std::strncmp(name.c_str(), "http=", 5) == 0)
    {
        const TString address(name.c_str() + 5);
        if (!address.IsEmpty() && manager)
            manager->OpenUrl(address);
        return true;
    }
    return false;
}

bool TModalWindow::OnMouseDown(const TPoint& /*point*/)
{
    TWindowManager* manager = TWindowManager::Instance();
    if (!m_focusChild || !manager || manager->GetFocus() == m_focusChild)
        return false;
    manager->SetFocus(m_focusChild);
    return true;
}

void TModalWindow::OnSetFocus(TWindow* /*previous*/)
{
    if (TWindowManager* manager = TWindowManager::Instance(); manager && m_focusChild)
        manager->SetFocus(m_focusChild);
}

void TModalWindow::SetDefaultFocus(TWindow* window)
{
    m_focusChild = window;
    TWindowManager* manager = TWindowManager::Instance();
    // Focus moves at once only when this window itself holds it, so it is not taken from another
    // window. A null window just clears the choice.
    if (window && manager && manager->GetFocus() == this)
        manager->SetFocus(window);
}

void TModalWindow::Track(TWindow* window)
{
    if (window && !IsTracked(window))
        m_tracked.push_back(window);
}

void TModalWindow::Untrack(TWindow* window)
{
    const auto it = std::find(m_tracked.begin(), m_tracked.end(), window);
    if (it == m_tracked.end())
        return;
    // Raised only when an entry really leaves the list; an untracked window changes nothing.
    m_trackedChanged = true;
    m_tracked.erase(it);
}

bool TModalWindow::IsTracked(const TWindow* window) const
{
    return std::find(m_tracked.begin(), m_tracked.end(), window) != m_tracked.end();
}

void TModalWindow::SetInside(TWindow* window, bool covers)
{
    if (covers)
        m_covering.insert(window);
    else
        m_covering.erase(window);
    const std::uint32_t flags = GetFlags();
    // The flag follows the whole set: with two covering windows, removing one keeps the window
    // opaque and removing the second clears it. Reporting the same window twice counts once.
    SetFlags(m_covering.empty() ? flags & ~static_cast<std::uint32_t>(FlagOpaque) : flags | FlagOpaque);
}

} // namespace HV50
