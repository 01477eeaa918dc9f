#include "core/ui/ScriptCallDepth.h"

#include "core/base/Log.h"
#include "core/base/TString.h"
#include "core/ui/LuaRawGlobals.h"

#include <algorithm>
#include <cstdint>
#include <lua.hpp>
#include <pthread.h>

namespace HV50
{

namespace
{

constexpr char OverflowText[] = "C stack overflow (more than %d nested calls into scripts)";
constexpr char StackLowText[] = "C stack overflow (nested calls into scripts fill the thread's stack)";

// The thread's stack's lowest address plus the reserve; 0 (no bound but the count) when the
// thread's stack is not known.
std::uintptr_t FindStackFloor()
{
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0)
        return 0;
    void* lowest = nullptr;
    std::size_t size = 0;
    const bool known = pthread_attr_getstack(&attributes, &lowest, &size) == 0;
    pthread_attr_destroy(&attributes);
    if (!known)
        return 0;
    return reinterpret_cast<std::uintptr_t>(lowest) + std::min(TScriptCallDepth::StackReserveBytes, size / 4);
}

// Why the level just refused was: the count or the stack.
TString RefusalText()
{
    if (TScriptCallDepth::Current() >= TScriptCallDepth::MaxDepth)
        return TString::Printf(OverflowText, TScriptCallDepth::MaxDepth);
    return StackLowText;
}

// "file:line: " of the innermost script function running on the state, or "" when none is.
TString ScriptPlace(lua_State* state)
{
    lua_Debug where{};
    for (int level = 0; state && lua_getstack(state, level, &where); ++level)
    {
        lua_getinfo(state, "Sl", &where);
        if (where.currentline > 0)
            return TString::Printf("%s:%d: ", where.short_src, where.currentline);
    }
    return TString();
}

// Calls the function in upvalue 1 with every argument, one level deeper.
int CountedCall(lua_State* state)
{
    const TScriptCallDepth depth(state);
    if (depth.IsRefused())
        TScriptCallDepth::Raise(state);
    lua_pushvalue(state, lua_upvalueindex(1));
    lua_insert(state, 1);
    lua_call(state, lua_gettop(state) - 1, LUA_MULTRET);
    return lua_gettop(state);
}

// coroutine.wrap whose function, the original wrap's made by upvalue 1, enters a level per call.
int CountedWrap(lua_State* state)
{
    lua_pushvalue(state, lua_upvalueindex(1));
    lua_insert(state, 1);
    lua_call(state, lua_gettop(state) - 1, 1);
    lua_pushcclosure(state, &CountedCall, 1);
    return 1;
}

// Every argument as a function that calls it one level deeper.
int CountedArguments(lua_State* state)
{
    const int count = lua_gettop(state);
    for (int i = 1; i <= count; ++i)
    {
        lua_pushvalue(state, i);
        lua_pushcclosure(state, &CountedCall, 1);
        lua_replace(state, i);
    }
    return count;
}

// module calls its options from C, and sets the environment of the function that called it: a
// wrapper in Lua hands it counted options, and its tail call leaves the script's function the
// caller module finds.
constexpr char CountedModuleText[] = "local module, counted = ...\n"
                                     "return function(name, ...) return module(name, counted(...)) end\n";

void CountModuleOptions(lua_State* state)
{
    const int top = lua_gettop(state);
    GetGlobalRaw(state, "module");
    if (!lua_isfunction(state, -1) ||
        luaL_loadbuffer(state, CountedModuleText, sizeof CountedModuleText - 1, "=module") != 0)
    {
        lua_settop(state, top);
        return;
    }
    lua_insert(state, -2);
    lua_pushcfunction(state, &CountedArguments);
    if (lua_pcall(state, 2, 1, 0) == 0)
        SetGlobalRaw(state, "module");
    else
        lua_pop(state, 1);
}

// Replaces library[name] by the closure of `function` over the original.
void Replace(lua_State* state, int library, const char* name, lua_CFunction function)
{
    lua_getfield(state, library, name);
    if (!lua_isfunction(state, -1))
    {
        lua_pop(state, 1);
        return;
    }
    lua_pushcclosure(state, function, 1);
    lua_setfield(state, library, name);
}

} // namespace

constinit thread_local TScriptCallDepth::TThreadLevels TScriptCallDepth::t_levels;

bool TScriptCallDepth::IsBelowStackFloor(std::uintptr_t frame)
{
    if (t_levels.stackFloor == NotYetFound)
        t_levels.stackFloor = FindStackFloor();
    return frame < t_levels.stackFloor;
}

int TScriptCallDepth::Current()
{
    return t_levels.depth;
}

void TScriptCallDepth::Raise(lua_State* state)
{
    // The innermost line of script, also when a native function (pcall) called this one.
    lua_pushstring(state, (ScriptPlace(state) + RefusalText()).c_str());
    lua_error(state);
    // lua_error does not return; the compiler is not told so.
    __builtin_unreachable();
}

int TScriptCallDepth::Refuse(lua_State* state, int nargs)
{
    const TString message = ScriptPlace(t_levels.innermost) + RefusalText();
    Log(TString("TScript: ") + message + "; the call is refused");
    lua_pop(state, nargs + 1);
    lua_pushstring(state, message.c_str());
    return LUA_ERRRUN;
}

void TScriptCallDepth::CountNativeReentries(lua_State* state)
{
    struct TNative
    {
        const char* library; // null: a global
        const char* name;
        lua_CFunction counted;
    };
    const TNative natives[] = {
        {LUA_COLIBNAME, "resume", &CountedCall}, {LUA_COLIBNAME, "wrap", &CountedWrap},
        {nullptr, "print", &CountedCall},        {LUA_STRLIBNAME, "format", &CountedCall},
        {nullptr, "require", &CountedCall},
    };
    for (const TNative& native : natives)
    {
        if (native.library)
            GetGlobalRaw(state, native.library);
        else
            lua_pushvalue(state, LUA_GLOBALSINDEX);
        if (lua_istable(state, -1))
            Replace(state, lua_gettop(state), native.name, native.counted);
        lua_pop(state, 1);
    }
    CountModuleOptions(state);
}

} // namespace HV50
