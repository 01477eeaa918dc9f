#pragma once

#include "core/ui/TWindow.h"
#include "game/framework/qlIComponentWrapper.h"
#include "game/framework/qlIWindow.h"

namespace HV50
{

// The framework window: at once an engine window (the window tree, the task list and scripts see
// an ordinary window) and a qlIWindow (game windows derive from it and override the handlers).
//
// The window operations act on the target: the component when the binding stands for another
// engine window (GetChild, GetParent, CreateWindow), else the binding's own window. The engine's
// calls into the window always reach the binding's own handlers.
class qlCWindowKV : public qlIComponentWrapper<TWindow>, public qlIWindow
{
public:
    qlCWindowKV() = default;
    // A binding that stands for the engine window (not owned; may be null).
    explicit qlCWindowKV(TWindow* component) { m_component = component; }

    // The create function of the window type; its address is the class id.
    static TWindow* Create();
    static const void* ClassId();
    const char* GetClassName() const override { return "qlCWindowKV"; }
    bool IsKindOf(const void* classId) const override;

    // The target window: game code tests its class and casts it to its own window class.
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

    // qlIWindow.
    bool DrawTree() override;
    void SetMouseTracking(bool on) override;
    void VisitChildren(TWindowSpider& spider) override;
    std::uint32_t GetFlags() override;
    void SetFlags(std::uint32_t flags) override;
    void SetName(TString name) override;
    TString GetName() override;
    std::shared_ptr<qlIAnimTask> GetAnimTask() override;
    void Animate(int interval, int mode) override;

    // Runs when the window gains the input focus.
    virtual void OnFocusGained() {}

    // Handlers that the engine and the interface share.
    bool OnMouseLeave() override { return false; }
    bool OnKeyUp(int /*key*/) override { return false; }
    bool OnChar(const TString& /*character*/) override { return false; }

    // The engine's calls, turned into the handlers.
    void Init(const TWindowStyle& style) override;
    void PostChildrenInit(const TWindowStyle& style) override;
    void OnDraw() override;
    void OnPostDraw() override;
    bool OnMessage(TMessage* message) override;
    bool Animate() override;
    bool OnMouseDown(const TPoint& point) override;
    bool OnMouseButton(const TPoint& point, int code) override;
    bool OnMouseUp(const TPoint& point) override;
    bool OnMouseMove(const TPoint& point) override;
    bool OnKeyDown(int key, int modifiers) override;
    void OnSetFocus(TWindow* previous) override;

    using qlIWindow::Draw;
    using qlIWindow::Init;
    using qlIWindow::OnKeyDown;
    using qlIWindow::OnMessage;
    using qlIWindow::OnMouseButton;
    using qlIWindow::OnMouseDown;
    using qlIWindow::OnMouseMove;
    using qlIWindow::OnMouseUp;
    using qlIWindow::PostChildrenInit;
    using TWindow::AddChild;
    using TWindow::Draw;
    using TWindow::RemoveChild;
    using TWindow::VisitChildren;
};

// The engine window a framework window stands for; null for null and for a game window.
TWindow* EngineWindowOf(qlIWindowBase* window);

} // namespace HV50
