/*
 * Joins an engine button to the framework's window interface in both directions. Framework calls
 * are passed to the window that GetTarget answers; engine events arrive in the overloads taking a
 * TWindowStyle or a TPoint, which wrap the argument and call the framework overload of the same
 * name. Initialisation runs the engine's step first, while mouse events are offered to the
 * framework first.
 */
#include "game/framework/qlCButtonKV.h"

#include "core/base/Log.h"
#include "game/framework/qlCWindowKV.h"
#include "game/framework/qlCWindowStyleKV.h"

namespace HV50
{

TWindow* qlCButtonKV::Create()
{
    return new qlCButtonKV();
}

const void* qlCButtonKV::ClassId()
{
    // The address of Create stands for the class, so kinds are compared as plain pointers.
    return reinterpret_cast<const void*>(&qlCButtonKV::Create);
}

bool qlCButtonKV::IsKindOf(const void* classId) const
{
    return classId == ClassId() || TButton::IsKindOf(classId);
}

void qlCButtonKV::SetSize(int width, int height)
{
    GetTarget()->SetSize(width, height);
}

void qlCButtonKV::SendMessage(TMessage* message)
{
    if (!message)
    {
        Log("qlCButtonKV::SendMessage: no message to send");
        return;
    }
    GetTarget()->BubbleMessage(message);
}

int qlCButtonKV::GetHeight()
{
    return GetTarget()->GetHeight();
}

int qlCButtonKV::GetWidth()
{
    return GetTarget()->GetWidth();
}

void qlCButtonKV::SetPosition(int x, int y)
{
    GetTarget()->SetPosition(x, y);
}

qlPoint qlCButtonKV::GetPosition()
{
    return {GetTarget()->GetRect().left, GetTarget()->GetRect().top};
}

void qlCButtonKV::RemoveChild(std::shared_ptr<qlIWindowBase> child)
{
    TWindow* engine = EngineWindowOf(child.get());
    if (!engine)
    {
        Log("qlCButtonKV::RemoveChild: the child has no engine window");
        return;
    }
    GetTarget()->RemoveChild(engine);
}

void qlCButtonKV::AddChild(std::shared_ptr<qlIWindowBase> child)
{
    TWindow* engine = EngineWindowOf(child.get());
    if (!engine)
    {
        Log("qlCButtonKV::AddChild: the child has no engine window");
        return;
    }
    GetTarget()->AddChild(engine, true);
}

std::shared_ptr<qlCWindowKV> qlCButtonKV::GetChild(const TString& name)
{
    // The wrapper is made whatever FindChild answers, so a non-null result does not prove that the
    // child exists.
    return std::make_shared<qlCWindowKV>(GetTarget()->FindChild(name, -1));
}

std::shared_ptr<qlCWindowKV> qlCButtonKV::GetParent()
{
    // The qualifier picks the engine's GetParent, since this class has a framework method of the
    // same name.
    return std::make_shared<qlCWindowKV>(GetTarget()->TWindow::GetParent());
}

void qlCButtonKV::SetHeight(int height)
{
    // The size is set as a pair, so the current width is read and passed back: 80 by 20 with a new
    // height of 30 becomes 80 by 30.
    GetTarget()->SetSize(GetTarget()->GetWidth(), height);
}

void qlCButtonKV::SetWidth(int width)
{
    GetTarget()->SetSize(width, GetTarget()->GetHeight());
}

void qlCButtonKV::Init(const TWindowStyle& style)
{
    TButton::Init(style);
    // The view lives on the stack for this call, so an override of the framework's Init must not
    // keep the pointer.
    qlCWindowStyleKV view(&style);
    Init(&view);
}

void qlCButtonKV::PostChildrenInit(const TWindowStyle& style)
{
    TButton::PostChildrenInit(style);
    qlCWindowStyleKV view(&style);
    PostChildrenInit(&view);
}

void qlCButtonKV::OnPostDraw()
{
    PostDraw();
    // The component's drawing is issued after PostDraw; without a component, PostDraw is all that
    // runs.
    if (m_component)
    {
        m_component->OnDraw();
    }
}

bool qlCButtonKV::OnMouseMove(const TPoint& point)
{
    qlPoint local(point);
    // TButton sees the event only when the framework overload answers false; an override that
    // answers true keeps it from the engine button.
    return OnMouseMove(&local) || TButton::OnMouseMove(point);
}

bool qlCButtonKV::OnMouseUp(const TPoint& point)
{
    qlPoint local(point);
    return OnMouseUp(&local) || TButton::OnMouseUp(point);
}

bool qlCButtonKV::OnMouseDown(const TPoint& point)
{
    qlPoint local(point);
    // Press and release are decided separately, so an override that claims one and not the other
    // leaves TButton with half of the click.
    return OnMouseDown(&local) || TButton::OnMouseDown(point);
}

} // namespace HV50
