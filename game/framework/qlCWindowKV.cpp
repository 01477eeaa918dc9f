/*
 * Joins the engine's window class to the game's window interface in both directions. Calls from
 * the game go mostly to GetTarget(), while calls from the engine arrive at the overrides at the
 * end, which wrap the arguments in framework types and call the handler of the same or a similar
 * name. Overload choice by argument type keeps the two sides apart, so a changed parameter type
 * can redirect a call.
 */
#include "game/framework/qlCWindowKV.h"

#include "core/base/Log.h"
#include "core/ui/TWindowAnim.h"
#include "game/framework/qlCAnimTaskKV.h"
#include "game/framework/qlCMessageKV.h"
#include "game/framework/qlCWindowStyleKV.h"

namespace HV50
{

TWindow* qlCWindowKV::Create()
{
    return new qlCWindowKV();
}

const void* qlCWindowKV::ClassId()
{
    // The address of Create is unique to this type and so serves as its identity without a
    // separate constant.
    return reinterpret_cast<const void*>(&qlCWindowKV::Create);
}

bool qlCWindowKV::IsKindOf(const void* classId) const
{
    // Falling back to the base test keeps the window recognisable as each of its engine base
    // classes too.
    return classId == ClassId() || TWindow::IsKindOf(classId);
}

TWindow* EngineWindowOf(qlIWindowBase* window)
{
    return window ? window->GetEngineWindow() : nullptr;
}

void qlCWindowKV::SetSize(int width, int height)
{
    GetTarget()->SetSize(width, height);
}

void qlCWindowKV::SendMessage(TMessage* message)
{
    if (!message)
    {
        Log("qlCWindowKV::SendMessage: no message to send");
        return;
    }
    GetTarget()->BubbleMessage(message);
}

int qlCWindowKV::GetHeight()
{
    return GetTarget()->GetHeight();
}

int qlCWindowKV::GetWidth()
{
    return GetTarget()->GetWidth();
}

void qlCWindowKV::SetPosition(int x, int y)
{
    GetTarget()->SetPosition(x, y);
}

qlPoint qlCWindowKV::GetPosition()
{
    const TRect& rect = GetTarget()->GetRect();
    return {rect.left, rect.top};
}

void qlCWindowKV::RemoveChild(std::shared_ptr<qlIWindowBase> child)
{
    // The child is identified by its component alone, so a window that stands for no other engine
    // window is logged and left out.
    TWindow* engine = EngineWindowOf(child.get());
    if (!engine)
    {
        Log("qlCWindowKV::RemoveChild: the child has no engine window");
        return;
    }
    GetTarget()->RemoveChild(engine);
}

void qlCWindowKV::AddChild(std::shared_ptr<qlIWindowBase> child)
{
    TWindow* engine = EngineWindowOf(child.get());
    if (!engine)
    {
        Log("qlCWindowKV::AddChild: the child has no engine window");
        return;
    }
    GetTarget()->AddChild(engine, true);
}

std::shared_ptr<qlCWindowKV> qlCWindowKV::GetChild(const TString& name)
{
    // The result is never a null pointer. When no child matches, it is a binding with a null
    // component, so test GetEngineWindow() to tell a hit from a miss.
    return std::make_shared<qlCWindowKV>(GetTarget()->FindChild(name, -1));
}

std::shared_ptr<qlCWindowKV> qlCWindowKV::GetParent()
{
    // As with GetChild, no parent gives a binding over null, not a null pointer.
    return std::make_shared<qlCWindowKV>(GetTarget()->TWindow::GetParent());
}

bool qlCWindowKV::DrawTree()
{
    return GetTarget()->Draw(0);
}

void qlCWindowKV::SetMouseTracking(bool on)
{
    // The base class is named because a plain call would pick this same method and recurse without
    // end.
    TWindow::SetMouseTracking(on);
}

void qlCWindowKV::VisitChildren(TWindowSpider& spider)
{
    GetTarget()->VisitChildren(spider, false);
}

std::uint32_t qlCWindowKV::GetFlags()
{
    return GetTarget()->GetFlags();
}

void qlCWindowKV::SetFlags(std::uint32_t flags)
{
    GetTarget()->SetFlags(flags);
}

void qlCWindowKV::SetName(TString name)
{
    GetTarget()->SetName(name);
}

TString qlCWindowKV::GetName()
{
    return GetTarget()->GetName();
}

std::shared_ptr<qlIAnimTask> qlCWindowKV::GetAnimTask()
{
    return std::make_shared<qlCAnimTaskKV>(TWindow::GetAnimTask());
}

void qlCWindowKV::Animate(int interval, int mode)
{
    GetTarget()->SetAnimation(interval, mode);
}

void qlCWindowKV::Init(const TWindowStyle& style)
{
    // The engine's own setup runs first, so the game's handler meets a window already initialised.
    // The view lives on the stack and wraps the caller's style, so a handler must not keep its
    // address.
    TWindow::Init(style);
    qlCWindowStyleKV view(&style);
    Init(&view);
}

void qlCWindowKV::PostChildrenInit(const TWindowStyle& style)
{
    TWindow::PostChildrenInit(style);
    qlCWindowStyleKV view(&style);
    PostChildrenInit(&view);
}

void qlCWindowKV::OnDraw()
{
    Draw();
}

void qlCWindowKV::OnPostDraw()
{
    PostDraw();
}

bool qlCWindowKV::OnMessage(TMessage* message)
{
    // The shared_ptr argument selects the game's overload; passing the raw message would call this
    // method again.
    return OnMessage(std::make_shared<qlCMessageKV>(message));
}

bool qlCWindowKV::Animate()
{
    // Without arguments this is the engine's animation call, answered by the game's Update; the
    // overload with an interval and a mode sets the animation up.
    return Update();
}

bool qlCWindowKV::OnMouseDown(const TPoint& point)
{
    // The handler gets the address of a local, valid only during the call; the other mouse
    // handlers below work alike.
    qlPoint local(point);
    return OnMouseDown(&local);
}

bool qlCWindowKV::OnMouseButton(const TPoint& point, int code)
{
    qlPoint local(point);
    return OnMouseButton(&local, code);
}

bool qlCWindowKV::OnMouseUp(const TPoint& point)
{
    qlPoint local(point);
    return OnMouseUp(&local);
}

bool qlCWindowKV::OnMouseMove(const TPoint& point)
{
    qlPoint local(point);
    return OnMouseMove(&local);
}

bool qlCWindowKV::OnKeyDown(int key, int /*modifiers*/)
{
    // The modifiers are dropped, as the game's handler takes the key alone.
    return OnKeyDown(key);
}

void qlCWindowKV::OnSetFocus(TWindow* /*previous*/)
{
    OnFocusGained();
}

} // namespace HV50
