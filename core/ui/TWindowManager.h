#pragma once

#include "core/base/TPoint.h"
#include "core/base/TString.h"
#include "core/ui/TInputEvent.h"
#include "core/ui/TPlayerActGrant.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <set>
#include <vector>

namespace HV50
{

class TLuaFunction;
class TMessage;
class TModalWindow;
class TSprite;
class TStringTable;
class TTaskList;
class TWindow;
class TWindowScript;

// The single owner of the window tree: the modal stack (the root window at the bottom), the
// keyboard focus, the windows that follow the pointer, the overlay windows and the windows
// waiting to be deleted at a safe point (the start of HandleEvent, the end of Update, Shutdown).
// Windows in the keep-alive set wait in that queue until they leave the set.
//
// Windows and scripts may push or pop modal windows, destroy windows or change the tracked
// lists while they are called from here; every walk works on copies and checks afterwards
// whether the top modal window is still the same.
class TWindowManager
{
public:
    // What the window manager needs from the program around it. Without a host the frame
    // functions do nothing and answer false.
    class THost
    {
    public:
        virtual ~THost() = default;
        // The program's main task list, run before the top modal window's list in each pass.
        virtual TTaskList& GetMainTaskList() = 0;
        virtual bool IsDeviceValid() = 0;
        virtual std::uint32_t GetTimer() = 0;
        // 0 absolute pointer; 1 moves carry the relative movement.
        virtual int GetMouseMode() = 0;
        virtual void ServiceLoader() = 0;
        virtual void Exit(int exitCode) = 0;
        // The display name of a key code.
        virtual TString GetKeyName(int keyCode) = 0;
        virtual bool OpenUrl(const TString& address) = 0;
        // From a to b inclusive.
        virtual int RandRange(int a, int b) = 0;
        // In [0, 1).
        virtual float RandFloat() = 0;
        virtual bool StringToClipboard(const TString& text) = 0;
        // The clipboard's text; empty when it holds none.
        virtual TString GetClipboardString() = 0;
        // Null when there is none.
        virtual TStringTable* GetStringTable() = 0;
        // The size of the display mode the game runs in.
        virtual void GetDisplayMode(int& width, int& height) = 0;
    };

    // Offered the queued messages that have no sender, before any window.
    class TMessageListener
    {
    public:
        virtual ~TMessageListener() = default;
        virtual bool OnMessage(TMessage* message) = 0;
    };

    // Consulted by TWindow::OnHover.
    class THoverHandler
    {
    public:
        virtual ~THoverHandler() = default;
        virtual bool OnHover(TWindow* window, const TPoint& point) = 0;
    };

    // Offered each input event before any window.
    class TEventHook
    {
    public:
        virtual ~TEventHook() = default;
        // True when the hook handled the event: no window sees it then.
        virtual bool OnEvent(const TInputEvent& event) = 0;
    };

    // The newest living window manager is the process-wide one.
    TWindowManager();
    virtual ~TWindowManager();
    TWindowManager(const TWindowManager&) = delete;
    TWindowManager& operator=(const TWindowManager&) = delete;

    static TWindowManager* Instance();

    // Not owned; null detaches.
    void SetHost(THost* host) { m_host = host; }
    THost* GetHost() const { return m_host; }
    // Links the window script: the top modal window becomes its creation root, the global
    // SetTopModalOnly is bound, and the host's main task list takes the script, which it owns
    // and runs as a task from now on.
    void Attach(TWindowScript* script);
    TWindowScript* GetWindowScript() const { return m_script; }
    // Called by the script's destructor.
    void ForgetWindowScript() { m_script = nullptr; }

    // Run with the window as the script's current parent; false without a script.
    bool RunScriptFile(TWindow* window, const TString& file);
    bool DoLuaString(TWindow* window, const TString& text);
    // Forwards to the script; nothing without one.
    void RegisterWindowType(const TString& name, TWindow* (*create)());
    // The label-translation flag of the script; answers the previous value (0 without a script).
    std::uint8_t SetScriptFlag(std::uint8_t flag);

    // Pushes the window as the bottom modal window (it is deleted by the stack's teardown) and
    // answers its OnAttached.
    bool SetRootWindow(TModalWindow* window);
    TWindow* GetRootWindow() const { return m_root; }

    void PushModal(TModalWindow* window);
    // Unlinks the top modal window and hands it to SafeDestroyWindow.
    void PopModal();
    // Pops down to and including the first modal window, from the top, named name (or with
    // that id text); then restarts the top window's clock.
    void DoPopModal(const TString& name);
    TModalWindow* GetTopModal() const;
    int GetModalCount() const { return static_cast<int>(m_modalStack.size()); }

    // The window must already have left its parent; it is deleted at the next safe point. Modal
    // windows inside it leave the stack first, popped as a close pops them.
    void SafeDestroyWindow(TWindow* window);
    void ProcessDeferredDestroy();
    // Called by the window destructor: drops every reference held to the window.
    void OnWindowDestroyed(TWindow* window);

    // Not owned; the hooks are offered events in the order they were added. Null is ignored.
    void AddEventHook(TEventHook* hook);
    // False when the hook was not listed.
    bool RemoveEventHook(TEventHook* hook);
    // A kept window queued by SafeDestroyWindow is deleted only at the first safe point after
    // its release; Shutdown deletes it regardless.
    void AddKeepAlive(TWindow* window);
    void RemoveKeepAlive(TWindow* window) { m_keepAlive.erase(window); }
    bool IsKeptAlive(TWindow* window) const { return m_keepAlive.contains(window); }

    // The script tick resumes the script and deferred deletions run first; then the event hooks
    // are offered the event, and the windows get it when no hook handled it.
    void HandleEvent(const TInputEvent& event);
    // Delivers the event, its point in the window's coordinates, with fall-through to the
    // windows underneath and then to the parent, never past a modal root.
    bool DispatchEvent(TWindow* window, const TInputEvent& event);

    // Takes ownership; delivered by the next DispatchMessages.
    void PostMessage(TMessage* message);
    // Routes the queued messages, oldest first: a quit request ends the program; one without a
    // sender goes to the listeners, then bubbles from the focus window or the top modal window;
    // one with a sender bubbles from it.
    void DispatchMessages();
    int GetQueuedMessageCount() const { return static_cast<int>(m_messages.size()); }
    // Opens the address in the browser through the host, when GrantPlayerAct allows it; false
    // when dropped or without a host.
    bool OpenUrl(const TString& address);
    // Whether the act (what names it in the log) may happen now: only in answer to the player's
    // own click or key, once per press (TPlayerActGrant). Every such act asks here first.
    bool GrantPlayerAct(TPlayerAct act, const TString& what) { return m_actGrant.Take(act, what); }
    // Takes the message (the one that bubbled off the top of a modal window) and hands it, with
    // the command (not owned), to the window script.
    void OnScriptMessage(TMessage* message, TLuaFunction* command = nullptr);
    // Takes ownership.
    void AddMessageListener(TMessageListener* listener) { m_messageListeners.push_back(listener); }
    // Hands the listener back undeleted; false when it was not listed.
    bool RemoveMessageListener(TMessageListener* listener);

    // The new window's OnSetFocus receives the previous one; answers whether the focus changed.
    bool SetFocus(TWindow* window);
    TWindow* GetFocus() const { return m_focus; }
    TWindow* GetMouseWindow() const { return m_mouseWindow; }

    void AddMouseListener(TWindow* window) { m_mouseListeners.insert(window); }
    void RemoveMouseListener(TWindow* window) { m_mouseListeners.erase(window); }
    bool IsServingMouseListeners() const { return m_servingListeners; }

    // Overlay windows get the pointer before the top modal window and are drawn after the
    // stack; owned, deleted at shutdown.
    void AddOverlayWindow(TWindow* window) { m_overlays.push_back(window); }

    // Not owned.
    void SetHoverHandler(THoverHandler* handler) { m_hoverHandler = handler; }
    THoverHandler* GetHoverHandler() const { return m_hoverHandler; }

    // A hotkey press sets it: the character of the same key press is dropped unseen.
    static void SetSwallowNextChar(bool on) { s_swallowNextChar = on; }

    bool Update(float elapsed);
    bool Render();
    void Shutdown();

    void Invalidate() { m_redrawNeeded = true; }
    bool IsRedrawNeeded() const { return m_redrawNeeded; }
    void SetTopModalOnly(bool on) { m_topModalOnly = on; }
    void SetDebugOutline(bool on) { m_debugOutline = on; }
    std::uint32_t GetFrameTime() const { return m_frameTime; }

    // A sprite the screen draws over its background; input event 11 releases it.
    void SetScreenSprite(const std::shared_ptr<TSprite>& sprite) { m_screenSprite = sprite; }
    const std::shared_ptr<TSprite>& GetScreenSprite() const { return m_screenSprite; }

    // Set while a movie over the game takes the pointer's clicks.
    void SetMovieInput(bool on) { m_movieInput = on; }
    bool IsMovieInput() const { return m_movieInput; }

private:
    void DrawStack();
    void DrawDebugOutline();
    void RoutePointer(const TInputEvent& event, TModalWindow* top);
    void RouteLeave(TModalWindow* top);
    void RouteKey(const TInputEvent& event, TModalWindow* top);
    void ServeMouseListeners(const TInputEvent& event);
    // Walks a copy of the top window's tracked list, brought up to date whenever the list
    // changes; the visit answers whether to stop.
    template <typename Visit> void WalkTracked(TModalWindow* top, Visit visit);
    bool DeliverLocal(TWindow* window, const TInputEvent& event, const TPoint& screenPoint);
    void SetMouseWindow(TWindow* window);
    // True when a hook handled the event.
    bool OfferToHooks(const TInputEvent& event);
    // Drops the window from the mouse listeners and every tracked list on the stack.
    void Forget(TWindow* window);
    // Pops the modal windows inside the window (itself too), as DoPopModal does; true when the
    // window was one of them, which PopModal has handed to SafeDestroyWindow already.
    bool PopLayersInside(const TWindow* window);

    static bool s_swallowNextChar;

    THost* m_host = nullptr;
    TWindowScript* m_script = nullptr;
    TWindow* m_root = nullptr;
    bool m_stopDrawing = false;
    std::uint32_t m_frameTime = 0;
    // Front is the top modal window.
    std::vector<TModalWindow*> m_modalStack;
    std::vector<TWindow*> m_destroyQueue;
    std::set<TWindow*> m_keepAlive;
    std::vector<TEventHook*> m_eventHooks;
    std::vector<TWindow*> m_overlays;
    bool m_topModalOnly = false;
    bool m_redrawNeeded = true;
    bool m_debugOutline = false;
    TWindow* m_mouseWindow = nullptr;
    TWindow* m_focus = nullptr;
    std::set<TWindow*> m_mouseListeners;
    bool m_servingListeners = false;
    THoverHandler* m_hoverHandler = nullptr;
    bool m_movieInput = false;
    // A queued message and the press of the player it was posted in answer to (0 for none).
    struct TQueuedMessage
    {
        TMessage* message;
        std::uint32_t press;
    };
    std::deque<TQueuedMessage> m_messages;
    std::vector<TMessageListener*> m_messageListeners;
    std::shared_ptr<TSprite> m_screenSprite;
    TPlayerActGrant m_actGrant;
};

// TWindowManager::GrantPlayerAct of the window manager; false without one, since then no press
// of the player is being handled.
bool PlayerActAllowed(TPlayerAct act, const TString& what);

} // namespace HV50
