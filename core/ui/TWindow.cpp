/*
 * Keeps a tree of windows and carries placement, hit tests, messages, drawing and deletion through
 * it. Parent pointers lead up for screen coordinates, activity and message bubbling; the child
 * lists lead down for hit tests and drawing. Creation from a description runs Init, then adds the
 * children, then runs PostChildrenInit, whose second placement pass handles sizes the first did
 * not have. The modal ancestor is told which windows track the pointer or cover it, so size, flag
 * and parent changes report there. The window manager may be null: redraw requests are then
 * dropped and deletions happen at once.
 */
#include "core/ui/TWindow.h"

#include "core/base/Log.h"
#include "core/base/TStringFormatter.h"
#include "core/render/TRenderer.h"
#include "core/ui/TLuaMessageWrapper.h"
#include "core/ui/TModalWindow.h"
#include "core/ui/TScreen.h"
#include "core/ui/TWindowAnim.h"
#include "core/ui/TWindowManager.h"
#include "core/ui/TWindowSpider.h"
#include "core/ui/TWindowStyle.h"

#include <algorithm>
#include <vector>

namespace HV50
{
namespace
{

// Only the constructor advances this, so numbers start at 0 and rise in creation order.
int g_nextCreationNumber = 0;

constexpr std::uint32_t EnabledAndVisible = TWindow::FlagEnabled | TWindow::FlagVisible;

// A far position counts from the parent's far edge, a centred one from the centred place.
void ResolvePosition(int& pos, int parentExtent, int len)
{
    // A plain pixel value matches neither test and stays as it is. With a parent extent of 800 and
    // a length of 200, 159900 becomes 700 and 80010 becomes 300 + 10 = 310.
    if (TWindow::IsFar(pos))
        pos = pos + parentExtent - TWindow::FarCode;
    else if (TWindow::IsCentred(pos))
        pos = (parentExtent - len) / 2 + (pos - TWindow::CentreCode);
}

// For a far-coded length: its far edge lies at parentExtent + (len - FarCode).
void ResolveBoth(int& pos, int& len, int parentExtent)
{
    if (TWindow::IsFar(pos))
    {
        // The position must be resolved first, because the length is measured from it. In a parent
        // of 800, position 159900 and length 159990 give 700 and -10 + 800 - 700 = 90, so the
        // window ends at 790.
        pos = pos + parentExtent - TWindow::FarCode;
        len = (len - TWindow::FarCode) + parentExtent - pos;
    }
    else if (TWindow::IsCentred(pos))
    {
        const int offset = pos - TWindow::CentreCode;
        const int farOffset = len - TWindow::FarCode;
        const int half = farOffset / 2;
        // The window keeps its centre at the parent's centre plus offset, so the offset costs
        // twice its size in length, taken from the side it moves away from. With offset 10,
        // farOffset -20 and a parent of 200, the position is 20 + 10 = 30 and the length 160: the
        // window spans 30 to 190, centred on 110. Offset -10 gives 10 to 170, centred on 90.
        if (offset >= 0)
        {
            pos = 2 * offset - half;
            len = farOffset - 2 * offset + parentExtent;
        }
        else
        {
            pos = -half;
            len = farOffset + 2 * offset + parentExtent;
        }
    }
    else
    {
        len = (len - TWindow::FarCode) + parentExtent - pos;
    }
}

// Raises the largest right and bottom edge among the visited children.
class GetLargest : public TWindowSpider
{
public:
    GetLargest(int right, int bottom) : m_right(right), m_bottom(bottom) {}
    bool Visit(TWindow* window) override
    {
        // Child rectangles are in the parent's coordinates, so a child's right and bottom edges
        // are directly the width and height the parent needs.
        m_right = std::max(m_right, window->GetRect().right);
        m_bottom = std::max(m_bottom, window->GetRect().bottom);
        return true;
    }
    int m_right;
    int m_bottom;
};

bool Contains(const TRect& rect, const TPoint& point)
{
    // The far edges are excluded, so of two windows meeting at x = 10 only the right one holds
    // that point, and an empty rectangle holds none.
    return rect.left <= point.x && point.x < rect.right && rect.top <= point.y && point.y < rect.bottom;
}

// Sends OnMouseLeave to every descendant the modal window tracks, visiting each child and then
// its children.
class TLeaveSpider : public TWindowSpider
{
public:
    explicit TLeaveSpider(TModalWindow* modal) : m_modal(modal) {}
    bool Visit(TWindow* window) override
    {
        if (m_modal->IsTracked(window))
            window->OnMouseLeave();
        window->VisitChildren(*this, false);
        return true;
    }

private:
    TModalWindow* m_modal;
};

void InvalidateScreen()
{
    if (TWindowManager* manager = TWindowManager::Instance())
        manager->Invalidate();
}

} // namespace

TWindow::TWindow()
    : m_children(std::make_unique<TKvLinkList<TWindow*>>()),
      m_held(TScriptHeldBytes::TakeForCaller(OwnBytes)), m_creationNumber(g_nextCreationNumber++)
{
    // The shift drops all but the low 8 bits of the number: window 257 gets 0x01 in the top byte.
    m_flags = EnabledAndVisible | (static_cast<std::uint32_t>(m_creationNumber) << 24);
}

void TWindow::SetName(const TString& name)
{
    // The account is given the new total, not the difference: a 5-byte name asks for 2048 + 5. The
    // name is assigned only after the account agrees, so the two stay in step.
    if (m_held.ResizeForCaller(OwnBytes + static_cast<std::size_t>(name.ByteLength())))
        m_name = name;
}

TWindow::~TWindow()
{
    // The animation task is told first, while the window's members are still intact.
    DetachAnimation();
    InvalidateScreen();
    // Windows leave their parent before they are deleted; one that did not must not stay
    // behind in the parent's list.
    if (m_parent)
        m_parent->RemoveChild(this);
    // Each child leaves its entry (set to null first) and is deleted at once, top-most first.
    for (auto it = m_children->Begin(); it != m_children->End(); ++it)
    {
        // Clearing the entry and the child's parent pointer keeps the child's destructor from
        // calling RemoveChild here, which would erase the entry this loop stands on. Other walks
        // over the list skip null entries.
        TWindow* child = *it;
        *it = nullptr;
        child->m_parent = nullptr;
        delete child;
    }
    if (TWindowManager* manager = TWindowManager::Instance())
        manager->OnWindowDestroyed(this);
}

const void* TWindow::ClassId()
{
    // Only the address matters, not the value. A derived class needs its own static to be told
    // apart.
    static const char id = 0;
    return &id;
}

TString TWindow::GetIdText() const
{
    // The number is padded with spaces, not zeros: 255 gives six spaces and then ff.
    return TStringFormatter::Format("%8x", static_cast<unsigned>(m_creationNumber));
}

void TWindow::SetPosition(int x, int y)
{
    const int width = GetWidth();
    const int height = GetHeight();
    m_rect = {x, y, x + width, y + height};
    InvalidateScreen();
}

void TWindow::SetSize(int width, int height)
{
    m_rect.right = m_rect.left + width;
    m_rect.bottom = m_rect.top + height;
    InvalidateScreen();
    TellModalParentIfCovering();
}

void TWindow::TellModalParentIfCovering()
{
    TModalWindow* modal = GetModalParent();
    if (!modal)
        return;
    const TRect visible = GetVisibleRect();
    const TRect covered = modal->GetScreenRect();
    // Edges that coincide count as covered. The result is sent to the modal window either way, so
    // a window that shrinks or loses its opaque flag is reported as no longer covering.
    const bool covers = (m_flags & FlagOpaque) && visible.left <= covered.left &&
                        visible.top <= covered.top && covered.right <= visible.right &&
                        covered.bottom <= visible.bottom;
    modal->SetInside(this, covers);
}

TRect TWindow::GetScreenRect() const
{
    TRect rect = m_rect;
    // An ancestor's left and top are added to both edges, which moves the rectangle without
    // changing its size: 10 to 50 inside a parent at 100 becomes 110 to 150.
    for (const TWindow* up = m_parent; up; up = up->m_parent)
    {
        rect.left += up->m_rect.left;
        rect.top += up->m_rect.top;
        rect.right += up->m_rect.left;
        rect.bottom += up->m_rect.top;
    }
    return rect;
}

TRect TWindow::GetVisibleRect() const
{
    TRect rect = GetScreenRect();
    const TWindowManager* manager = TWindowManager::Instance();
    const TWindow* root = manager ? manager->GetRootWindow() : nullptr;
    // The root has to return here: a parentless window is clipped by the root, so the root would
    // otherwise recurse into itself.
    if (IsKindOf(TScreen::ClassId()) || this == root)
        return rect;
    // A modal window lies over the whole stack, not inside its parent.
    const TWindow* clip = !m_parent || IsKindOf(TModalWindow::ClassId()) ? root : m_parent;
    if (clip)
        rect = TRect::Intersect(rect, clip->GetVisibleRect());
    rect.left = std::max(rect.left, 0);
    rect.top = std::max(rect.top, 0);
    return rect;
}

TPoint TWindow::LocalToScreen(const TPoint& point) const
{
    const TRect screen = GetScreenRect();
    return {point.x + screen.left, point.y + screen.top};
}

TPoint TWindow::ScreenToLocal(const TPoint& point) const
{
    const TRect screen = GetScreenRect();
    return {point.x - screen.left, point.y - screen.top};
}

TPoint TWindow::LocalToParent(const TPoint& point) const
{
    return {point.x + m_rect.left, point.y + m_rect.top};
}

TPoint TWindow::ParentToLocal(const TPoint& point) const
{
    return {point.x - m_rect.left, point.y - m_rect.top};
}

void TWindow::SetFlags(std::uint32_t flags)
{
    const std::uint32_t old = m_flags;
    // Both the old flags and the old activity are taken before the change, as the steps below act
    // on the difference.
    const bool wasActive = IsActive();
    // Bits that differ and lie outside the mask are refused. Going from 0x300 to 0x301 differs in
    // 0x1, which is logged and left unchanged, while the permitted bits of the same call still
    // apply.
    const std::uint32_t refused = (old ^ flags) & ~static_cast<std::uint32_t>(ChangeableFlags);
    if (refused != 0)
        Log(TStringFormatter::Format(
            "Warning: SetFlags[%p:%s] will ignore your attempt to change these unchangeable flags: %08x",
            static_cast<const void*>(this), m_name, refused));
    m_flags = (old & ~static_cast<std::uint32_t>(ChangeableFlags)) | (flags & ChangeableFlags);
    if (m_flags != old)
        OnFlagsChanged();
    if ((m_flags ^ old) & FlagVisible)
        InvalidateScreen();
    TellModalParentIfCovering();
    // Only the step from active to inactive goes on to send leave messages.
    if (!wasActive || IsActive())
        return;
    TModalWindow* modal = GetModalParent();
    if (!modal)
    {
        // A window without a modal parent, such as an outermost modal window itself, uses the
        // manager's top modal window for the tracking test.
        TWindowManager* manager = TWindowManager::Instance();
        modal = manager ? manager->GetTopModal() : nullptr;
    }
    if (!modal)
        return;
    TLeaveSpider leave(modal);
    VisitChildren(leave, false);
    if (modal->IsTracked(this))
        OnMouseLeave();
}

bool TWindow::IsActive() const
{
    for (const TWindow* window = this; window; window = window->m_parent)
    {
        const bool shown = window->HasFlags(EnabledAndVisible);
        // The modal root's own flags decide, and nothing above it is looked at. Running out of
        // parents without meeting one counts as inactive.
        if (window->m_flags & FlagModalRoot)
            return shown;
        if (!shown)
            return false;
    }
    return false;
}

bool TWindow::IsEnabledToModalRoot() const
{
    for (const TWindow* window = this; window; window = window->m_parent)
    {
        if (!window->HasFlags(EnabledAndVisible))
            return false;
        if (window->m_flags & FlagModalRoot)
            break;
    }
    // Unlike IsActive, a chain that ends without a modal root passes here, so hit tests also work
    // in a tree that has none.
    return true;
}

bool TWindow::AddChild(TWindow* child, bool callAttach)
{
    if (!child || child == this)
        return false;
    // Adding a child that is already here does not move it to the front, but the size report and
    // OnAttached below still run.
    if (child->m_parent != this)
    {
        // A window lives in one child list only.
        if (child->m_parent)
            child->m_parent->RemoveChild(child);
        m_children->PushFront(child);
        child->m_parent = this;
    }
    // The size does not change. The call is made for its side effects: it marks the screen dirty
    // and tells the modal parent, reachable only now that the parent is set, whether the child
    // covers it.
    child->SetSize(child->GetWidth(), child->GetHeight());
    // After a refusal the caller must not use the child again, since it is deleted or queued for
    // deletion. The earlier false, for null or the window itself, deletes nothing.
    if (callAttach && !child->OnAttached())
    {
        RemoveChild(child);
        if (TWindowManager* manager = TWindowManager::Instance())
            manager->SafeDestroyWindow(child);
        else
            delete child;
        return false;
    }
    return true;
}

void TWindow::RemoveChild(TWindow* child)
{
    for (auto it = m_children->Begin(); it != m_children->End(); ++it)
    {
        if (*it == child)
        {
            InvalidateScreen();
            // The modal parent is found through the child's parent pointer, so this must come
            // before that pointer is cleared. Otherwise the modal window would keep tracking a
            // child that has left.
            if (TModalWindow* modal = child->GetModalParent())
            {
                modal->Untrack(child);
                modal->SetInside(child, false);
            }
            child->m_parent = nullptr;
            m_children->Erase(it);
            return;
        }
    }
}

TWindow* TWindow::ChildAt(const TPoint& point, int start)
{
    int index = 0;
    for (auto it = m_children->Begin(); it != m_children->End(); ++it, ++index)
    {
        TWindow* child = *it;
        // Null entries still advance the index, so start counts list entries, not live children.
        if (index < start || !child)
            continue;
        // The point is in this window's coordinates, like the child's rectangle. The enabled test
        // also climbs through this window, so when this one is hidden or disabled no child is
        // found.
        if (Contains(child->m_rect, point) && child->IsEnabledToModalRoot())
            return child;
    }
    return this;
}

TWindow* TWindow::FindWindowAt(const TPoint& point, int depth)
{
    if (m_flags & FlagInitPending)
    {
        Log(TStringFormatter::Format(
            "ERROR: %s[%s][%p] being used before TWindow::Init() was called in the base "
            "class. Are you forgetting to call the base class?",
            GetClassName(), m_name, static_cast<const void*>(this)));
        // Clearing the bit directly means the error is logged once per window and OnFlagsChanged
        // does not run.
        m_flags &= ~static_cast<std::uint32_t>(FlagInitPending);
    }
    if (m_flags & FlagPostChildrenInitPending)
    {
        Log(TStringFormatter::Format(
            "ERROR: %s[%s][%p] being used before TWindow::PostChildrenInit() was called "
            "in the base class. Are you forgetting to call the base class?",
            GetClassName(), m_name, static_cast<const void*>(this)));
        m_flags &= ~static_cast<std::uint32_t>(FlagPostChildrenInitPending);
    }
    if (depth == 0)
        return nullptr;
    TWindow* child = ChildAt(point);
    if (child == this)
        return this;
    // The point is moved into the child's coordinates for the next level. Counting down from -1
    // moves away from 0, which is what makes -1 unlimited.
    return child->FindWindowAt(child->ParentToLocal(point), depth - 1);
}

TWindow* TWindow::FindChild(const TString& name, int depth)
{
    if (m_name == name)
        return this;
    if (depth == 0)
        return nullptr;
    for (auto it = m_children->Begin(); it != m_children->End(); ++it)
        if (TWindow* found = *it ? (*it)->FindChild(name, depth - 1) : nullptr)
            return found;
    return nullptr;
}

TModalWindow* TWindow::GetModalParent() const
{
    for (TWindow* up = m_parent; up; up = up->m_parent)
        if (up->IsKindOf(TModalWindow::ClassId()))
            return static_cast<TModalWindow*>(up);
    return nullptr;
}

void TWindow::DeleteChildren()
{
    TWindowManager* manager = TWindowManager::Instance();
    // The children are copied first because RemoveChild erases entries from the list. It also
    // clears the child's parent pointer, so a later deletion does not call back into this window.
    std::vector<TWindow*> children;
    for (auto it = m_children->Begin(); it != m_children->End(); ++it)
        if (*it)
            children.push_back(*it);
    for (TWindow* child : children)
    {
        RemoveChild(child);
        if (manager)
            manager->SafeDestroyWindow(child);
        else
            delete child;
    }
}

void TWindow::BubbleMessage(TMessage* message)
{
    for (TWindow* window = this; window; window = window->m_parent)
    {
        // The message is deleted below once a window takes it, so OnMessage must not delete it. A
        // window that answers false must also stay alive, because its flags and parent are read
        // next.
        if (window->OnMessage(message))
            break;
        if (!(window->m_flags & FlagModalRoot))
            continue;
        TWindow* focusChild = window->IsKindOf(TModalWindow::ClassId())
                                  ? static_cast<TModalWindow*>(window)->GetDefaultFocus()
                                  : nullptr;
        // The focus child sees the unwrapped message, but the wrapper itself is what gets passed
        // on or deleted afterwards.
        TMessage* offered = message->IsKindOf(TLuaMessageWrapper::ClassId())
                                ? static_cast<TLuaMessageWrapper*>(message)->Unwrap()
                                : message;
        if (focusChild && focusChild->OnMessage(offered))
            break;
        if (TWindowManager* manager = TWindowManager::Instance())
            manager->OnScriptMessage(message);
        else
            delete message;
        // Leaves without the delete below, because the message has just been handed to the manager
        // or deleted.
        return;
    }
    delete message;
}

bool TWindow::OnHover(const TPoint& point)
{
    const TWindowManager* manager = TWindowManager::Instance();
    TWindowManager::THoverHandler* handler = manager ? manager->GetHoverHandler() : nullptr;
    return handler && handler->OnHover(this, point);
}

void TWindow::SetMouseTracking(bool on)
{
    TModalWindow* modal = GetModalParent();
    if (!modal)
        return;
    if (on)
        modal->Track(this);
    else
        modal->Untrack(this);
}

bool TWindow::Draw(int pass)
{
    if (!(m_flags & FlagVisible))
        return false;
    TRenderer& renderer = TRenderer::GetInstance();
    const TRect screen = GetScreenRect();
    const TRect clip = TRect::Intersect(renderer.GetClipRect(), screen);
    // Returns before anything is pushed, so pushes and pops stay balanced. The answer is still
    // true: the window is visible, merely clipped away together with its subtree.
    if (clip.left >= clip.right || clip.top >= clip.bottom)
        return true;
    // A window whose right edge sits at 0 draws in its parent's viewport.
    const bool ownViewport = screen.right != 0;
    if (ownViewport)
        renderer.PushViewport(screen);
    renderer.PushClipRect(clip);
    OnDraw();
    // A copy: drawing may change the tree.
    std::vector<TWindow*> children;
    // Walking the list from its end draws the bottom-most child first, so the top-most one is
    // painted over the others.
    for (auto it = m_children->RBegin(); it != m_children->REnd(); ++it)
        if (*it && !((*it)->m_flags & FlagModalRoot))
            children.push_back(*it);
    for (TWindow* child : children)
        child->Draw(pass);
    // Runs after the children but before the pops, so it paints over them within the same viewport
    // and clip.
    OnPostDraw();
    if (ownViewport)
        renderer.PopViewport();
    renderer.PopClipRect();
    return true;
}

void TWindow::VisitChildren(TWindowSpider& spider, bool backToFront)
{
    // A copy of the list: visits may remove the child they are given.
    std::vector<TWindow*> children;
    for (auto it = m_children->Begin(); it != m_children->End(); ++it)
        if (*it)
            children.push_back(*it);
    if (backToFront)
        std::reverse(children.begin(), children.end());
    // The copy holds plain pointers: a visit may unlink a sibling that is still to come, but must
    // not delete it outright.
    for (TWindow* child : children)
        if (!spider.Visit(child))
            return;
}

void TWindow::FitToChildren()
{
    // Starting from the current size is what prevents shrinking. A 100 by 50 window with a child
    // whose right edge is 140 and bottom edge 40 becomes 140 by 50.
    GetLargest largest(GetWidth(), GetHeight());
    VisitChildren(largest, false);
    SetSize(largest.m_right, largest.m_bottom);
}

void TWindow::ResolveAxis(int& pos, int& len, bool hasParent, int parentExtent, bool centre, bool far)
{
    // The given position names the window's centre or far edge.
    if (IsAbsolute(pos) || IsFar(pos))
    {
        if (centre)
        {
            if (len == 0)
                return;
            pos -= len / 2;
        }
        else if (far)
        {
            if (len == 0)
                return;
            pos -= len;
        }
    }
    if (!hasParent)
        return;
    if (len >= 0)
    {
        if (IsFar(len))
        {
            // With a plain position only the length needs the parent: position 20 and length
            // 159990 in a parent of 200 give -10 + 200 - 20 = 170, ending at 190.
            if (IsCoded(pos))
                ResolveBoth(pos, len, parentExtent);
            else
                len = (len - FarCode) + parentExtent - pos;
        }
        else
        {
            ResolvePosition(pos, parentExtent, len);
        }
        return;
    }
    // A negative size extends the window back from the given position.
    len = -len;
    if (IsFar(len))
    {
        if (IsCoded(pos))
            ResolveBoth(pos, len, parentExtent);
        else
            len = (len - FarCode) + parentExtent - pos;
        return;
    }
    ResolvePosition(pos, parentExtent, len);
    // The resolved position is the far edge here: position 300 with length -100 gives a window
    // from 200 to 300.
    pos -= len;
}

void TWindow::ApplyPlacementX(int x, int w, int align, bool secondPass)
{
    ApplyPlacement(x, w, align, secondPass, false);
}

void TWindow::ApplyPlacementY(int y, int h, int align, bool secondPass)
{
    ApplyPlacement(y, h, align, secondPass, true);
}

void TWindow::ApplyStylePosition(const TWindowStyle& style, bool secondPass)
{
    const int align = static_cast<int>(style.GetNumber("align", -1));
    // The width defaults to the current one, which matters on the second pass. A centred window
    // without "w" waits while its width is 0; once fitted to 120 in a parent of 800, code 80000
    // places it at 340.
    ApplyPlacementX(style.GetPlacement("x", 0), style.GetPlacement("w", GetWidth()), align, secondPass);
    ApplyPlacementY(style.GetPlacement("y", 0), style.GetPlacement("h", GetHeight()), align, secondPass);
}

void TWindow::ApplyPlacement(int pos, int len, int align, bool secondPass, bool vertical)
{
    // As a bit mask -1 would have every alignment bit set, so a missing "align" must become 0
    // before the tests below.
    if (align == -1)
        align = 0;
    const int centreBit = vertical ? AlignVCentre : AlignHCentre;
    const int farBit = vertical ? AlignBottom : AlignRight;
    const bool aligned = (align & (centreBit | farBit)) != 0;
    const int parentExtent = !m_parent ? 0 : vertical ? m_parent->GetHeight() : m_parent->GetWidth();
    // These forms are measured against the parent, so while its extent is 0 the axis is left
    // untouched. Plain positions and lengths without alignment go on.
    if (m_parent && (len < 0 || IsFar(len) || IsCoded(pos) || aligned) && parentExtent == 0)
        return;
    // Centre and far placement need the window's own length, which may come from its children and
    // so be known only on the second pass.
    if (!secondPass && (aligned || IsCoded(pos)) && len == 0)
        return;
    ResolveAxis(pos, len, m_parent != nullptr, parentExtent, (align & centreBit) != 0, (align & farBit) != 0);
    if (vertical)
    {
        // Zero counts as not yet set. This lets the second pass run over the same description
        // without moving what the first one placed or undoing a size the window has gained since.
        SetPosition(m_rect.left, m_rect.top != 0 ? m_rect.top : pos);
        SetSize(GetWidth(), GetHeight() != 0 ? GetHeight() : len);
    }
    else
    {
        SetPosition(m_rect.left != 0 ? m_rect.left : pos, m_rect.top);
        SetSize(GetWidth() != 0 ? GetWidth() : len, GetHeight());
    }
}

void TWindow::Init(const TWindowStyle& style)
{
    // The current flags are passed back with one changeable bit cleared, so no refusal is logged.
    SetFlags(m_flags & ~static_cast<std::uint32_t>(FlagInitPending));
    SetName(style.GetString("name", TString()));
    ApplyStylePosition(style, false);
}

void TWindow::PostChildrenInit(const TWindowStyle& style)
{
    if (!(m_flags & FlagPostChildrenInitPending))
        Log(TStringFormatter::Format("TWindow[%p:%s:%s]::PostChildrenInit()", static_cast<const void*>(this),
                                     GetClassName(), m_name));
    SetFlags(m_flags & ~static_cast<std::uint32_t>(FlagPostChildrenInitPending));
    // Fitting comes before placement, because centred and far-aligned positions depend on the
    // final size.
    if (style.GetBool("fit", false))
        FitToChildren();
    ApplyStylePosition(style, true);
}

TWindowAnim* TWindow::GetAnimTask()
{
    if (m_animTask)
        return m_animTask;
    // A modal window runs its own animation, so it is tested before looking further up.
    TModalWindow* modal =
        IsKindOf(TModalWindow::ClassId()) ? static_cast<TModalWindow*>(this) : GetModalParent();
    if (!modal)
    {
        Log(TStringFormatter::Format("TWindow[%p:%s]::GetAnimTask: no modal window runs the animation",
                                     static_cast<const void*>(this), m_name));
        return nullptr;
    }
    auto* task = new TWindowAnim(this);
    modal->AddTask(task);
    task->SetClock(modal->GetClock());
    return task;
}

void TWindow::SetAnimation(int interval, int mode)
{
    if (TWindowAnim* task = GetAnimTask())
        task->SetInterval(interval, mode);
}

void TWindow::DetachAnimation()
{
    // Safe to repeat: once the pointer is null a second call does nothing. The task is told before
    // the pointer is dropped, so neither side keeps a link to the other.
    if (m_animTask)
        m_animTask->ForgetWindow();
    m_animTask = nullptr;
}

} // namespace HV50
