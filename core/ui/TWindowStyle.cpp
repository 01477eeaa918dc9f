/*
 * Reads typed settings for a window from its Lua description, falling back on the default style
 * and that style's parents. The getters share one lookup, Find, which leaves the value on the Lua
 * stack only when it succeeds, so a getter has something to clean up only then. Numbers, texts and
 * colours of the wrong kind are logged and replaced by the caller's default. Tables and functions
 * are returned as wrapper objects, or null when there is none.
 */
#include "core/ui/TWindowStyle.h"

#include "core/base/Log.h"
#include "core/ui/LuaProtectedLookup.h"
#include "core/ui/LuaRawGlobals.h"
#include "core/ui/ScriptKeepLimits.h"
#include "core/ui/TLuaFunction.h"
#include "core/ui/TLuaTable.h"
#include "core/ui/TScript.h"

#include <lua.hpp>

namespace HV50
{
namespace
{

// A style chain longer than this is taken for a loop of "parent" fields.
constexpr int MaxStyleDepth = 64;

} // namespace

// Searches the description, then gCurrentDefaultStyle, then the "parent" of each style in turn. If
// only the default style's parent has "font", it is found at depth 2. The description's own
// "parent" field is not followed.
bool TWindowStyle::Find(lua_State* state, const TString& key) const
{
    m_description->Push(state);
    for (int depth = 0; depth <= MaxStyleDepth; ++depth)
    {
        lua_pushstring(state, key.c_str());
        // Only the description can fail to be a table here, since the walk ends at the first style
        // that is not one; the key is then looked up among the globals.
        GetFieldProtected(state, lua_istable(state, -2) ? -2 : LUA_GLOBALSINDEX);
        // Only nil counts as absent, so an explicit false in a description overrides a true in a
        // style.
        if (!lua_isnil(state, -1))
        {
            // Removes the table below the value, leaving the value as the one addition to the
            // stack.
            lua_remove(state, -2);
            return true;
        }
        lua_pop(state, 1);
        if (depth == 0)
            GetGlobalRaw(state, "gCurrentDefaultStyle");
        else
        {
            // Styles are script tables: their metatables apply, watched as script code is.
            lua_pushstring(state, "parent");
            GetFieldProtected(state, -2);
        }
        // Drops the level just searched, so each round starts with exactly one value, the next
        // table to search.
        lua_remove(state, -2);
        if (!lua_istable(state, -1))
        {
            lua_pop(state, 1);
            return false;
        }
    }
    // The last style reached is still on the stack when the depth runs out.
    lua_pop(state, 1);
    Log(TString::Printf(
        "TWindowStyle: the style chain is longer than %d looking up %s; is a parent its own ancestor?",
        MaxStyleDepth, key.c_str()));
    return false;
}

void TWindowStyle::ReportWrongKind(lua_State* state, const TString& key, const char* wanted) const
{
    // Reads the kind from the top of the stack and leaves the value there; the caller pops it.
    Log(TString::Printf("TWindowStyle: %s is a %s, not %s", key.c_str(), luaL_typename(state, -1), wanted));
}

double TWindowStyle::GetNumber(const TString& key, double defaultValue) const
{
    lua_State* state = m_description->GetState();
    if (!Find(state, key))
        return defaultValue;
    double number = defaultValue;
    // lua_isnumber also accepts numeric text, so "12" reads as 12.
    if (lua_isnumber(state, -1))
        number = lua_tonumber(state, -1);
    else
        ReportWrongKind(state, key, "a number");
    lua_pop(state, 1);
    return number;
}

int TWindowStyle::GetPlacement(const TString& key, int defaultValue) const
{
    // The range is checked before the cast because converting a double that does not fit an int is
    // undefined. The cast cuts toward zero: 10.7 gives 10 and -10.7 gives -10.
    const double number = GetNumber(key, defaultValue);
    // Written so that NaN fails it too.
    if (number >= -MaxPlacement && number <= MaxPlacement)
        return static_cast<int>(number);
    Log(TString::Printf("TWindowStyle: %s is %g, outside the window positions and sizes (at most %d either way)",
                        key.c_str(), number, MaxPlacement));
    return defaultValue;
}

TString TWindowStyle::GetString(const TString& key, const TString& defaultValue) const
{
    lua_State* state = m_description->GetState();
    if (!Find(state, key))
        return defaultValue;
    TString text = defaultValue;
    // Numbers pass as text too, so 12 reads as "12".
    if (!lua_isstring(state, -1))
        ReportWrongKind(state, key, "text");
    else if (const std::size_t length = lua_objlen(state, -1); length > ScriptKeepLimits::TextBytes)
        Log(TString::Printf("TWindowStyle: %s is a text of %zu bytes; the engine keeps at most %zu",
                            key.c_str(), length, ScriptKeepLimits::TextBytes));
    else
        text = TString(lua_tostring(state, -1));
    // Popped only after the text is made: the pointer from lua_tostring holds only while the value
    // is on the stack.
    lua_pop(state, 1);
    return text;
}

TColor TWindowStyle::GetColor(const TString& key, const TColor& defaultValue) const
{
    lua_State* state = m_description->GetState();
    if (!Find(state, key))
        return defaultValue;
    TColor colour = defaultValue;
    if (lua_istable(state, -1))
    {
        float channels[4] = {};
        for (int i = 0; i < 4; ++i)
        {
            // Lua counts from 1. A missing channel reads as 0, not as the default's: {1, 0.5}
            // gives 1, 0.5, 0, 0.
            lua_rawgeti(state, -1, i + 1);
            channels[i] = static_cast<float>(lua_tonumber(state, -1));
            lua_pop(state, 1);
        }
        colour = {channels[0], channels[1], channels[2], channels[3]};
    }
    else
        ReportWrongKind(state, key, "a colour table");
    lua_pop(state, 1);
    return colour;
}

bool TWindowStyle::GetBool(const TString& key, bool defaultValue) const
{
    lua_State* state = m_description->GetState();
    // Remembered so that the stack returns to this height however much PopBool removes.
    const int top = lua_gettop(state);
    if (!Find(state, key))
        return defaultValue;
    const bool flag = TScript::PopBool(state);
    lua_settop(state, top);
    return flag;
}

std::unique_ptr<TLuaTable> TWindowStyle::GetTable(const TString& key) const
{
    lua_State* state = m_description->GetState();
    if (!Find(state, key))
        return nullptr;
    // A missing key and a wrong kind both give null, but only the wrong kind is logged.
    if (!lua_istable(state, -1))
    {
        ReportWrongKind(state, key, "a table");
        lua_pop(state, 1);
        return nullptr;
    }
    // No pop follows: the table is left on top for the wrapper's constructor.
    return std::make_unique<TLuaTable>(state);
}

std::unique_ptr<TLuaFunction> TWindowStyle::GetFunction(const TString& key) const
{
    lua_State* state = m_description->GetState();
    if (!Find(state, key))
        return nullptr;
    // As in GetTable, the value found stays on top for the constructor.
    return std::make_unique<TLuaFunction>(state);
}

} // namespace HV50
