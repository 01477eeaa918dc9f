#pragma once

struct lua_State;

namespace HV50
{

// Every way back into Lua through C nests native frames on the thread's C stack, and LuaJIT
// bounds none of them: a coroutine resumed from a coroutine, a callback of the engine's string
// and table functions, a script or effect that a script starts. One count per thread covers them
// all: each such call enters a level for its life, and past MaxDepth levels the next call is
// refused with a script error, so a script that nests without end fails and the game runs on.
// MaxDepth is Lua's own bound of nested C calls; the heaviest level (an effect that starts an
// effect) takes far less than 8 MB / MaxDepth of stack, also in the sanitizer build.
//
// Plain data, so that a Lua error may unwind past it.
class TScriptCallDepth
{
public:
    static constexpr int MaxDepth = 200;

    // Enters a level for a call into Lua that `state` makes or is about to run; refused (nothing
    // entered) when MaxDepth levels are in progress on this thread.
    explicit TScriptCallDepth(lua_State* state);
    ~TScriptCallDepth();
    TScriptCallDepth(const TScriptCallDepth&) = delete;
    TScriptCallDepth& operator=(const TScriptCallDepth&) = delete;

    bool IsRefused() const { return m_refused; }

    // For a C function that Lua called: raises the refusal as a script error on `state`, naming
    // the file and line of the innermost script function running there (none after a tail call,
    // which keeps no line).
    [[noreturn]] static void Raise(lua_State* state);
    // For the engine's own protected call that was refused: pops the function and its nargs
    // arguments and leaves the error message in their place, as lua_pcall leaves an error, with a
    // log line naming the script whose call led here; answers LUA_ERRRUN.
    static int Refuse(lua_State* state, int nargs);

    // The levels in progress on this thread.
    static int Current();

    // coroutine.resume and coroutine.wrap's functions each enter a level.
    static void CountCoroutineResumes(lua_State* state);

private:
    lua_State* m_outer;
    bool m_refused;
};

} // namespace HV50
