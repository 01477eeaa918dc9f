#include "core/ui/ScriptCallDepth.h"

#include "core/base/Log.h"
#include "core/base/TString.h"
#include "core/ui/LuaRawGlobals.h"

#include <lua.hpp>

namespace HV50
{

namespace
{

thread_local int t_depth = 0;
// The state of the innermost level, whose script the refusal of a deeper call names.
thread_local lua_State* t_innermost = nullptr;

constexpr char OverflowText[] = "C stack overflow (more than %d nested calls into scripts)";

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

TScriptCallDepth::TScriptCallDepth(lua_State* state) : m_outer(t_innermost), m_refused(t_depth >= MaxDepth)
{
    if (m_refused)
        return;
    ++t_depth;
    t_innermost = state;
}

TScriptCallDepth::~TScriptCallDepth()
{
    if (m_refused)
        return;
    --t_depth;
    t_innermost = m_outer;
}

int TScriptCallDepth::Current()
{
    return t_depth;
}

void TScriptCallDepth::Raise(lua_State* state)
{
    // The innermost line of script, also when a native function (pcall) called this one.
    lua_pushstring(state, (ScriptPlace(state) + TString::Printf(OverflowText, MaxDepth)).c_str());
    lua_error(state);
    // lua_error does not return; the compiler is not told so.
    __builtin_unreachable();
}

int TScriptCallDepth::Refuse(lua_State* state, int nargs)
{
    const TString message = ScriptPlace(t_innermost) + TString::Printf(OverflowText, MaxDepth);
    Log(TString("TScript: ") + message + "; the call is refused");
    lua_pop(state, nargs + 1);
    lua_pushstring(state, message.c_str());
    return LUA_ERRRUN;
}

void TScriptCallDepth::CountCoroutineResumes(lua_State* state)
{
    GetGlobalRaw(state, LUA_COLIBNAME);
    if (lua_istable(state, -1))
    {
        const int library = lua_gettop(state);
        Replace(state, library, "resume", &CountedCall);
        Replace(state, library, "wrap", &CountedWrap);
    }
    lua_pop(state, 1);
}

} // namespace HV50
