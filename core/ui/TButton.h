#pragma once

#include "core/base/TString.h"
#include "core/ui/TLayeredWindow.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace HV50
{

class TLuaFunction;
class TSound;
class TTexture;

// The push, toggle and radio button (the window type "Button"). Its four layers hold its looks;
// the state (normal, pressed, hover) and the on bit pick the layer shown. A press posts a
// button-press message with the button's name, runs its action, may close its dialog and keeps
// radio groups exclusive. An optional mask makes only its painted pixels react to the pointer.
class TButton : public TLayeredWindow
{
public:
    enum Type : int
    {
        kPush = 0,
        kToggle = 1,
        kRadio = 2,
    };
    enum State : int
    {
        kNormal = 0,
        kPressed = 1,
        kHover = 2,
    };

    // Run on every press.
    class Action
    {
    public:
        virtual ~Action() = default;
        virtual void Fire(TButton& button) = 0;
    };
    // Hands a Lua function to the window script with a command message named after the button.
    class LuaAction : public Action
    {
    public:
        explicit LuaAction(std::unique_ptr<TLuaFunction> function);
        ~LuaAction() override;
        void Fire(TButton& button) override;

    private:
        std::unique_ptr<TLuaFunction> m_function;
    };

    TButton();
    ~TButton() override;

    static const void* ClassId();
    // The create function of the window type "Button".
    static TWindow* Create() { return new TButton(); }
    const char* GetClassName() const override { return "TButton"; }
    bool IsKindOf(const void* classId) const override
    {
        return classId == ClassId() || TLayeredWindow::IsKindOf(classId);
    }

    void Init(const TWindowStyle& style) override;
    void PostChildrenInit(const TWindowStyle& style) override;
    bool OnAttached() override;
    bool OnMouseDown(const TPoint& point) override;
    bool OnMouseMove(const TPoint& point) override;
    bool OnMouseUp(const TPoint& point) override;
    bool OnMouseLeave() override;

    // Stores the state and lets OnStateChanged follow it.
    virtual void SetState(int state);
    // Plays the state's sound and shows the state's layer.
    virtual void OnStateChanged(int newState, int oldState);
    // The press with its sound and toggling; false when the press ended the button's part (its
    // dialog is no longer on top).
    virtual bool Press();

    // The press effect without sound or toggling: close, message, action. True when the action
    // took the button out of the window tree.
    bool DoPress();
    void SetType(int type) { m_type = type & 0xf; }
    int GetType() const { return m_type; }
    int GetState() const { return m_state; }
    bool IsOn() const { return m_on; }
    // A radio button switched on switches off the others of its group.
    void SetToggleState(bool on);
    void Toggle();
    // Takes ownership; null removes the action.
    void SetAction(Action* action);
    // Index 1 pressed, 2 hover.
    void LoadSound(int index, const TString& name);
    // Keeps a copy of the texture's pixels; a texture that cannot be locked keeps the old mask.
    void SetMask(const std::shared_ptr<TTexture>& texture);
    // The text of the descendant "label" when it is a text window.
    void SetLabel(const TString& text);
    TString GetLabel() const;
    // Outside the client rectangle, or on a mask pixel whose colours are all below 20. An
    // outside point also ends the pointer's stay (OnMouseLeave).
    bool IsOutside(const TPoint& point);
    // The layer the looks table gives for a state.
    int LayerFor(int state) const;

private:
    int m_type = kPush;
    int m_state = kNormal;
    bool m_on = false;
    std::unique_ptr<Action> m_action;
    std::shared_ptr<TSound> m_sounds[3];
    std::vector<std::uint32_t> m_mask;
    int m_maskWidth = 0;
    int m_maskHeight = 0;
};

} // namespace HV50
