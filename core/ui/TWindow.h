#pragma once

#include "core/base/ScriptMemoryAccount.h"
#include "core/base/TKvLinkList.h"
#include "core/base/TPoint.h"
#include "core/base/TRect.h"
#include "core/base/TString.h"

#include <cstdint>
#include <memory>

namespace HV50
{

class TMessage;
class TModalWindow;
class TWindowAnim;
class TWindowSpider;
class TWindowStyle;

// The base of every window. A window owns its children and deletes them with itself; the
// children list runs from the top-most child (front) to the bottom-most (back). The rectangle
// is in the parent's coordinates, right and bottom exclusive.
//
// Positions and sizes from a window description carry a placement code: below 40000 a plain
// pixel value, 40000 to 119999 an offset v - 80000 from the centred position, from 120000 an
// offset v - 160000 from the parent's far edge.
class TWindow
{
public:
    // The flag word. The top byte holds the low 8 bits of the creation number.
    enum : std::uint32_t
    {
        FlagModalRoot = 0x1,
        FlagFocusable = 0x2,
        FlagClassMarker = 0x4,
        FlagBeginGroup = 0x8,
        FlagEnabled = 0x100,
        FlagVisible = 0x200,
        FlagOpaque = 0x1000,
        FlagInitPending = 0x2000,
        FlagPostChildrenInitPending = 0x4000,
        FlagSendToParent = 0x10000,
        FlagClose = 0x20000,
        FlagDefault = 0x40000,
        FlagCancel = 0x80000,
        FlagCreationByte = 0xff000000,
        // Only these bits are SetFlags' to change; the rest belong to the class and constructor.
        ChangeableFlags = 0x00ffff08,
    };

    // Placement codes: centred from CentreCode, far-edge from FarCode.
    static constexpr int CentreCode = 80000;
    static constexpr int FarCode = 160000;
    static bool IsAbsolute(int v) { return v < 40000; }
    static bool IsCoded(int v) { return v > 39999; }
    static bool IsFar(int v) { return v > 119999; }
    static bool IsCentred(int v) { return v >= 40000 && v <= 119999; }

    // Alignment bits of a description's "align".
    enum : int
    {
        AlignHCentre = 1,
        AlignRight = 2,
        AlignVCentre = 4,
        AlignBottom = 8,
    };

    // What one window holds of its own, its object and its list of children: at most about this
    // for the engine's window classes. A text window's layout is held apart (TText).
    static constexpr std::size_t OwnBytes = 2048;

    // A window and its name are on the scripts' memory account (TScriptHeldBytes): a script that
    // makes windows past the budget is stopped.
    TWindow();
    virtual ~TWindow();
    TWindow(const TWindow&) = delete;
    TWindow& operator=(const TWindow&) = delete;

    // Makes a new window of a window type.
    using TCreateFunction = TWindow* (*)();

    // Class identity: a unique address per class.
    static const void* ClassId();
    // The create function of the window type "Window".
    static TWindow* Create() { return new TWindow(); }
    // The window the create function makes; null for no function.
    static TWindow* CreateWindowFromType(TCreateFunction create) { return create ? create() : nullptr; }
    virtual const char* GetClassName() const { return "TWindow"; }
    virtual bool IsKindOf(const void* classId) const { return classId == ClassId(); }
    virtual bool IsA(const void* classId) const { return IsKindOf(classId); }

    // Answering false when added makes the parent destroy the window.
    virtual bool OnAttached() { return true; }
    // The first step of creation from a description: the name and, where the parent's size
    // allows, the placement. Overrides call the base first.
    virtual void Init(const TWindowStyle& style);
    // The last step, once the children exist: "fit" grows the window to hold them, then what
    // Init could not place is placed. Overrides call the base.
    virtual void PostChildrenInit(const TWindowStyle& style);
    // Paints the window in its own coordinates; OnPostDraw runs after the children.
    virtual void OnDraw() {}
    virtual void OnPostDraw() {}
    // Inserts the child as the top-most one (once); false when OnAttached refused it: the child
    // leaves the list and the window manager deletes it at the next safe point.
    virtual bool AddChild(TWindow* child, bool callAttach);
    // Unlinks the child without deleting it.
    virtual void RemoveChild(TWindow* child);
    virtual void OnModalPopped() {}
    virtual void SetScrollPosition(float /*fraction*/, float /*second*/) {}
    virtual bool OnMessage(TMessage* /*message*/) { return false; }
    // Called on each firing of the window's animation task; false ends the task.
    virtual bool Animate() { return false; }
    virtual bool OnMouseDown(const TPoint& /*point*/) { return false; }
    virtual bool OnMouseButton(const TPoint& /*point*/, int /*code*/) { return false; }
    virtual bool OnMouseUp(const TPoint& /*point*/) { return false; }
    virtual bool OnMouseMove(const TPoint& /*point*/) { return false; }
    virtual bool OnMouseLeave() { return false; }
    virtual bool OnChar(const TString& /*character*/) { return false; }
    virtual bool OnKeyDown(int /*key*/, int /*modifiers*/) { return false; }
    virtual bool OnKeyUp(int /*key*/) { return false; }
    // The window manager's hover handler answers; false without one.
    virtual bool OnHover(const TPoint& point);
    virtual void OnSetFocus(TWindow* /*previous*/) {}
    virtual void OnKillFocus(TWindow* /*next*/) {}
    virtual void OnFlagsChanged() {}

    const TString& GetName() const { return m_name; }
    // A name the account refuses (a script's, past the budget) leaves the old one.
    void SetName(const TString& name);
    // The creation number as "%8x".
    TString GetIdText() const;
    int GetCreationNumber() const { return m_creationNumber; }

    TWindow* GetParent() const { return m_parent; }
    const TKvLinkList<TWindow*>& GetChildren() const { return *m_children; }
    // The nearest ancestor that is a modal window; null outside one.
    TModalWindow* GetModalParent() const;
    // Removes each child and hands it to the window manager for deletion at the next safe point.
    void DeleteChildren();

    // Takes ownership: offers the message to this window and its ancestors until one takes it.
    // At a modal root the modal window's focus child is offered it next, then the window
    // manager's script side; a message that runs off a tree without a modal root is dropped.
    void BubbleMessage(TMessage* message);

    // Draws the subtree, children from the bottom-most up, skipping modal windows, which the
    // window manager draws; false for a hidden window.
    bool Draw(int pass);
    // Adds the window to (or removes it from) its modal parent's windows following the pointer.
    void SetMouseTracking(bool on);

    const TRect& GetRect() const { return m_rect; }
    int GetWidth() const { return m_rect.right - m_rect.left; }
    int GetHeight() const { return m_rect.bottom - m_rect.top; }
    // Keeps the size; marks the screen dirty.
    void SetPosition(int x, int y);
    // Keeps the top-left corner.
    void SetSize(int width, int height);
    TRect GetScreenRect() const;
    TRect GetClientRect() const { return {0, 0, GetWidth(), GetHeight()}; }
    // The screen rectangle cut by the parent's visible rectangle (by the root window's for a
    // modal or parentless window), with a negative left or top raised to 0. A screen (and the
    // root itself) keeps its screen rectangle.
    TRect GetVisibleRect() const;
    TPoint LocalToScreen(const TPoint& point) const;
    TPoint ScreenToLocal(const TPoint& point) const;
    TPoint LocalToParent(const TPoint& point) const;
    TPoint ParentToLocal(const TPoint& point) const;

    std::uint32_t GetFlags() const { return m_flags; }
    bool HasFlags(std::uint32_t flags) const { return (m_flags & flags) == flags; }
    // Changes only the changeable bits, warning about attempts on the others. A window that stops
    // being active leaves the pointer: it and its tracked descendants get OnMouseLeave.
    void SetFlags(std::uint32_t flags);
    // Enabled and visible up to and including the nearest modal root; false without one.
    bool IsActive() const;

    // The top-most child (from the given index in the child list) that holds the point and is
    // enabled and visible up to its modal root; the window itself when none does.
    TWindow* ChildAt(const TPoint& point, int start = 0);
    // The deepest window at the point, descending at most depth levels (-1 unlimited); null for
    // depth 0.
    TWindow* FindWindowAt(const TPoint& point, int depth);
    // The window or a descendant with this exact name, depth-first, top-most children first;
    // depth 0 tests only the window, -1 is unlimited.
    TWindow* FindChild(const TString& name, int depth);
    // Visits the direct children until one visit answers false.
    void VisitChildren(TWindowSpider& spider, bool backToFront);
    // Grows the window to hold every child's right and bottom edge; never shrinks.
    void FitToChildren();

    // Places one axis of a description: x (or y), w (or h) and the align bits. What cannot be
    // resolved yet (no parent size, or a size still 0 on the first pass) is left for the second
    // pass. Only a left/top or width/height that is still 0 takes the description's value.
    void ApplyPlacementX(int x, int w, int align, bool secondPass);
    void ApplyPlacementY(int y, int h, int align, bool secondPass);
    // Places both axes from the description's "x", "w", "y", "h" and "align"; a missing size
    // keeps the current one.
    void ApplyStylePosition(const TWindowStyle& style, bool secondPass);

    // Resolves a placement-coded position and length against the parent extent; with the
    // centre or far bit the position names the window's centre or far edge. Without a parent
    // (hasParent false) only that shift is applied.
    static void ResolveAxis(int& pos, int& len, bool hasParent, int parentExtent, bool centre, bool far);

    TWindowAnim* GetAnimTaskIfAny() const { return m_animTask; }
    // The animation task, made on first use in the task list of the window's modal window (the
    // window itself when it is one) and run on that window's clock; null (logged) outside any
    // modal window.
    TWindowAnim* GetAnimTask();
    // Schedules the animation task (TAnimTask::SetInterval).
    void SetAnimation(int interval, int mode);
    // Breaks the link with the animation task in both directions.
    void DetachAnimation();

protected:
    // For constructors of window classes: sets bits outside the changeable mask (modal root,
    // focusable, class marker) and any others.
    void AddClassFlags(std::uint32_t flags) { m_flags |= flags; }

private:
    friend class TWindowAnim;

    void ApplyPlacement(int pos, int len, int align, bool secondPass, bool vertical);
    // An opaque window whose visible rectangle holds its modal parent's screen rectangle covers
    // it; the modal parent keeps the set of such windows.
    void TellModalParentIfCovering();
    // This window and its ancestors up to the first modal root (or the top) enabled and visible.
    bool IsEnabledToModalRoot() const;

    TWindow* m_parent = nullptr;
    std::unique_ptr<TKvLinkList<TWindow*>> m_children;
    TRect m_rect;
    TString m_name;
    TScriptHeldBytes m_held; // OwnBytes and the name's
    std::uint32_t m_flags = 0;
    int m_creationNumber = 0;
    TWindowAnim* m_animTask = nullptr;
};

} // namespace HV50
