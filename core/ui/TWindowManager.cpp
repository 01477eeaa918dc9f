/*
 * Routes input, messages and drawing through a stack of modal windows in which each pushed layer
 * becomes a child of the one below. HandleEvent settles old messages and deletions first, then
 * offers the event to the hooks and after them to the windows; Update and Render run the task
 * lists, and Render also draws. Closing a window takes it out of use but only queues the object,
 * so code still running inside it keeps valid memory until ProcessDeferredDestroy. Pops, focus
 * changes and drawing share the stack, so the order of steps inside them matters.
 */
#include "core/ui/TWindowManager.h"

#include "core/base/Log.h"
#include "core/base/TClock.h"
#include "core/base/TRect.h"
#include "core/base/TStringFormatter.h"
#include "core/render/TRenderer.h"
#include "core/sprite/TSprite.h"
#include "core/ui/LuaBinding.h"
#include "core/ui/TLuaMessageWrapper.h"
#include "core/ui/TMessage.h"
#include "core/ui/TModalWindow.h"
#include "core/ui/TTaskList.h"
#include "core/ui/TWindow.h"
#include "core/ui/TWindowScript.h"
#include "core/ui/TXSellWindow.h"

#include <algorithm>

namespace HV50
{
namespace
{

TWindowManager* g_instance = nullptr;

// The left and top edges are inside, the right and bottom ones outside: a span from 0 to 10 holds
// 0 and 9 but not 10, so two rectangles that touch do not both claim a point.
bool Contains(const TRect& rect, const TPoint& point)
{
    return rect.left <= point.x && point.x < rect.right && rect.top <= point.y && point.y < rect.bottom;
}

// Shared edges count as contained, so a window exactly as large as the root covers it.
bool ContainsRect(const TRect& outer, const TRect& inner)
{
    return outer.left <= inner.left && outer.top <= inner.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

bool IsPointerType(int type)
{
    return (type >= TInputEvent::kLeftButtonDown && type <= TInputEvent::kMove) ||
           type == TInputEvent::kHover;
}

// Windows get a key's low byte as a signed value, so the named keys keep their negative codes.
int KeyByte(std::int32_t code)
{
    // The mask drops the higher bits before the sign is applied: 0xf0 becomes -16, while 0x41
    // stays 65.
    return static_cast<std::int8_t>(code & 0xff);
}

bool IsNamed(const TWindow* window, const TString& name)
{
    return window->GetName() == name || window->GetIdText() == name;
}

// Compares addresses and never reads through the item, so loops over copied lists can ask about a
// pointer whose object may be gone by now.
template <typename T> bool Holds(const std::vector<T*>& list, const T* item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

// Every descendant, deepest first, learns that its modal window was popped.
void TellModalPopped(TWindow* window)
{
    // The children are copied first, so a callback that adds or removes children does not disturb
    // the iteration.
    std::vector<TWindow*> children;
    for (auto it = window->GetChildren().Begin(); it != window->GetChildren().End(); ++it)
        if (*it)
            children.push_back(*it);
    for (TWindow* child : children)
    {
        TellModalPopped(child);
        child->OnModalPopped();
    }
}

// A window counts as inside itself; a null window is inside nothing.
bool IsInside(const TWindow* window, const TWindow* ancestor)
{
    for (; window; window = window->GetParent())
        if (window == ancestor)
            return true;
    return false;
}

} // namespace

bool TWindowManager::s_swallowNextChar = false;

TWindowManager::TWindowManager()
{
    g_instance = this;
}

TWindowManager::~TWindowManager()
{
    // Shutdown runs before the instance pointer is cleared, so code it calls can still reach this
    // manager through Instance while it is the current one.
    Shutdown();
    if (g_instance == this)
        g_instance = nullptr;
}

TWindowManager* TWindowManager::Instance()
{
    return g_instance;
}

void TWindowManager::Attach(TWindowScript* script)
{
    m_script = script;
    if (!script)
        return;
    // A layer pushed before the script was attached is handed over here, because PushModal can
    // tell the script only when there is one.
    if (TModalWindow* top = GetTopModal())
        script->PushParent(top);
    script->RegisterWindowType("XSellWindow", &TXSellWindow::Create);
    LuaBinding::BindOperation<&TWindowManager::SetTopModalOnly>(TScript::MainStateOf(script->GetState()),
                                                                "SetTopModalOnly", this);
    if (m_host)
        m_host->GetMainTaskList().Add(script);
    else
        Log("TWindowManager::Attach: no host runs the window script; it waits for nothing");
}

bool TWindowManager::RunScriptFile(TWindow* window, const TString& file)
{
    if (!m_script)
        return false;
    // The parent is pushed for the length of the run and popped whether or not the file ran, so a
    // failed script does not leave this window as the current parent.
    m_script->PushParent(window);
    const bool ran = m_script->RunScriptFile(file);
    m_script->PopWindow();
    return ran;
}

bool TWindowManager::DoLuaString(TWindow* window, const TString& text)
{
    if (!m_script)
        return false;
    m_script->PushParent(window);
    const bool ran = m_script->DoLuaString(text);
    m_script->PopWindow();
    return ran;
}

void TWindowManager::RegisterWindowType(const TString& name, TWindow* (*create)())
{
    if (m_script)
        m_script->RegisterWindowType(name, create);
}

std::uint8_t TWindowManager::SetScriptFlag(std::uint8_t flag)
{
    return m_script ? m_script->SetLabelTranslation(flag) : 0;
}

bool TWindowManager::SetRootWindow(TModalWindow* window)
{
    if (!window)
        return false;
    m_root = window;
    // A newly pushed window gets OnAttached twice: once inside PushModal, before it has the
    // viewport's size, and once below when it is sized. The second result is the answer.
    PushModal(window);
    const TRect viewport = TRenderer::GetInstance().GetViewport();
    window->SetPosition(viewport.left, viewport.top);
    window->SetSize(viewport.right - viewport.left, viewport.bottom - viewport.top);
    return window->OnAttached();
}

TModalWindow* TWindowManager::GetTopModal() const
{
    return m_modalStack.empty() ? nullptr : m_modalStack.front();
}

void TWindowManager::PushModal(TModalWindow* window)
{
    // A window listed twice would be popped and queued for deletion twice.
    if (!window || Holds(m_modalStack, window))
    {
        Log(TStringFormatter::Format(
            "TWindowManager::PushModal ignores the window[%p], null or already pushed",
            static_cast<const void*>(window)));
        return;
    }
    SetMouseWindow(nullptr);
    TModalWindow* previous = GetTopModal();
    if (previous)
    {
        // The windows that follow the pointer lose it to the new layer.
        const std::vector<TWindow*> tracked = previous->GetTracked();
        for (TWindow* follower : tracked)
            if (follower->GetModalParent())
                follower->OnMouseLeave();
    }
    m_modalStack.insert(m_modalStack.begin(), window);
    if (previous)
    {
        // The parent link is what lets DoPopModal and PopLayersInside climb from the top layer to
        // the lower ones.
        previous->AddChild(window, false);
        // PopModal does not restart this clock. DoPopModal and PopLayersInside do it once, after
        // their last pop, for the layer left on top.
        previous->GetClock()->Pause();
    }
    // Focus and creation root are set before OnAttached, so the window can move the focus
    // elsewhere from there, and the script already has the new layer as its root.
    SetFocus(window);
    if (m_script)
        m_script->SetCreationRoot(window);
    window->OnAttached();
    // A width of 0 after OnAttached means the window set no size of its own. It then takes both
    // dimensions from its parent: in a parent of 800 by 600, a window of 0 by 50 becomes 800 by
    // 600.
    if (window->GetWidth() == 0 && window->GetParent())
        window->SetSize(window->GetParent()->GetWidth(), window->GetParent()->GetHeight());
    Invalidate();
}

void TWindowManager::PopModal()
{
    TModalWindow* window = GetTopModal();
    if (!window)
        return;
    if (TWindow* parent = window->GetParent())
        parent->RemoveChild(window);
    // The layer must be off the stack before SafeDestroyWindow runs. Otherwise PopLayersInside
    // would find it there and call PopModal again for the same window.
    m_modalStack.erase(m_modalStack.begin());
    SafeDestroyWindow(window);
    // The tasks go at once, although the window object itself lives until the next safe point.
    window->DeleteAllTasks();
    if (window == m_root)
        m_root = nullptr;
    TModalWindow* top = GetTopModal();
    if (m_script)
        m_script->SetCreationRoot(top);
    if (top)
        SetFocus(top);
    // The window is only queued at this moment, so its descendants can still be called.
    TellModalPopped(window);
    Invalidate();
    // Makes a DrawStack that is running further up the call stack give up its copy of the layers.
    m_stopDrawing = true;
}

void TWindowManager::DoPopModal(const TString& name)
{
    SetMouseWindow(nullptr);
    // Looking for the name first keeps an unknown one from emptying the whole stack. With layers
    // C, B, A from the top, the name of B pops C and B and leaves A; a name that is not found pops
    // nothing.
    bool found = false;
    for (const TWindow* window = GetTopModal(); window && !found; window = window->GetParent())
        found = IsNamed(window, name);
    while (found && !m_modalStack.empty())
    {
        // Tested before the pop, while the window is still the top one.
        const bool last = IsNamed(GetTopModal(), name);
        PopModal();
        if (last)
            break;
    }
    if (TModalWindow* top = GetTopModal())
        top->GetClock()->Start();
}

void TWindowManager::SafeDestroyWindow(TWindow* window)
{
    // When the window is itself a layer, PopLayersInside has popped it, and PopModal has called
    // back here to queue it, so nothing is left to do. When it merely contains layers, those are
    // gone now and the window is queued below.
    if (!window || PopLayersInside(window))
        return;
    SetMouseWindow(nullptr);
    if (Holds(m_destroyQueue, window))
        Log(TStringFormatter::Format("Warning:: Calling SafeDestroyWindow twice on the same window[%p:%s]",
                                     static_cast<const void*>(window), window->GetName()));
    else
        m_destroyQueue.push_back(window);
    // Messages posted by the window or by something inside it lose their sender. DispatchMessages
    // then routes them as senderless ones instead of bubbling them from a window about to be
    // deleted.
    for (const TQueuedMessage& queued : m_messages)
        if (IsInside(queued.message->GetSender(), window))
            queued.message->SetSender(nullptr);
    // The window stops receiving pointer events now; the remaining references are dropped in
    // OnWindowDestroyed.
    Forget(window);
}

bool TWindowManager::PopLayersInside(const TWindow* window)
{
    // Each layer is a child of the one below it: the layers inside the window are the top ones.
    std::size_t inside = 0;
    // Take layers D, C, B, A from the top and a window in B that holds C. D and C are inside, so
    // the count is 2, both are popped and the answer is false. Asked about C itself, the count is
    // also 2, but entry 1 is C and the answer is true.
    while (inside < m_modalStack.size() && IsInside(m_modalStack[inside], window))
        ++inside;
    if (inside == 0)
        return false;
    // The lowest of them is the window itself when it is a layer.
    const bool layer = m_modalStack[inside - 1] == window;
    SetMouseWindow(nullptr);
    for (; inside > 0; --inside)
        PopModal();
    if (TModalWindow* top = GetTopModal())
        top->GetClock()->Start();
    return layer;
}

void TWindowManager::ProcessDeferredDestroy()
{
    if (m_destroyQueue.empty())
        return;
    // Destructors may queue more windows; those wait for the next safe point. Kept windows
    // go back to the queue before any destructor runs, so one deleted meanwhile leaves it.
    std::vector<TWindow*> doomed;
    doomed.swap(m_destroyQueue);
    // With A, B and C queued and B kept, A and C are doomed and B is queued again. Should deleting
    // A delete B as well, OnWindowDestroyed finds B in the queue and removes it.
    std::erase_if(doomed,
                  [this](TWindow* window)
                  {
                      if (!m_keepAlive.contains(window))
                          return false;
                      m_destroyQueue.push_back(window);
                      return true;
                  });
    if (doomed.empty())
        return;
    SetMouseWindow(nullptr);
    for (TWindow* window : doomed)
        delete window;
    Invalidate();
}

void TWindowManager::AddKeepAlive(TWindow* window)
{
    if (window)
        m_keepAlive.insert(window);
}

void TWindowManager::AddEventHook(TEventHook* hook)
{
    if (hook)
        m_eventHooks.push_back(hook);
}

bool TWindowManager::RemoveEventHook(TEventHook* hook)
{
    const auto it = std::find(m_eventHooks.begin(), m_eventHooks.end(), hook);
    if (it == m_eventHooks.end())
        return false;
    m_eventHooks.erase(it);
    return true;
}

bool TWindowManager::OfferToHooks(const TInputEvent& event)
{
    // A hook may add or remove hooks while it runs; one removed before its turn is skipped.
    const std::vector<TEventHook*> hooks = m_eventHooks;
    // The search stops at the first hook that handles the event. Membership is tested before the
    // call, so a removed hook is not touched even if it was deleted, and a hook added meanwhile
    // waits for the next event.
    return std::any_of(hooks.begin(), hooks.end(),
                       [&](TEventHook* hook) { return Holds(m_eventHooks, hook) && hook->OnEvent(event); });
}

void TWindowManager::OnWindowDestroyed(TWindow* window)
{
    SetMouseWindow(nullptr);
    // A modal window deleted without being popped must not stay on the stack.
    std::erase_if(m_modalStack, [window](const TModalWindow* modal) { return modal == window; });
    if (m_root == window)
        m_root = nullptr;
    // Setting the focus to null calls no OnSetFocus, so the dying window is not handed to another
    // one as the previous focus.
    if (m_focus == window)
        SetFocus(nullptr);
    Forget(window);
    // A window deleted before its turn in the queue must not be deleted again.
    std::erase(m_destroyQueue, window);
    m_keepAlive.erase(window);
    std::erase(m_overlays, window);
    // The climb follows the parent links from layer to layer. The class test guards the cast below
    // and ends the climb at a parent that is not a modal window.
    for (TWindow* modal = GetTopModal(); modal && modal->IsKindOf(TModalWindow::ClassId());
         modal = modal->GetParent())
    {
        auto* layer = static_cast<TModalWindow*>(modal);
        if (layer->GetDefaultFocus() == window)
            layer->SetDefaultFocus(nullptr);
    }
}

void TWindowManager::Forget(TWindow* window)
{
    m_mouseListeners.erase(window);
    for (TModalWindow* modal : m_modalStack)
        modal->Untrack(window);
}

void TWindowManager::SetMouseWindow(TWindow* window)
{
    if (m_mouseWindow == window)
        return;
    m_mouseWindow = window;
    // DrawDebugOutline follows this pointer, so a change asks for a redraw while the outline is
    // on.
    if (m_debugOutline)
        Invalidate();
}

bool TWindowManager::SetFocus(TWindow* window)
{
    if (m_focus == window)
        return false;
    TWindow* previous = m_focus;
    // Stored before the callback, so a window that asks for the focus or moves it from OnSetFocus
    // works with the new state.
    m_focus = window;
    if (window)
        window->OnSetFocus(previous);
    return true;
}

void TWindowManager::HandleEvent(const TInputEvent& event)
{
    if (m_host)
        m_host->ServiceLoader();
    // Messages left from earlier go out first, so the changes they make to windows and focus are
    // settled before this event is routed.
    DispatchMessages();
    if (event.type == TInputEvent::kScriptTick && m_script)
        m_script->Resume(0);
    ProcessDeferredDestroy();
    // What answers this event, and nothing before it, may act outside the game (GrantPlayerAct).
    struct TInputScope
    {
        TPlayerActGrant& grant;
        ~TInputScope() { grant.EndInput(); }
    } inputScope{m_actGrant};
    // The scope object above already exists, so EndInput runs on each return below, the early ones
    // included.
    m_actGrant.BeginInput(event);
    if (OfferToHooks(event))
        return;
    // Read after the hooks, since a hook may have pushed or popped a layer.
    TModalWindow* top = GetTopModal();
    if (!top)
        return;
    switch (event.type)
    {
    case TInputEvent::kLeftButtonDown:
    case TInputEvent::kOtherButton:
    case TInputEvent::kLeftButtonUp:
    case TInputEvent::kMove:
    case TInputEvent::kHover:
        RoutePointer(event, top);
        break;
    case TInputEvent::kLeave:
        RouteLeave(top);
        break;
    case TInputEvent::kKeyDown:
    case TInputEvent::kKeyUp:
    case TInputEvent::kCharacter:
        RouteKey(event, top);
        break;
    case TInputEvent::kReleaseScreenSprite:
        m_screenSprite.reset();
        break;
    // Nothing is left to route for these two: the script was resumed above, and the hooks have
    // been offered the event.
    case TInputEvent::kScriptTick:
    case TInputEvent::kActivation:
        break;
    default:
        DispatchMessages();
        DispatchEvent(top, event);
        break;
    }
}

bool TWindowManager::OpenUrl(const TString& address)
{
    // A grant is used up once per press, so the host is tested first: without one, the press is
    // not spent.
    return m_host && GrantPlayerAct(TPlayerAct::OpenAddress, address) && m_host->OpenUrl(address);
}

bool PlayerActAllowed(TPlayerAct act, const TString& what)
{
    TWindowManager* manager = TWindowManager::Instance();
    return manager && manager->GrantPlayerAct(act, what);
}

void TWindowManager::PostMessage(TMessage* message)
{
    if (message)
        m_messages.push_back({message, m_actGrant.CurrentPress()});
}

void TWindowManager::DispatchMessages()
{
    // Runs until the queue is empty, so messages posted by handlers go out in the same call. Each
    // entry leaves the queue before it is handled, which lets a handler call DispatchMessages
    // again without meeting the same message.
    while (!m_messages.empty())
    {
        const TQueuedMessage queued = m_messages.front();
        m_messages.pop_front();
        TMessage* message = queued.message;
        // What the message causes answers the press it was posted in, as if handled then.
        struct TPressScope
        {
            TPlayerActGrant& grant;
            std::uint32_t outer;
            ~TPressScope() { grant.ContinuePress(outer); }
        } pressScope{m_actGrant, m_actGrant.CurrentPress()};
        // The scope object has saved the press in force until now; it comes back at the end of
        // each turn, also after the continue below.
        m_actGrant.ContinuePress(queued.press);
        if (message->GetType() == TMessage::kQuitNow)
        {
            // Deleted before Exit, so the message is freed even if that call does not return.
            delete message;
            if (m_host)
                m_host->Exit(0);
            continue;
        }
        TWindow* target = message->GetSender();
        if (!target)
        {
            // Listeners see the message inside a Lua wrapper, while one that no listener takes
            // goes on bubbling in its wrapper.
            TMessage* offered = message->IsKindOf(TLuaMessageWrapper::ClassId())
                                    ? static_cast<TLuaMessageWrapper*>(message)->Unwrap()
                                    : message;
            const std::vector<TMessageListener*> listeners = m_messageListeners;
            const bool taken =
                std::any_of(listeners.begin(), listeners.end(),
                            [&](TMessageListener* listener)
                            { return Holds(m_messageListeners, listener) && listener->OnMessage(offered); });
            // A taken message gets no target and is deleted below, as is one that finds neither a
            // focus window nor a layer. A listener therefore does not become the owner of what it
            // accepts.
            target = taken ? nullptr : m_focus ? m_focus : GetTopModal();
        }
        if (target)
            target->BubbleMessage(message);
        else
            delete message;
    }
}

void TWindowManager::OnScriptMessage(TMessage* message, TLuaFunction* command)
{
    if (m_script)
    {
        m_script->OnScriptMessage(message, command);
        return;
    }
    Log(TStringFormatter::Format(
        "TWindowManager::OnScriptMessage dumps message[%p] command[%p] without processing [no script]",
        static_cast<const void*>(message), static_cast<const void*>(command)));
    // The message came with its ownership and ends here; the command belongs to someone else and
    // is left alone.
    delete message;
}

bool TWindowManager::RemoveMessageListener(TMessageListener* listener)
{
    const auto it = std::find(m_messageListeners.begin(), m_messageListeners.end(), listener);
    if (it == m_messageListeners.end())
        return false;
    m_messageListeners.erase(it);
    return true;
}

// Unlike DeliverLocal, this passes the point on unconverted. A listener's answer is ignored, so
// the normal routing follows in any case.
void TWindowManager::ServeMouseListeners(const TInputEvent& event)
{
    m_servingListeners = true;
    const std::vector<TWindow*> listeners(m_mouseListeners.begin(), m_mouseListeners.end());
    for (TWindow* listener : listeners)
        if (m_mouseListeners.contains(listener))
            DispatchEvent(listener, event);
    m_servingListeners = false;
}

// When a visit changes the tracked list, the remaining work is rebuilt from the current list
// without the windows already visited. For example, with A, B, C tracked, a visit to A that
// removes B and adds D at the end leaves C and D to do.
template <typename Visit> void TWindowManager::WalkTracked(TModalWindow* top, Visit visit)
{
    if (!top->HasTracked())
        return;
    top->ClearTrackedListChanged();
    std::vector<TWindow*> work = top->GetTracked();
    std::vector<TWindow*> visited;
    for (std::size_t i = 0; i < work.size(); ++i)
    {
        TWindow* window = work[i];
        visited.push_back(window);
        // The top layer is compared before its list is read again, so a layer popped by the visit
        // is not consulted further.
        if (visit(window) || GetTopModal() != top)
            return;
        if (top->IsTrackedListChanged())
        {
            top->ClearTrackedListChanged();
            work.clear();
            for (TWindow* tracked : top->GetTracked())
                if (!Holds(visited, tracked))
                    work.push_back(tracked);
            // The loop's increment wraps this largest value to 0, so the rebuilt list is walked
            // from its start.
            i = static_cast<std::size_t>(-1);
        }
    }
}

bool TWindowManager::DeliverLocal(TWindow* window, const TInputEvent& event, const TPoint& screenPoint)
{
    // The conversion works on a copy, so the caller's event keeps its screen point for the next
    // candidate.
    TInputEvent local = event;
    const TPoint point = window->ScreenToLocal(screenPoint);
    local.x = point.x;
    local.y = point.y;
    return DispatchEvent(window, local);
}

// The stages are the mouse listeners, the top layer's tracked windows, the overlays and last the
// window under the pointer. A tracked window or an overlay that takes the event ends the routing;
// listeners do not.
void TWindowManager::RoutePointer(const TInputEvent& event, TModalWindow* top)
{
    const TPoint screenPoint{event.x, event.y};
    ServeMouseListeners(event);
    const bool relative = m_host && m_host->GetMouseMode() != 0;
    // Ends when a tracked window takes the event or the top modal window changes while one
    // handles it; a change during a leave only ends the walk.
    bool routed = false;
    // A tracked window that declined the event is not offered it again as the window below.
    std::vector<TWindow*> declined;
    WalkTracked(top,
                [&](TWindow* window)
                {
                    // In relative mode a move holds a distance and not a place, so the test for
                    // being outside is skipped and the move is passed on unconverted.
                    if (!relative && !Contains(window->GetScreenRect(), screenPoint))
                    {
                        window->OnMouseLeave();
                        // A window that stopped being tracked in OnMouseLeave is finished with.
                        // One that is still tracked gets the event although the pointer lies
                        // outside it.
                        if (!top->IsTracked(window))
                            return GetTopModal() != top;
                    }
                    if (relative && event.type == TInputEvent::kMove)
                        routed = DispatchEvent(window, event);
                    else
                        routed = DeliverLocal(window, event, screenPoint);
                    // A handler may decline the event and still have changed the top layer. That
                    // counts as routed, because the stages below would go on using the old layer.
                    routed = routed || GetTopModal() != top;
                    declined.push_back(window);
                    return routed;
                });
    if (routed)
        return;
    // A relative move gives no point at which to look up a window, so it ends here.
    if (relative && event.type == TInputEvent::kMove)
        return;
    const std::vector<TWindow*> overlays = m_overlays;
    for (TWindow* overlay : overlays)
    {
        if (!Holds(m_overlays, overlay) || !overlay->HasFlags(TWindow::FlagEnabled | TWindow::FlagVisible))
            continue;
        TWindow* target = overlay->FindWindowAt(overlay->ScreenToLocal(screenPoint), -1);
        // An overlay that declines lets the event through to the next overlay and finally to the
        // top layer.
        if (target && DeliverLocal(target, event, screenPoint))
        {
            SetMouseWindow(target);
            DispatchMessages();
            return;
        }
    }
    TWindow* target = top->FindWindowAt(top->ScreenToLocal(screenPoint), -1);
    SetMouseWindow(target);
    const bool offered = std::find(declined.begin(), declined.end(), target) != declined.end();
    const bool taken = !offered && DeliverLocal(target, event, screenPoint);
    // A release that nothing took becomes a kPressAnyKey message, as an unused key press does in
    // RouteKey. Posting on the release alone gives one message per click.
    if (!taken && event.type == TInputEvent::kLeftButtonUp)
        PostMessage(new TMessage(TMessage::kPressAnyKey, "mouse:up"));
    DispatchMessages();
}

void TWindowManager::RouteLeave(TModalWindow* top)
{
    TInputEvent leave;
    leave.type = TInputEvent::kLeave;
    ServeMouseListeners(leave);
    WalkTracked(top,
                [](TWindow* window)
                {
                    window->OnMouseLeave();
                    // One window cannot claim a leave for itself, so the visit does not stop the
                    // walk; a change of the top layer still does.
                    return false;
                });
    DispatchMessages();
}

void TWindowManager::RouteKey(const TInputEvent& event, TModalWindow* top)
{
    // With no focus window the top layer gets the key, and an unused press posts no kPressAnyKey
    // message.
    if (!m_focus)
    {
        DispatchEvent(top, event);
    }
    else if (!DispatchEvent(m_focus, event) && event.type == TInputEvent::kKeyDown)
    {
        // Negative codes are named keys and take their name from the host; other codes are
        // appended as a character, so 65 gives raw:A.
        const TString key = event.code < 0
                                ? TString("key:") + (m_host ? m_host->GetKeyName(event.code) : TString())
                                : TString("raw:") + static_cast<char32_t>(event.code);
        PostMessage(new TMessage(TMessage::kPressAnyKey, key));
    }
    DispatchMessages();
}

bool TWindowManager::DispatchEvent(TWindow* window, const TInputEvent& event)
{
    const TPoint point{event.x, event.y};
    bool handled = false;
    switch (event.type)
    {
    case TInputEvent::kLeftButtonDown:
        handled = window->OnMouseDown(point);
        break;
    case TInputEvent::kOtherButton:
        handled = window->OnMouseButton(point, event.code);
        break;
    case TInputEvent::kLeftButtonUp:
        handled = window->OnMouseUp(point);
        break;
    case TInputEvent::kMove:
        handled = window->OnMouseMove(point);
        break;
    case TInputEvent::kHover:
        handled = window->OnHover(point);
        break;
    case TInputEvent::kKeyDown:
        // A key that makes no character (an F-key, an arrow) must not leave the flag for the
        // next letter typed.
        s_swallowNextChar = false;
        // Called after the reset, so a hotkey handler reached from here can set the flag for the
        // character of this same press.
        handled = window->OnKeyDown(KeyByte(event.code), event.modifiers);
        break;
    case TInputEvent::kKeyUp:
        handled = window->OnKeyUp(KeyByte(event.code));
        break;
    case TInputEvent::kCharacter:
        if (s_swallowNextChar)
        {
            s_swallowNextChar = false;
            // Counting as handled keeps the dropped character from falling through to other
            // windows.
            handled = true;
        }
        else
        {
            handled = window->OnChar(TString(static_cast<char32_t>(event.code)));
        }
        break;
    default:
        break;
    }

    if (event.type == TInputEvent::kLeftButtonDown)
    {
        // A press focuses the nearest focusable, active window at or above the one pressed, even
        // when the press was handled. If the focus moves, the press counts as taken; if that
        // window already had it, the ordinary fall-through applies.
        for (TWindow* up = window; up; up = up->GetParent())
        {
            if (!up->HasFlags(TWindow::FlagFocusable) || !up->IsActive())
                continue;
            if (up != m_focus && SetFocus(up))
                return true;
            break;
        }
    }

    TWindow* parent = window->GetParent();
    // Each layer is a child of the layer beneath, so without the stop at a modal root an unhandled
    // event would climb into the paused layer.
    if (handled || window->HasFlags(TWindow::FlagModalRoot) || !parent)
        return handled;

    // Not handled: first the windows lying underneath at the same point, then the parent.
    TInputEvent copy = event;
    const bool pointer = IsPointerType(event.type);
    const TPoint inParent = pointer ? window->LocalToParent(point) : point;
    copy.x = inParent.x;
    copy.y = inParent.y;
    // The window's own index is counted so that the search starts just after it: for child 2 it
    // starts at 3. When ChildAt answers the parent itself, no later sibling takes the point and
    // the event climbs.
    int index = 0;
    for (auto it = parent->GetChildren().Begin(); it != parent->GetChildren().End() && *it != window; ++it)
        ++index;
    TWindow* below = parent->ChildAt(inParent, index + 1);
    if (below == parent)
        return DispatchEvent(parent, copy);
    const TPoint screenPoint = parent->LocalToScreen(inParent);
    // The sibling may hold windows of its own, so delivery starts at the one found under the
    // point. If that declines too, the same steps carry the event further along the list or up the
    // tree.
    TWindow* target = below->FindWindowAt(below->ScreenToLocal(screenPoint), -1);
    if (pointer)
    {
        const TPoint inTarget = target->ScreenToLocal(screenPoint);
        copy.x = inTarget.x;
        copy.y = inTarget.y;
    }
    return DispatchEvent(target, copy);
}

bool TWindowManager::Update(float /*elapsed*/)
{
    if (!m_host)
        return false;
    m_host->GetMainTaskList().Run(0);
    DispatchMessages();
    // Asked for only now, because the main tasks and the messages may have changed the top layer.
    if (TModalWindow* top = GetTopModal())
        top->RunTasks(0);
    // Comes last, when the tasks and handlers called above have returned.
    ProcessDeferredDestroy();
    return true;
}

bool TWindowManager::Render()
{
    m_stopDrawing = false;
    if (!m_host)
        return false;
    // Stored before the checks below, so the frame time moves on even when nothing is drawn.
    m_frameTime = m_host->GetTimer();
    if (!GetTopModal())
        return false;
    if (m_host->IsDeviceValid())
    {
        m_host->GetMainTaskList().Run(1);
        // A task may have popped the last modal window.
        if (TModalWindow* top = GetTopModal())
            top->RunTasks(1);
    }
    // Tasks above may have popped layers and set this. DrawStack takes a fresh copy afterwards, so
    // those pops need not stop it.
    m_stopDrawing = false;
    TRenderer& renderer = TRenderer::GetInstance();
    // EndDraw is paired with a successful BeginDraw, so a failure leaves before it.
    if (!renderer.BeginDraw())
        return false;
    renderer.ClearDepth(1.0f);
    // Cleared before the drawing, so an Invalidate made by a window while it draws still asks for
    // another frame.
    m_redrawNeeded = false;
    DrawStack();
    const std::vector<TWindow*> overlays = m_overlays;
    for (TWindow* overlay : overlays)
        if (Holds(m_overlays, overlay))
            overlay->Draw(1);
    DrawDebugOutline();
    renderer.EndDraw();
    return true;
}

void TWindowManager::DrawStack()
{
    if (m_stopDrawing || !m_host || m_modalStack.empty() || !m_host->IsDeviceValid())
        return;
    if (m_topModalOnly)
    {
        GetTopModal()->Draw(1);
        return;
    }
    const TRect rootRect = m_root ? m_root->GetScreenRect() : TRect();
    // Starts at the bottom layer, so everything is drawn unless an opaque layer hides what lies
    // beneath. With three layers and entry 1 covering the root, entries 1 and 0 are drawn and
    // entry 2 is skipped.
    std::size_t first = m_modalStack.size() - 1;
    for (std::size_t i = 0; i < m_modalStack.size(); ++i)
    {
        const TModalWindow* modal = m_modalStack[i];
        if (modal->HasFlags(TWindow::FlagOpaque) && ContainsRect(modal->GetScreenRect(), rootRect))
        {
            first = i;
            break;
        }
    }
    // A draw may pop windows: work on a copy and stop once anything was popped.
    const std::vector<TModalWindow*> stack = m_modalStack;
    // Counts down to 0 without an unsigned index passing below it: a first of 1 draws entry 1,
    // then 0, so the top layer is painted last.
    for (std::size_t i = first + 1; i-- > 0;)
    {
        if (m_stopDrawing || !m_host->IsDeviceValid())
            return;
        stack[i]->Draw(1);
    }
}

void TWindowManager::DrawDebugOutline()
{
    if (!m_debugOutline || !m_mouseWindow || !m_root)
        return;
    TRenderer& renderer = TRenderer::GetInstance();
    const TRect root = m_root->GetScreenRect();
    // Fill rectangles are relative to the root's viewport pushed below.
    TRect r = m_mouseWindow->GetScreenRect();
    // With the root at left 100, a window whose screen left is 130 starts at 30.
    r = {r.left - root.left, r.top - root.top, r.right - root.left, r.bottom - root.top};
    const TColor yellow(1.0f, 1.0f, 0.0f, 1.0f);
    renderer.PushClipRect(root);
    renderer.PushViewport(root);
    // Four strips, each 2 thick, lie just inside the window's edges.
    renderer.FillRect({r.left, r.top, r.right, r.top + 2}, yellow);
    renderer.FillRect({r.right - 2, r.top, r.right, r.bottom}, yellow);
    renderer.FillRect({r.left, r.bottom - 2, r.right, r.bottom}, yellow);
    renderer.FillRect({r.left, r.top, r.left + 2, r.bottom}, yellow);
    renderer.PopViewport();
    renderer.PopClipRect();
}

void TWindowManager::Shutdown()
{
    m_eventHooks.clear();
    std::vector<TMessageListener*> listeners;
    // Swapped out first, so a listener whose destructor calls RemoveMessageListener does not
    // change the list being walked.
    listeners.swap(m_messageListeners);
    for (TMessageListener* listener : listeners)
        delete listener;
    // PopModal only queues the windows; the ProcessDeferredDestroy below deletes them.
    while (!m_modalStack.empty())
        PopModal();
    // Nothing outlives the window system.
    m_keepAlive.clear();
    ProcessDeferredDestroy();
    std::vector<TWindow*> overlays;
    overlays.swap(m_overlays);
    for (TWindow* overlay : overlays)
        delete overlay;
    // Taken last, so messages posted while the windows above were going away are freed too. They
    // are deleted without being delivered.
    std::deque<TQueuedMessage> messages;
    messages.swap(m_messages);
    for (const TQueuedMessage& queued : messages)
        delete queued.message;
}

} // namespace HV50
