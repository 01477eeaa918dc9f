#pragma once

#include <cstddef>
#include <cstdint>

struct lua_State;

namespace HV50
{

// Every way back into Lua through C nests native frames on the thread's C stack, and LuaJIT
// bounds none of them: a coroutine resumed from a coroutine, an engine function that reads a
// script's table (its __index runs) or calls a script's function, LuaJIT's own print,
// string.format and require calling __tostring and loaders, a script or effect that a script
// starts. One gate per thread covers them all: every native function a script calls and every
// engine call into a script enters a level for its life, and the next level is refused with a
// script error once MaxDepth levels are in progress or less than the stack's reserve is left
// below the caller, so a script that nests without end fails and the game runs on.
//
// MaxDepth is Lua's own bound of nested C calls. The reserve (StackReserveBytes, at most a quarter
// of a small stack) is what the work between two levels may take: one engine function, with
// everything it calls until it calls back into Lua, and the unwinding of a refusal. The count
// alone does not bound the stack: a level's frames grow with the function (and with a sanitizer),
// and LuaJIT's natives can nest thousands of frames on one coroutine's Lua stack.
//
// Plain data, so that a Lua error may unwind past it; inline, since every engine function a script
// calls enters a level.
class TScriptCallDepth
{
public:
    static constexpr int MaxDepth = 200;
    static constexpr std::size_t StackReserveBytes = 1024 * 1024;

    // Enters a level for a call into Lua that `state` makes or is about to run; refused (nothing
    // entered) when MaxDepth levels are in progress on this thread or its stack is low.
    explicit TScriptCallDepth(lua_State* state)
        : m_outer(t_levels.innermost), m_refused(t_levels.depth >= MaxDepth || IsStackLow())
    {
        if (m_refused)
            return;
        ++t_levels.depth;
        t_levels.innermost = state;
    }
    ~TScriptCallDepth()
    {
        if (m_refused)
            return;
        --t_levels.depth;
        t_levels.innermost = m_outer;
    }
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

    // The natives of LuaJIT's libraries that call back into Lua from C each enter a level:
    // coroutine.resume and wrap's functions, print, string.format, require, and module's options.
    // The state's libraries are open.
    static void CountNativeReentries(lua_State* state);

private:
    // The thread's levels in progress, the state of the innermost (whose script the refusal of a
    // deeper call names) and the lowest address a caller's frame may sit at for a level to be
    // entered (the stack's lowest plus the reserve), NotYetFound until the first level looks.
    static constexpr std::uintptr_t NotYetFound = UINTPTR_MAX;
    struct TThreadLevels
    {
        int depth = 0;
        lua_State* innermost = nullptr;
        std::uintptr_t stackFloor = NotYetFound;
    };
    static constinit thread_local TThreadLevels t_levels;

    static bool IsStackLow()
    {
        // The stack grows down; this frame sits at or just below the caller's.
        const auto frame = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
        return frame < t_levels.stackFloor && IsBelowStackFloor(frame);
    }
    // Finds the floor on the thread's first level.
    static bool IsBelowStackFloor(std::uintptr_t frame);

    lua_State* m_outer;
    bool m_refused;
};

} // namespace HV50
