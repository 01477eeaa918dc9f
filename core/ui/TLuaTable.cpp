/*
 * Reads fields of an anchored Lua table for engine code. The lookups push the key and pass through
 * one shared routine, which leaves either a non-nil value or nothing on the stack. Each getter
 * then converts that value and pops it, so the stack stays balanced on each path.
 */
#include "core/ui/TLuaTable.h"

#include "core/base/Log.h"
#include "core/ui/LuaProtectedLookup.h"
#include "core/ui/TScript.h"

#include <lua.hpp>

namespace HV50
{
namespace
{

// The text of a string or number on top of the stack, empty text for anything else. Pops it.
TString PopText(lua_State* state)
{
    // The text is copied before the pop, because Lua's pointer is only good while the value is on
    // the stack.
    TString text;
    if (lua_type(state, -1) == LUA_TSTRING || lua_type(state, -1) == LUA_TNUMBER)
        text = TString(lua_tostring(state, -1));
    lua_pop(state, 1);
    return text;
}

double PopNumber(lua_State* state)
{
    const double number = lua_tonumber(state, -1);
    lua_pop(state, 1);
    return number;
}

} // namespace

TLuaTable* TLuaTable::AddToPendingDeletes(std::unique_ptr<TLuaTable> table)
{
    TScript* script = TScript::FromState(table->GetState());
    if (!script)
    {
        Log("TLuaTable::AddToPendingDeletes: the state has no script; the table is released now");
        return nullptr;
    }
    // The plain pointer is taken before the move, which empties the unique pointer. The table
    // passed in must not be null.
    TLuaTable* kept = table.get();
    script->AddPendingDelete(std::move(table));
    return kept;
}

// The stack goes from key to key, table, then table, key, then table, value, and ends as the value
// alone. When the anchored value is not a table, both it and the key are popped.
bool TLuaTable::LookUpKeyOnTop() const
{
    lua_State* state = GetState();
    Push(state);
    if (!lua_istable(state, -1))
    {
        lua_pop(state, 2);
        return false;
    }
    lua_insert(state, -2);
    GetFieldProtected(state, -2);
    lua_remove(state, -2);
    if (!lua_isnil(state, -1))
        return true;
    lua_pop(state, 1);
    return false;
}

bool TLuaTable::PushField(const TString& key) const
{
    lua_pushstring(GetState(), key.c_str());
    return LookUpKeyOnTop();
}

bool TLuaTable::PushElement(int index) const
{
    lua_pushinteger(GetState(), index);
    return LookUpKeyOnTop();
}

TString TLuaTable::GetString(const TString& key, const TString& defaultValue) const
{
    return PushField(key) ? PopText(GetState()) : defaultValue;
}

TString TLuaTable::GetStringAt(int index, const TString& defaultValue) const
{
    return PushElement(index) ? PopText(GetState()) : defaultValue;
}

double TLuaTable::GetNumber(const TString& key, double defaultValue) const
{
    return PushField(key) ? PopNumber(GetState()) : defaultValue;
}

double TLuaTable::GetNumberAt(int index, double defaultValue) const
{
    return PushElement(index) ? PopNumber(GetState()) : defaultValue;
}

std::unique_ptr<TLuaTable> TLuaTable::GetTableAt(int index) const
{
    lua_State* state = GetState();
    if (!PushElement(index))
        return nullptr;
    if (!lua_istable(state, -1))
    {
        lua_pop(state, 1);
        return nullptr;
    }
    // The new wrapper's constructor pops the element, so no pop is needed here.
    return std::make_unique<TLuaTable>(state);
}

TColor TLuaTable::GetColorAt(int index, const TColor& defaultValue) const
{
    lua_State* state = GetState();
    if (!PushElement(index))
        return defaultValue;
    float channels[4] = {defaultValue.r, defaultValue.g, defaultValue.b, defaultValue.a};
    if (lua_istable(state, -1))
    {
        for (int i = 0; i < 4; ++i)
        {
            // The channels are read raw, without metatables, unlike the element itself. With a
            // default of 1, 1, 1, 1, the table {0.5, nil, 0.2} gives 0.5, 1, 0.2, 1; a channel
            // that does not convert to a number becomes 0.
            lua_rawgeti(state, -1, i + 1);
            if (!lua_isnil(state, -1))
                channels[i] = static_cast<float>(lua_tonumber(state, -1));
            lua_pop(state, 1);
        }
    }
    lua_pop(state, 1);
    return {channels[0], channels[1], channels[2], channels[3]};
}

} // namespace HV50
