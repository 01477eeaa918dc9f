#pragma once

#include "core/base/TColor.h"
#include "core/base/TString.h"
#include "core/ui/TAnimTask.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

struct lua_State;

namespace HV50
{

class TLuaObjectWrapper;
class TLuaTable;
class TLuaThread;
class TScriptCode;
class TScriptLimits;

// One Lua state and the ways the engine runs code in it: a source text, a script file or a
// function on the stack. Errors are logged ("Lua error: ...") and reported by return value.
//
// A script function that hands back a function starts a coroutine (a TLuaThread) that this
// script owns; as a timed task the script resumes it whenever it is due. Coroutines are plain
// Lua coroutines: a script waits by yielding as the last act of its wait, so no native frame
// lives across a wait, and code that the engine runs while the coroutine waits is handed to
// the coroutine (InjectFunction) or run on the main stack, never on the waiting one.
//
// A state the script makes has its memory capped and its calls timed (TScriptLimits): a call
// that runs too long without waiting fails as a script error does.
//
// Every operation works on GetState(), the innermost coroutine while one exists. Main thread only.
class TScript : public TAnimTask
{
public:
    // With a null state, creates and owns a new state; otherwise sets up the given state, which
    // its owner keeps open. Either way the libraries, the support globals and the default script
    // path are put in place.
    explicit TScript(lua_State* state = nullptr);
    ~TScript() override;
    TScript(const TScript&) = delete;
    TScript& operator=(const TScript&) = delete;

    // The task's action: resumes the coroutine, and stops the task once it no longer waits.
    bool Animate() override;
    // Offered a function (on top of the stack) to run while the coroutine waits. Answers the
    // call's result once the function is taken: 0, or the error of a coroutine that failed
    // running it, with the error message on top of the stack. Answers nothing when the function
    // is still to run; the script has no way to hand it over: pops it and answers nothing.
    virtual std::optional<int> InjectFunction();
    // Resumes the coroutine with the nargs values on top of the stack: 0 finished, LUA_YIELD
    // waits again, other values an error (logged). A finished or failed coroutine is deleted.
    // Without a coroutine the values are dropped and the result is 0.
    virtual int Resume(int nargs);
    virtual bool IsThread() const { return false; }

    lua_State* GetState() const;
    // Runs a source text (length -1: all of it; compiled code is refused) and leaves nresults
    // results, or none when nresults is 0. Errors are logged and passed to the global
    // LuaErrorMessage when it exists.
    bool DoLuaString(const TString& text, int length = -1, int nresults = 0);
    // Runs a script file, compiled once and cached as a TScriptCode asset. A missing file gives
    // false silently; a file that does not compile is reported through _ALERT.
    bool RunScriptFile(const TString& file);
    // Runs compiled code under the chunk name, as RunScriptFile does after compiling.
    bool RunScriptCode(const TScriptCode& code, const TString& chunkName);
    // Calls the function below the nargs values on top of the stack with _ALERT as error handler.
    // Returns 0 or the lua_pcall error. While the coroutine waits, a call with at most one
    // result is first offered to InjectFunction as a closure. A single function result starts a
    // coroutine (see above) and is consumed.
    int RunFunction(int nargs, int nresults);
    // DoLuaString's report of the message on top of the stack, for the text that failed when
    // (phase) "parsing" or "running"; nothing when the message is not text. A caller that makes
    // the call a text would make reports the failure as the text's.
    void ReportError(const TString& text, const char* phase);
    // Whether the script call that failed last, made by RunFunction, DoLuaString, RunScriptCode
    // or Resume, was stopped by the script limits (TScriptLimits); false when the last call
    // succeeded or the last text did not load.
    bool CallWasStopped() const;
    // Sets package.path.
    void SetScriptPath(const TString& path);

    // The global of that name when it is a table, else null.
    std::unique_ptr<TLuaTable> GetGlobalTable(const TString& name);
    void SetGlobalString(const TString& name, const TString& value);
    // Convert the value on top of the stack and pop it.
    TString PopString();
    double PopNumber();
    // Elements 1 to 4 of a table as red, green, blue and alpha (missing ones 0).
    TColor PopColor();
    // The value on top of the given stack as a flag: nil false, a boolean itself, a number true
    // unless 0, each popped. Text is a description author's mistake: false, logged, popped. Any
    // other value gives false and is logged and left on the stack for the caller to clear.
    static bool PopBool(lua_State* state);

    // The innermost coroutine waits.
    bool IsSuspended() const;
    // Deletes the object at the next FlushPending: the start of the next outermost script call,
    // so that engine code called from Lua still reads what it was given while it runs scripts.
    void AddPendingDelete(std::unique_ptr<TLuaObjectWrapper> object);
    // Deletes the pending objects of the script that created the current state, unless one of
    // its script calls is in progress.
    void FlushPending();

    std::unique_ptr<TLuaThread> NewThread();

    // The setting "nojit", read once per process.
    static bool NoJit();
    // The script that created the state (or the state of one of its coroutines); null for a
    // state no script created.
    static TScript* FromState(lua_State* state);
    // The main thread of a script-created state; other states come back unchanged.
    static lua_State* MainStateOf(lua_State* state);

protected:
    // A coroutine of an existing state: it shares the creator's globals, so nothing is set up.
    struct TCoroutineState
    {
        lua_State* state;
    };
    explicit TScript(TCoroutineState coroutine);

    // True while this script or a coroutine below it is being resumed.
    bool IsResuming() const;
    // Calls the function below the nargs values on the stack with _ALERT as error handler.
    int CallProtected(lua_State* state, int nargs, int nresults);

private:
    // GetState(), or the main stack while the coroutine waits: a waiting stack runs nothing.
    lua_State* Runner() const;
    // FromState(m_state), found without a lookup when this script made the state.
    TScript* Creator() const;
    // Deletes the current coroutine, unless it is the one running.
    void EndThread();
    // Pushes the error handler (it reports through _ALERT) below the function and its nargs
    // arguments; answers the handler's index.
    int PushErrorHandler(lua_State* state, int nargs);
    // Counts the script calls in progress (RunFunction, Resume) of the creating script; the
    // outermost one flushes the pending deletions.
    class TCallEntry;
    // The waiting case of RunFunction: the call's result when the coroutine took the call;
    // otherwise nothing, and the call, made one closure without arguments, is left on top of the
    // stack.
    std::optional<int> OfferToCoroutine(int nargs, int nresults);
    // Moves the function on top of the stack into a new coroutine and starts it.
    void StartThread();
    // Pushes the loaded chunk, or the message, onto GetState(). mode: "t" source only, "bt"
    // compiled code too (the engine's own compiled scripts).
    int LoadChunk(const char* bytes, size_t size, const char* name, const char* mode);
    void CallAlert(const TString& message);
    // After a call that failed: drops its error and sets the stack the call started from back to
    // base. A call handed to the waiting coroutine can end it: then the error lies on the stack
    // the script works on now, and the ended coroutine's stack, which the collector may take at
    // any time, is not touched.
    void DropFailure(lua_State* state, int base);
    // Records in the creating script whether the call that just ended with the result was
    // stopped by the limits.
    static void NoteCallEnd(TScript* creator, const TScriptLimits* limits, int result);

    lua_State* m_state;
    bool m_ownsState;
    std::unique_ptr<TScriptLimits> m_limits; // of a state this script made; outlives the state
    bool m_resuming = false;
    bool m_callStopped = false; // see CallWasStopped
    int m_callDepth = 0;
    // Registry reference of the error handler of script calls in a state this script made; 0
    // otherwise.
    int m_errorHandler = 0;
    std::unique_ptr<TLuaThread> m_thread;
    std::vector<std::unique_ptr<TLuaObjectWrapper>> m_pending;
    TString m_scriptPath;
};

} // namespace HV50
