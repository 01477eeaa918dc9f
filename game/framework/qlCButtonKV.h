#pragma once

#include "core/ui/TButton.h"
#include "game/framework/qlIButton.h"
#include "game/framework/qlIComponentWrapper.h"

namespace HV50
{

// The framework button: at once an engine button and a qlIButton. Game buttons derive from it and
// see each mouse event first; answering true keeps the engine button from reacting. The window
// operations act on the component when set, else on the button itself.
//
// A game button that overrides a hook whose name the engine button shares adds
// "using qlCButtonKV::Name;" so that the engine's form stays visible.
class qlCButtonKV : public qlIComponentWrapper<TButton>, public qlIButton
{
public:
    qlCButtonKV() = default;
    // A binding that stands for the engine button (not owned).
    explicit qlCButtonKV(TButton* component) { m_component = component; }

    // The create function of the window type; its address is the class id.
    static TWindow* Create();
    static const void* ClassId();
    const char* GetClassName() const override { return "qlCButtonKV"; }
    bool IsKindOf(const void* classId) const override;

    TWindow* GetComponent() { return GetTarget(); }

    // qlIWindowBase.
    void SetSize(int width, int height) override;
    void SendMessage(TMessage* message) override;
    int GetHeight() override;
    int GetWidth() override;
    void SetPosition(int x, int y) override;
    qlPoint GetPosition() override;
    void RemoveChild(std::shared_ptr<qlIWindowBase> child) override;
    void AddChild(std::shared_ptr<qlIWindowBase> child) override;
    std::shared_ptr<qlCWindowKV> GetChild(const TString& name) override;
    std::shared_ptr<qlCWindowKV> GetParent() override;
    TWindow* GetEngineWindow() override { return m_component; }

    // qlIButton.
    void SetHeight(int height) override;
    void SetWidth(int width) override;

    // The engine's calls: the hooks first, then the engine button.
    void Init(const TWindowStyle& style) override;
    void PostChildrenInit(const TWindowStyle& style) override;
    void OnPostDraw() override;
    bool OnMouseMove(const TPoint& point) override;
    bool OnMouseUp(const TPoint& point) override;
    bool OnMouseDown(const TPoint& point) override;

    using qlIButton::Init;
    using qlIButton::OnMouseDown;
    using qlIButton::OnMouseMove;
    using qlIButton::OnMouseUp;
    using qlIButton::PostChildrenInit;
    using qlIButton::PostDraw;
    using TWindow::AddChild;
    using TWindow::RemoveChild;
};

} // namespace HV50
