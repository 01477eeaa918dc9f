/*
 * Lets Lua scripts call C++ operations through globals without holding a pointer to the object
 * behind them. Bind files the operation in a shared map under a fresh number and stores a closure
 * carrying that number; CallBound looks the number up on each call. Release removes the map entry,
 * after which the closure finds nothing and just logs.
 */
#include "game/adventure/CLuaGlobalHandle.h"

#include "core/base/Log.h"
#include "core/ui/LuaBinding.h"
#include "core/ui/LuaRawGlobals.h"
#include "core/ui/TScript.h"
#include "core/ui/TWindowManager.h"
#include "core/ui/TWindowScript.h"

#include <lua.hpp>
#include <unordered_map>

namespace HV50
{
namespace
{

struct TBoundOperation
{
    std::string name;
    std::function<void()> operation;
};

std::unordered_map<std::uint64_t, TBoundOperation>& Bound()
{
    static std::unordered_map<std::uint64_t, TBoundOperation> bound;
    return bound;
}

// Starts at 1 because an m_id of 0 means that the handle is unbound. Numbers are not reused, so an
// old closure cannot reach a later binding.
std::uint64_t g_nextId = 1;

lua_State* WindowSystemState()
{
    TWindowManager* windows = TWindowManager::Instance();
    TWindowScript* script = windows ? windows->GetWindowScript() : nullptr;
    return script && script->GetState() ? TScript::MainStateOf(script->GetState()) : nullptr;
}

int CallBound(lua_State* state)
{
    const auto id = static_cast<std::uint64_t>(lua_tonumber(state, lua_upvalueindex(1)));
    const auto found = Bound().find(id);
    if (found == Bound().end())
    {
        Log(TString::Printf("%s: the object it was bound to is gone; nothing done",
                            lua_tostring(state, lua_upvalueindex(2))));
        return 0;
    }
    // A copy: the operation may bind or release handles, which changes the map.
    const std::function<void()> operation = found->second.operation;
    operation();
    return 0;
}

} // namespace

CLuaGlobalHandle::~CLuaGlobalHandle()
{
    Release();
}

void CLuaGlobalHandle::Bind(const char* name, std::function<void()> operation)
{
    // Runs before the state check, so the earlier binding ends even when the new one cannot be
    // stored.
    Release();
    lua_State* state = WindowSystemState();
    if (!state)
    {
        Log(TString::Printf("CLuaGlobalHandle::Bind: no window script; %s stays unbound", name));
        return;
    }
    m_id = g_nextId++;
    Bound()[m_id] = TBoundOperation{name, std::move(operation)};
    // The push order fixes the upvalue indices that CallBound reads: 1 is the number, 2 the name
    // for its log line.
    lua_pushnumber(state, static_cast<lua_Number>(m_id));
    lua_pushstring(state, name);
    lua_pushcclosure(state, &LuaBinding::Counted<&CallBound>, 2);
    SetGlobalRaw(state, name);
}

void CLuaGlobalHandle::Release()
{
    if (m_id != 0)
    {
        Bound().erase(m_id);
        m_id = 0;
    }
}

void CLuaGlobalHandle::Clear(const char* name)
{
    if (lua_State* state = WindowSystemState())
    {
        // Just the global changes; the operation stays in the map until its handle releases it.
        lua_pushnil(state);
        SetGlobalRaw(state, name);
    }
}

} // namespace HV50
