/*
 * Turns pointer events and style settings into a button's look, sounds, messages and actions. The
 * mouse handlers move m_state between normal, pressed and hover through SetState, and
 * OnStateChanged then picks the layer to show from the state, the type and m_on. A release in the
 * pressed state goes to Press, which has DoPress send the messages and run the action before the
 * on bit changes. IsOutside itself resets the state for a point off the button, so the handlers
 * just return after it.
 */
#include "core/ui/TButton.h"

#include "core/render/TDrawSpec.h"
#include "core/render/TTexture.h"
#include "core/render/TextureGetters.h"
#include "core/sound/TSound.h"
#include "core/ui/LuaBinding.h"
#include "core/ui/LuaRawGlobals.h"
#include "core/ui/TImage.h"
#include "core/ui/TLuaFunction.h"
#include "core/ui/TLuaTable.h"
#include "core/ui/TMessage.h"
#include "core/ui/TModalWindow.h"
#include "core/ui/TScript.h"
#include "core/ui/TText.h"
#include "core/ui/TWindowManager.h"
#include "core/ui/TWindowScript.h"
#include "core/ui/TWindowSpider.h"
#include "core/ui/TWindowStyle.h"

#include <lua.hpp>

namespace HV50
{
namespace
{

constexpr std::int32_t HorizontalFlip = TDrawSpec::MirrorInPlace | TDrawSpec::MirrorX;
constexpr std::int32_t VerticalFlip = TDrawSpec::MirrorInPlace | TDrawSpec::MirrorY;
// A mask pixel counts when one of its colours lies above this.
constexpr std::uint32_t MaskThreshold = 19;

void Redraw()
{
    if (TWindowManager* manager = TWindowManager::Instance())
        manager->Invalidate();
}

// Answers the name it was made with: the global GetButtonName during a button's command.
int ReturnButtonName(lua_State* state)
{
    // Upvalue 1 is the string LuaAction::Fire bound into the closure, so the answer does not
    // depend on the button still existing.
    lua_pushvalue(state, lua_upvalueindex(1));
    return 1;
}

// The children of the window in creation order (the child list runs newest first).
std::vector<TWindow*> ChildrenInCreationOrder(TWindow& parent)
{
    struct Collect : TWindowSpider
    {
        std::vector<TWindow*> children;
        bool Visit(TWindow* window) override
        {
            children.push_back(window);
            return true;
        }
    } collect;
    parent.VisitChildren(collect, true);
    return collect.children;
}

bool IsInRootTree(const TWindow* window)
{
    TWindowManager* manager = TWindowManager::Instance();
    const TWindow* root = manager ? manager->GetRootWindow() : nullptr;
    for (; window; window = window->GetParent())
        if (window == root)
            return true;
    return false;
}

} // namespace

TButton::LuaAction::LuaAction(std::unique_ptr<TLuaFunction> function) : m_function(std::move(function)) {}

TButton::LuaAction::~LuaAction() = default;

// Sets GetButtonName before handing over the function, so the function can ask which button fired
// it. The function is only lent through get(); the action keeps it for the next press. Without a
// window script the global is skipped but the message still goes out.
void TButton::LuaAction::Fire(TButton& button)
{
    TWindowManager* manager = TWindowManager::Instance();
    if (!manager)
        return;
    auto* message = new TMessage(TMessage::kCommandOnly, TString("LuaAction:") + button.GetName());
    if (TWindowScript* script = manager->GetWindowScript())
    {
        // The name is held as a value, so no name can break or inject script text.
        lua_State* main = TScript::MainStateOf(script->GetState());
        lua_pushstring(main, button.GetName().c_str());
        lua_pushcclosure(main, &LuaBinding::Counted<&ReturnButtonName>, 1);
        SetGlobalRaw(main, "GetButtonName");
    }
    manager->OnScriptMessage(message, m_function.get());
}

TButton::TButton() : TLayeredWindow(4) {}

// Gives up mouse tracking if the button is destroyed while pressed or hovered. Virtual calls from
// here do not reach a derived class.
TButton::~TButton()
{
    TButton::OnMouseLeave();
}

const void* TButton::ClassId()
{
    static const char id = 0;
    return &id;
}

void TButton::Init(const TWindowStyle& style)
{
    TWindow::Init(style);
    const TString sound = style.GetString("sound", TString());
    const TString rolloverSound = style.GetString("rolloversound", TString());
    const TString mask = style.GetString("mask", TString());
    SetType(static_cast<int>(style.GetNumber("type", kPush)));
    const auto scale = static_cast<float>(style.GetNumber("scale", 1.0));

    std::uint32_t flags = 0;
    const struct
    {
        const char* key;
        std::uint32_t flag;
    } flagKeys[] = {{"sendToParent", FlagSendToParent},
                    {"beginGroup", FlagBeginGroup},
                    {"close", FlagClose},
                    {"default", FlagDefault},
                    {"cancel", FlagCancel}};
    for (const auto& entry : flagKeys)
        if (style.GetBool(entry.key, false))
            flags |= entry.flag;
    if (style.GetBool("on", false))
        SetToggleState(true);
    SetFlags(GetFlags() | flags);

    if (!sound.IsEmpty())
        LoadSound(kPressed, sound);
    if (!rolloverSound.IsEmpty())
        LoadSound(kHover, rolloverSound);
    if (!mask.IsEmpty())
        SetMask(GetTexture(mask));
    style.GetString("tooltip", TString()); // read for derived buttons; the engine button has none

    if (const std::unique_ptr<TLuaTable> graphics = style.GetTable("graphics"))
    {
        const int count = m_type == kPush ? 3 : 4;
        std::int32_t drawFlags = 0;
        if (style.GetBool("hflip", false))
            drawFlags |= HorizontalFlip;
        if (style.GetBool("vflip", false))
            drawFlags |= VerticalFlip;
        const bool rotated = style.GetBool("rotate", false);
        TImage* latest = nullptr;
        for (int i = 0; i < count; ++i)
        {
            // Lua lists start at 1, layers at 0. With the entries a, empty, c, layer 0 gets a,
            // layer 1 gets a again and layer 2 gets c. An empty first entry leaves layer 0 without
            // a picture.
            const TString picture = graphics->GetStringAt(i + 1, TString());
            if (!picture.IsEmpty())
            {
                latest = new TImage();
                latest->SetName(TString::Printf("image%d", i));
                latest->SetDrawFlags(drawFlags);
                latest->SetRotated(rotated);
                latest->SetTexture(GetTexture(picture), scale);
            }
            SetLayer(i);
            // An empty entry shows the previous picture in its layer too.
            if (latest)
                AddChild(latest, true);
        }
        FitToChildren();
    }
    if (std::unique_ptr<TLuaFunction> command = style.GetFunction("command"))
        SetAction(new LuaAction(std::move(command)));
    // Leaves the last layer of the loop, so children added later are not tied to it;
    // PostChildrenInit then selects the normal look.
    SetLayer(AllLayers);
}

void TButton::PostChildrenInit(const TWindowStyle& style)
{
    TWindow::PostChildrenInit(style);
    SetState(kNormal);
}

bool TButton::OnAttached()
{
    SetState(kNormal);
    return true;
}

bool TButton::OnMouseDown(const TPoint& point)
{
    if (m_state == kNormal)
        SetMouseTracking(true);
    SetState(kPressed);
    // Called for its side effect: a point on an unpainted mask pixel sends the button straight
    // back to normal, so the release does not count as a press.
    IsOutside(point);
    return true;
}

// Hover starts only from normal, so moving while held down keeps the pressed look. Leaving while
// held resets to normal, and coming back gives hover, so a release then does not press.
bool TButton::OnMouseMove(const TPoint& point)
{
    if (IsOutside(point))
        return false;
    if (m_state != kNormal)
        return true;
    SetState(kHover);
    SetMouseTracking(true);
    return true;
}

bool TButton::OnMouseUp(const TPoint& point)
{
    if (m_state == kNormal || IsOutside(point))
        return true;
    // A release in hover skips Press. When Press answers false it has already reset the state, so
    // hover must not be set again.
    if (m_state == kPressed && !Press())
        return true;
    if (IsActive())
        SetState(kHover);
    else
        OnMouseLeave();
    return true;
}

bool TButton::OnMouseLeave()
{
    // Tested before SetState overwrites the old state: the handlers switch tracking on when they
    // leave normal, and this is the matching release.
    if (m_state != kNormal)
        SetMouseTracking(false);
    SetState(kNormal);
    return true;
}

void TButton::SetState(int state)
{
    const int old = m_state;
    m_state = state;
    OnStateChanged(state, old);
}

// A push button uses the state number as its layer. For the other types, off and on show layers 0
// and 1 at rest and 2 and 3 under the pointer; while pressed they swap to the opposite resting
// look, 1 for off and 0 for on.
int TButton::LayerFor(int state) const
{
    if (m_type == kPush)
        return state;
    const int on = m_on ? 1 : 0;
    switch (state)
    {
    case kNormal:
        return on;
    case kPressed:
        return 1 - on;
    default:
        return kHover + on;
    }
}

void TButton::OnStateChanged(int newState, int oldState)
{
    // The pressed sound is left to Press, so it is heard on a completed press and not on mouse
    // down. A call with an unchanged state, as from Toggle, is silent but still refreshes the
    // layer.
    if (newState != oldState && newState != kPressed && newState >= 0 && newState < 3 && m_sounds[newState] &&
        IsActive())
        m_sounds[newState]->CreateInstance(false, 0.0f);
    if (m_type == kPush || m_type == kToggle || m_type == kRadio)
        SetLayer(LayerFor(newState));
}

bool TButton::Press()
{
    if (m_sounds[kPressed] && IsActive())
        m_sounds[kPressed]->CreateInstance(false, 0.0f);
    // The action runs inside DoPress, before the on bit changes, so IsOn still gives the old value
    // there. If the action took the button out of the tree, toggling is skipped.
    if (!DoPress())
    {
        if (m_type == kRadio)
            SetToggleState(true);
        else if (m_type == kToggle)
            Toggle();
        TWindowManager* manager = TWindowManager::Instance();
        TModalWindow* modal = GetModalParent();
        if (manager && modal && manager->GetTopModal() == modal)
            return true;
    }
    OnMouseLeave();
    return false;
}

bool TButton::DoPress()
{
    TWindowManager* manager = TWindowManager::Instance();
    if (!manager)
        return false;
    TModalWindow* modal = GetModalParent();
    if (HasFlags(FlagClose) && modal)
    {
        manager->PostMessage(new TMessage(TMessage::kCloseWindow, modal->GetIdText()));
        if (TWindowScript* script = manager->GetWindowScript())
            script->SetGlobalString("gReturnValue", GetName());
    }
    // The sender is settled before the action runs, since the action may change the parent or the
    // top dialog. With FlagSendToParent it is the top dialog's parent, or null when no dialog is
    // open.
    TWindow* sender = GetParent();
    if (HasFlags(FlagSendToParent))
    {
        TModalWindow* top = manager->GetTopModal();
        sender = top ? top->GetParent() : nullptr;
    }
    auto* message = new TMessage(TMessage::kButtonPress, GetName(), sender);
    if (!m_action)
    {
        manager->PostMessage(message);
        return false;
    }
    m_action->Fire(*this);
    // A button that is no longer in the tree reports its press only with FlagSendToParent.
    // Otherwise the message was never posted, still belongs to this function and has to be
    // deleted.
    if (IsInRootTree(this))
    {
        manager->PostMessage(message);
        return false;
    }
    if (HasFlags(FlagSendToParent))
        manager->PostMessage(message);
    else
        delete message;
    return true;
}

void TButton::SetToggleState(bool on)
{
    TWindow* parent = GetParent();
    if (m_type == kRadio && on && parent)
    {
        const std::vector<TWindow*> children = ChildrenInCreationOrder(*parent);
        std::size_t groupStart = children.size();
        std::size_t self = children.size();
        // Finds the last group start before this button. With children A (begin), B, C, D (begin),
        // E and C switched on, groupStart is 0 and self is 2; the later loop clears A and B and
        // stops at D. If no group start is found, groupStart stays at the end and nothing is
        // cleared.
        for (std::size_t i = 0; i < children.size() && self == children.size(); ++i)
        {
            if (children[i] == this)
                self = i;
            else if (children[i]->HasFlags(FlagBeginGroup))
                groupStart = i;
        }
        // This button may itself begin the group.
        if (self < children.size() && HasFlags(FlagBeginGroup))
            groupStart = self;
        for (std::size_t i = groupStart; i < children.size(); ++i)
        {
            TWindow* child = children[i];
            if (i != groupStart && child->HasFlags(FlagBeginGroup))
                break;
            // Switches off any kind of TButton in the group, not just radio buttons. Passing false
            // keeps the nested call from searching the group again.
            if (child != this && child->IsKindOf(ClassId()))
                static_cast<TButton*>(child)->SetToggleState(false);
        }
    }
    m_on = on;
    SetState(m_state);
    Redraw();
}

void TButton::Toggle()
{
    m_on = !m_on;
    SetState(m_state);
}

void TButton::SetAction(Action* action)
{
    m_action.reset(action);
}

void TButton::LoadSound(int index, const TString& name)
{
    if (index > 0 && index < 3)
        m_sounds[index] = TSound::GetSound(name + "?inmemory", false);
}

void TButton::SetMask(const std::shared_ptr<TTexture>& texture)
{
    std::uint32_t* pixels = nullptr;
    std::int32_t pitch = 0;
    if (!texture || !texture->Lock(pixels, pitch, TTexture::LockReadOnly))
        return;
    const auto width = static_cast<int>(texture->GetWidth());
    const auto height = static_cast<int>(texture->GetHeight());
    m_mask.resize(static_cast<std::size_t>(width) * height);
    // The pitch counts pixels here and may exceed the width, so rows are copied one by one into a
    // packed array that IsOutside indexes by y * width + x.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            m_mask[static_cast<std::size_t>(y) * width + x] = pixels[static_cast<std::size_t>(y) * pitch + x];
    texture->Unlock();
    m_maskWidth = width;
    m_maskHeight = height;
}

bool TButton::IsOutside(const TPoint& point)
{
    const TRect client = GetClientRect();
    bool outside =
        point.x < client.left || point.y < client.top || point.x >= client.right || point.y >= client.bottom;
    if (!outside && !m_mask.empty() && m_maskWidth > 0 && m_maskHeight > 0)
    {
        // In float: an integer ratio of button to mask would be 0 for a mask wider than its button.
        const auto mx = static_cast<int>(static_cast<float>(point.x) * m_maskWidth / GetWidth());
        const auto my = static_cast<int>(static_cast<float>(point.y) * m_maskHeight / GetHeight());
        outside = true;
        if (mx >= 0 && my >= 0 && mx < m_maskWidth && my < m_maskHeight)
        {
            // One colour above the threshold is enough: 20, 0, 0 is inside, while 19, 19, 19 is
            // outside. The top byte of the pixel is not looked at.
            const std::uint32_t pixel = m_mask[static_cast<std::size_t>(my) * m_maskWidth + mx];
            outside = ((pixel >> 16) & 0xff) <= MaskThreshold && ((pixel >> 8) & 0xff) <= MaskThreshold &&
                      (pixel & 0xff) <= MaskThreshold;
        }
    }
    if (outside)
        OnMouseLeave();
    return outside;
}

void TButton::SetLabel(const TString& text)
{
    TWindow* label = FindChild("label", -1);
    if (label && label->IsKindOf(TText::ClassId()))
        static_cast<TText*>(label)->SetText(text);
}

TString TButton::GetLabel() const
{
    TWindow* label = const_cast<TButton*>(this)->FindChild("label", -1);
    if (label && label->IsKindOf(TText::ClassId()))
        return static_cast<TText*>(label)->GetText();
    return TString();
}

} // namespace HV50
