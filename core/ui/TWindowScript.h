#pragma once

#include "core/base/TString.h"
#include "core/ui/TScript.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

struct lua_State;

namespace HV50
{

class TAssetLoader;
class TFlashHost;
class TLuaFunction;
class TLuaTable;
class TMessage;
class TWindow;

// The engine's main script: the Lua state in which the window system, the menus and the level
// flow run. Its constructor binds the window system's globals (WindowScriptGlobals.h), the
// window types and the message userdata. The window manager attaches it, and the main task
// list, which runs it as a task so that waiting scripts are resumed, owns it.
//
// Windows are created from Lua descriptions into the current parent, the back of the creation
// stack. Messages that no window takes reach the script: a coroutine waiting in
// HandleGetMessage gets them at once, a busy script finds them in gMessageQueue.
class TWindowScript : public TScript
{
public:
    // Makes a new default-constructed window.
    using TCreateFunction = TWindow* (*)();

    // Marks, while it lives, the script calls whose caller goes on with their results at once (a
    // key frame's code): such a call runs where its caller is, never handed to the waiting
    // coroutine, and a wait inside it fails as a script error instead of taking over the
    // coroutine's wait.
    class TNoWaitScope
    {
    public:
        explicit TNoWaitScope(TWindowScript& script) : m_script(script) { ++m_script.m_noWaitDepth; }
        ~TNoWaitScope() { --m_script.m_noWaitDepth; }
        TNoWaitScope(const TNoWaitScope&) = delete;
        TNoWaitScope& operator=(const TNoWaitScope&) = delete;

    private:
        TWindowScript& m_script;
    };

    // The wait state of the script's coroutine.
    enum TWaitState : std::int32_t
    {
        kWaitEnded = 0,
        kWaitNew = 1,
        kWaitRunning = 2,
        kWaitForMessage = 3,
    };

    // With a null state, creates and owns a new one.
    explicit TWindowScript(lua_State* state = nullptr);
    ~TWindowScript() override;

    // The main window was asked to close: the movie, when one plays, stops.
    virtual void OnQuitRequest();

    // Creates the movie host for a non-empty name and starts it; a host that does not start is
    // deleted again. False for an empty name or a failed start.
    bool StartMovie(const TString& movie, bool translate, bool allowInput);
    // Stops and deletes the movie host, when there is one.
    void StopMovie();
    // Null when no movie was started.
    TFlashHost* GetMovieHost() const { return m_movieHost.get(); }

    // Defines the Lua constructor of the type name (a function that turns a description into a
    // creation step) and maps the name to the create function; a later registration wins.
    void RegisterWindowType(const TString& name, TCreateFunction create);
    // Null for a name not registered.
    TCreateFunction FindWindowType(const TString& name) const;

    // Creates a window from the description on top of the stack into the current parent (the
    // Lua global GenericCreate). An unknown type or a create function that gives nothing is
    // logged and leaves a plain window in its place.
    int GenericCreate(lua_State* state);
    // Adds the window to the current parent, initialises it from the description and makes it
    // the current parent. A refused window is destroyed and a plain window takes its place with
    // the same description; the answer is then false.
    bool AddWindow(TWindow* window, TLuaTable& description);

    void PushParent(TWindow* window) { m_creationStack.push_back(window); }
    // Empties the creation stack and pushes the window (null too).
    void SetCreationRoot(TWindow* window);
    // Removes the back of the creation stack unless it is the last entry.
    void PopWindow();
    // Null when the stack is empty.
    TWindow* GetCurrentParent() const;
    const std::vector<TWindow*>& GetCreationStack() const { return m_creationStack; }

    // A message no window took, or a command (not owned) for the waiting script; takes the
    // message. A waiting coroutine gets both at once; otherwise they are queued in gMessageQueue
    // and gCommandQueue.
    void OnScriptMessage(TMessage* message, TLuaFunction* command);
    // The wait primitive of scripts (the Lua global HandleGetMessage): one argument is a time-out
    // in milliseconds (nil counts 0), none waits for a message only. Yields. Only the coroutine
    // the script runs as waits: called on the main stack it returns at once; inside a TNoWaitScope
    // or in a coroutine the script made itself, which no message would ever resume, it fails
    // with a script error naming the script's line.
    int HandleGetMessage(lua_State* state);
    // Hands the function on top of the stack to the coroutine waiting in HandleGetMessage, or
    // queues it in gCommandQueue when the coroutine cannot take it now. Inside a TNoWaitScope it
    // declines the function, which then runs where its caller is.
    std::optional<int> InjectFunction() override;
    // TScript::Resume, then the deferred command (gDeferredCommand) of a yield; a coroutine that
    // yields outside HandleGetMessage is resumed at the next update.
    int Resume(int nargs) override;
    TWaitState GetWaitState() const { return m_waitState; }

    // Translation of text labels through the string table.
    bool IsLabelTranslation() const { return m_labelTranslation != 0; }
    std::uint8_t SetLabelTranslation(std::uint8_t on);

    // The asset loaders of the globals _Load, _Unload and LoaderReset.
    void Load(const TString& file, const TString& table);
    void Unload(const TString& file, const TString& table);
    void ResetStartedLoaders() { m_startedLoaders.clear(); }
    // The loader of that key ("file:table"); null when none.
    TAssetLoader* FindLoader(const TString& key) const;

private:
    // Appends the value on top of the main stack to the global queue table, creating the table
    // when it is missing.
    void AppendToQueue(const char* queue);
    // InjectFunction for a coroutine waiting in HandleGetMessage: resumes it with (nil, function).
    std::optional<int> HandToWait(lua_State* coroutine);
    // Pushes the message onto the stack as userdata: a message made in Lua as its own userdata.
    void PushMessageValue(lua_State* state, TMessage* message);
    // Creates the window of the type name, or a placeholder.
    TWindow* CreateWindowOfType(const TString& typeName);

    std::vector<TWindow*> m_creationStack;
    std::vector<TAssetLoader*> m_startedLoaders;
    std::map<TString, std::unique_ptr<TAssetLoader>> m_loaders;
    // Loaders whose key _Unload removed: they keep their assets until the script goes.
    std::vector<std::unique_ptr<TAssetLoader>> m_retiredLoaders;
    std::map<TString, TCreateFunction> m_windowTypes;
    std::unique_ptr<TFlashHost> m_movieHost;
    TWaitState m_waitState = kWaitNew;
    int m_noWaitDepth = 0; // TNoWaitScope
    std::uint8_t m_labelTranslation = 0;
};

} // namespace HV50
