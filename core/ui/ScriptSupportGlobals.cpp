#include "core/ui/ScriptSupportGlobals.h"

#include "core/base/Log.h"
#include "core/base/TString.h"
#include "core/ui/LuaBinding.h"
#include "core/ui/LuaFileLoader.h"
#include "core/ui/LuaRawGlobals.h"
#include "core/ui/ScriptCallDepth.h"
#include "core/ui/ScriptStringMatching.h"
#include "core/ui/ScriptTableSort.h"
#include "core/ui/TScriptLimits.h"

#include <lua.hpp>

namespace HV50
{

namespace
{

void OpenLibrary(lua_State* state, lua_CFunction open, const char* name)
{
    lua_pushcfunction(state, open);
    lua_pushstring(state, name);
    lua_call(state, 1, 0);
}

int DebugOut(lua_State* /*state*/)
{
    return 0;
}

// toparams(t) returns t[1] ... t[#t].
int ToParams(lua_State* state)
{
    luaL_checktype(state, 1, LUA_TTABLE);
    const int count = static_cast<int>(lua_objlen(state, 1));
    luaL_checkstack(state, count, "too many elements to return");
    for (int i = 1; i <= count; ++i)
        lua_rawgeti(state, 1, i);
    return count;
}

constexpr char DumpTableText[] = R"(
function _Internal_DumpEntry(key, value, indent)
  local text = string.rep(" ", indent) .. tostring(key) .. " -> "
  if type(value) == "table" then
    return text .. "{\n" .. _Internal_DumpTable(value, indent + 2) .. string.rep(" ", indent) .. "}\n"
  end
  return text .. tostring(value) .. "\n"
end

function _Internal_DumpTable(t, indent)
  indent = indent or 0
  if indent > 10 then
    return string.rep(" ", indent) .. "...\n"
  end
  local accumulated = ""
  table.foreach(t, function(key, value) accumulated = accumulated .. _Internal_DumpEntry(key, value, indent) end)
  return accumulated
end

function Dumptable(t)
  DebugOut("Dump Table: \n" .. _Internal_DumpTable(t, 2))
  _accumulated_table_data = ""
end
DumpTable = Dumptable
)";

// Each closure keeps its own arguments, nils included, so closures made one after another
// before any of them runs do not share them.
constexpr char GetClosureText[] = "function GetClosure(f, ...)\n"
                                  "  local args, count = {...}, select('#', ...)\n"
                                  "  return function() return f(unpack(args, 1, count)) end\n"
                                  "end\n";

// A text that fails is skipped: the state works without it.
void RunSupportText(lua_State* state, const char* text, size_t length, const char* chunkName)
{
    if (luaL_loadbuffer(state, text, length, chunkName) != 0 || lua_pcall(state, 0, 0, 0) != 0)
        lua_pop(state, 1);
}

// jit.on changes nothing; the first call of a state says so in the log.
int IgnoreJitOn(lua_State* state)
{
    if (lua_toboolean(state, lua_upvalueindex(1)))
        return 0;
    lua_pushboolean(state, 1);
    lua_replace(state, lua_upvalueindex(1));
    luaL_where(state, 1);
    Log(TString::Printf("%sjit.on: scripts run with the JIT compiler off; the call changes nothing",
                        lua_tostring(state, -1)));
    return 0;
}

// The jit library as scripts see it: what the compiler is, its status, and the switches that keep
// it off. Code the compiler made would never meet the hook of the script limits, so jit.on does
// nothing, and the library's modules that reach into the VM (jit.opt, jit.util, jit.profile, whose
// callbacks run with hooks blocked) are not offered.
void OpenJitDescription(lua_State* state)
{
    OpenLibrary(state, &luaopen_jit, LUA_JITLIBNAME);
    GetGlobalRaw(state, LUA_JITLIBNAME);
    lua_createtable(state, 0, 8);
    for (const char* name : {"version", "version_num", "os", "arch", "status", "off", "flush"})
    {
        lua_getfield(state, -2, name);
        lua_setfield(state, -2, name);
    }
    lua_pushboolean(state, 0);
    lua_pushcclosure(state, &LuaBinding::Counted<&IgnoreJitOn>, 1);
    lua_setfield(state, -2, "on");
    lua_pushvalue(state, -1);
    SetGlobalRaw(state, LUA_JITLIBNAME);
    lua_getfield(state, LUA_REGISTRYINDEX, "_LOADED");
    if (lua_istable(state, -1))
    {
        lua_pushvalue(state, -2);
        lua_setfield(state, -2, LUA_JITLIBNAME);
        lua_pushnil(state);
        lua_setfield(state, -2, "jit.opt");
    }
    lua_getfield(state, LUA_REGISTRYINDEX, "_PRELOAD");
    if (lua_istable(state, -1))
    {
        for (const char* name : {"jit.util", "jit.profile"})
        {
            lua_pushnil(state);
            lua_setfield(state, -2, name);
        }
    }
    lua_pop(state, 4);
}

int IsStopping(lua_State* state)
{
    const TScriptLimits* limits = TScriptLimits::Of(state);
    lua_pushboolean(state, limits != nullptr && limits->IsStopping());
    return 1;
}

// xpcall whose handler does not run for a call the script limits stopped: Lua runs the handler of
// an error raised by the limits' hook with hooks blocked, where a handler that loops would never
// be stopped. Written in Lua, so that a coroutine may still wait inside xpcall.
constexpr char GuardedXpcallText[] = R"(
local xpcall, type, stopping = ...
return function(f, handler, ...)
  if type(handler) ~= "function" then
    return xpcall(f, handler, ...)
  end
  return xpcall(f, function(message)
    if stopping() then
      return message
    end
    return handler(message)
  end, ...)
end
)";

void GuardXpcall(lua_State* state)
{
    if (luaL_loadbuffer(state, GuardedXpcallText, sizeof GuardedXpcallText - 1, "=xpcall") != 0)
    {
        lua_pop(state, 1);
        return;
    }
    GetGlobalRaw(state, "xpcall");
    GetGlobalRaw(state, "type");
    lua_pushcfunction(state, &IsStopping);
    if (lua_pcall(state, 3, 1, 0) == 0 && lua_isfunction(state, -1))
        SetGlobalRaw(state, "xpcall");
    else
        lua_pop(state, 1);
}

} // namespace

void OpenScriptLibraries(lua_State* state, bool noJit)
{
    OpenLibrary(state, &luaopen_base, "");
    // newproxy makes a userdata whose metatable the script owns, and Lua runs a __gc found there
    // with hooks blocked, out of the script limits' reach.
    lua_pushnil(state);
    SetGlobalRaw(state, "newproxy");
    GuardXpcall(state);
    OpenLibrary(state, &luaopen_package, LUA_LOADLIBNAME);
    OpenLibrary(state, &luaopen_table, LUA_TABLIBNAME);
    OpenLibrary(state, &luaopen_string, LUA_STRLIBNAME);
    // LuaJIT's pattern functions and sort loop in C, out of the stop's reach.
    InstallScriptStringMatching(state);
    InstallScriptTableSort(state);
    TScriptCallDepth::CountNativeReentries(state);
    if (!noJit)
        OpenJitDescription(state);
    // Compiled code never calls the instruction-count hook that stops a runaway script.
    DisableJit(state);
    InstallFileLoaders(state);
}

void DisableJit(lua_State* state)
{
    luaJIT_setmode(state, 0, LUAJIT_MODE_ENGINE | LUAJIT_MODE_OFF);
}

int LuaAlert(lua_State* state)
{
    const char* message = "nil";
    if (lua_gettop(state) > 0)
        message = lua_isstring(state, -1) ? lua_tostring(state, -1) : luaL_typename(state, -1);
    Log(TString("Lua error: ") + message);
    return 0;
}

void DefineSupportGlobals(lua_State* state)
{
    lua_pushcfunction(state, &LuaBinding::Counted<&LuaAlert>);
    SetGlobalRaw(state, "_ALERT");
    lua_pushcfunction(state, &LuaBinding::Counted<&DebugOut>);
    SetGlobalRaw(state, "DebugOut");
    lua_pushcfunction(state, &LuaBinding::Counted<&ToParams>);
    SetGlobalRaw(state, "toparams");
    RunSupportText(state, DumpTableText, sizeof DumpTableText - 1, "DumpTable");
    RunSupportText(state, GetClosureText, sizeof GetClosureText - 1, "GetClosure");
}

} // namespace HV50
