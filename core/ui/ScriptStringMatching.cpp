#include "core/ui/ScriptStringMatching.h"

#include "core/ui/LuaBinding.h"
#include "core/ui/LuaRawGlobals.h"
#include "core/ui/TPatternMatch.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <lua.hpp>

namespace HV50
{

namespace
{

// An optional whole-number argument as LuaJIT reads one: truncated, and any number outside
// 32 bits as the most negative one.
std::int32_t OptionalInt32(lua_State* state, int argument, std::int32_t absent)
{
    const lua_Number number = luaL_optnumber(state, argument, absent);
    if (!(number > -2147483649.0 && number < 2147483648.0))
        return INT32_MIN;
    return static_cast<std::int32_t>(number);
}

// gsub's count as LuaJIT reads it: truncated to 64 bits (any number outside them as the most
// negative one), then its low 32 bits, so that 2^32 + 1 counts as 1.
std::int32_t OptionalCount(lua_State* state, int argument, std::int32_t absent)
{
    const lua_Number number = luaL_optnumber(state, argument, absent);
    const std::int64_t whole = number >= -9223372036854775808.0 && number < 9223372036854775808.0
                                   ? static_cast<std::int64_t>(number)
                                   : INT64_MIN;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(whole));
}

// Where a search from the argument `init` (1 the first byte, negative from the end) starts.
std::size_t SearchStart(lua_State* state, int argument, std::size_t length)
{
    const std::int64_t init = OptionalInt32(state, argument, 1);
    const std::int64_t start = init < 0 ? init + static_cast<std::int64_t>(length) : init - 1;
    if (start < 0)
        return 0;
    return static_cast<std::size_t>(start) > length ? length : static_cast<std::size_t>(start);
}

bool HasPatternCharacters(const char* pattern, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i)
        if (pattern[i] != '\0' && std::strchr("^$*+?.([%-", pattern[i]))
            return true;
    return false;
}

// Skips a leading `^`; returns whether there was one.
bool TakeAnchor(const char*& pattern)
{
    if (*pattern != '^')
        return false;
    ++pattern;
    return true;
}

// The first place of the needle in [at, end), or null. A memchr for its first byte, then a
// comparison: quick for the searches scripts make, but n times m on a needle of repeats, so the
// bytes scanned and those each comparison may take count as steps.
const char* FindPlain(const char* at, const char* end, const char* needle, std::size_t length,
                      TLongCallStop& stop)
{
    if (length == 0)
        return at;
    if (length > static_cast<std::size_t>(end - at))
        return nullptr;
    const char* last = end - length;
    while (at <= last)
    {
        const char* candidate =
            static_cast<const char*>(std::memchr(at, needle[0], static_cast<std::size_t>(last - at) + 1));
        if (!candidate)
        {
            stop.Step(last + 1 - at);
            return nullptr;
        }
        stop.Step(candidate - at + static_cast<std::ptrdiff_t>(length));
        at = candidate;
        if (std::memcmp(at + 1, needle + 1, length - 1) == 0)
            return at;
        ++at;
    }
    return nullptr;
}

// string.find (find) and string.match.
int FindOrMatch(lua_State* state, bool find)
{
    std::size_t length = 0;
    std::size_t patternLength = 0;
    const char* subject = luaL_checklstring(state, 1, &length);
    const char* pattern = luaL_checklstring(state, 2, &patternLength);
    const std::size_t start = SearchStart(state, 3, length);
    if (find && (lua_toboolean(state, 4) || !HasPatternCharacters(pattern, patternLength)))
    {
        TLongCallStop stop(state);
        const char* found = FindPlain(subject + start, subject + length, pattern, patternLength, stop);
        if (!found)
        {
            lua_pushnil(state);
            return 1;
        }
        const std::ptrdiff_t at = found - subject;
        lua_pushinteger(state, at + 1);
        lua_pushinteger(state, at + static_cast<std::ptrdiff_t>(patternLength));
        return 2;
    }
    TPatternMatch match(state, subject, length);
    const bool anchored = TakeAnchor(pattern);
    const char* at = subject + start;
    do
    {
        if (!anchored)
            at = match.FirstPossibleStart(at, pattern);
        if (const char* end = match.MatchAt(at, pattern))
        {
            if (!find)
                return match.PushCaptures(at, end);
            lua_pushinteger(state, at - subject + 1);
            lua_pushinteger(state, end - subject);
            return match.PushCaptures(nullptr, nullptr) + 2;
        }
    } while (at++ < match.SubjectEnd() && !anchored);
    lua_pushnil(state);
    return 1;
}

int StringFind(lua_State* state)
{
    return FindOrMatch(state, true);
}

int StringMatch(lua_State* state)
{
    return FindOrMatch(state, false);
}

// The iterator of gmatch; its upvalues are the subject, the pattern and where the next search
// starts. A `^` is an ordinary character here.
int NextGmatchResult(lua_State* state)
{
    std::size_t length = 0;
    const char* subject = lua_tolstring(state, lua_upvalueindex(1), &length);
    const char* pattern = lua_tostring(state, lua_upvalueindex(2));
    TPatternMatch match(state, subject, length);
    for (const char* at = subject + lua_tointeger(state, lua_upvalueindex(3)); at <= match.SubjectEnd(); ++at)
    {
        at = match.FirstPossibleStart(at, pattern);
        if (const char* end = match.MatchAt(at, pattern))
        {
            // After an empty match the next search starts a character further on.
            lua_pushinteger(state, end - subject + (end == at ? 1 : 0));
            lua_replace(state, lua_upvalueindex(3));
            return match.PushCaptures(at, end);
        }
    }
    return 0;
}

int StringGmatch(lua_State* state)
{
    luaL_checkstring(state, 1);
    luaL_checkstring(state, 2);
    lua_settop(state, 2);
    lua_pushinteger(state, 0);
    lua_pushcclosure(state, &LuaBinding::Counted<&NextGmatchResult>, 3);
    return 1;
}

// Adds the replacement string (argument 3) for the match [start, end): `%0` is the match, `%1` to
// `%9` its captures, `%` before any other character that character.
void AddReplacementText(TPatternMatch& match, luaL_Buffer* buffer, const char* start, const char* end)
{
    lua_State* state = buffer->L;
    std::size_t length = 0;
    const char* text = lua_tolstring(state, 3, &length);
    TLongCallStop(state).Step(static_cast<std::ptrdiff_t>(length));
    for (std::size_t i = 0; i < length; ++i)
    {
        if (text[i] != '%')
        {
            luaL_addchar(buffer, text[i]);
            continue;
        }
        // A `%` at the very end escapes the string's terminating NUL, which is added.
        const char escaped = text[++i];
        if (escaped < '0' || escaped > '9')
            luaL_addchar(buffer, escaped);
        else if (escaped == '0')
            luaL_addlstring(buffer, start, static_cast<std::size_t>(end - start));
        else
        {
            match.PushCapture(escaped - '1', start, end);
            luaL_addvalue(buffer);
        }
    }
}

// Adds what replaces the match [start, end): the replacement text, the value the function
// returns for the captures, or the table's value for the first capture. nil or false keeps the
// match.
void AddReplacement(TPatternMatch& match, luaL_Buffer* buffer, const char* start, const char* end, int kind)
{
    lua_State* state = buffer->L;
    switch (kind)
    {
    case LUA_TFUNCTION:
    {
        lua_pushvalue(state, 3);
        const int count = match.PushCaptures(start, end);
        lua_call(state, count, 1);
        break;
    }
    case LUA_TTABLE:
        match.PushCapture(0, start, end);
        lua_gettable(state, 3);
        break;
    default:
        AddReplacementText(match, buffer, start, end);
        return;
    }
    if (!lua_toboolean(state, -1))
    {
        lua_pop(state, 1);
        lua_pushlstring(state, start, static_cast<std::size_t>(end - start));
    }
    else if (!lua_isstring(state, -1))
        luaL_error(state, "invalid replacement value (a %s)", luaL_typename(state, -1));
    luaL_addvalue(buffer);
}

int StringGsub(lua_State* state)
{
    std::size_t length = 0;
    const char* subject = luaL_checklstring(state, 1, &length);
    const char* pattern = luaL_checkstring(state, 2);
    const int kind = lua_type(state, 3);
    const std::int32_t maxReplacements =
        OptionalCount(state, 4, static_cast<std::int32_t>(std::min<std::size_t>(length + 1, INT32_MAX)));
    luaL_argcheck(state,
                  kind == LUA_TNUMBER || kind == LUA_TSTRING || kind == LUA_TFUNCTION || kind == LUA_TTABLE,
                  3, "string/function/table expected");
    const bool anchored = TakeAnchor(pattern);
    TPatternMatch match(state, subject, length);
    luaL_Buffer buffer;
    luaL_buffinit(state, &buffer);
    const char* at = subject;
    std::int32_t replaced = 0;
    while (replaced < maxReplacements)
    {
        if (!anchored)
        {
            const char* start = match.FirstPossibleStart(at, pattern);
            luaL_addlstring(&buffer, at, static_cast<std::size_t>(start - at));
            at = start;
        }
        const char* end = match.MatchAt(at, pattern);
        if (end)
        {
            ++replaced;
            AddReplacement(match, &buffer, at, end, kind);
        }
        if (end && end > at)
            at = end;
        else if (at < match.SubjectEnd())
            luaL_addchar(&buffer, *at++);
        else
            break;
        if (anchored)
            break;
    }
    luaL_addlstring(&buffer, at, static_cast<std::size_t>(match.SubjectEnd() - at));
    luaL_pushresult(&buffer);
    lua_pushinteger(state, replaced);
    return 2;
}

} // namespace

void InstallScriptStringMatching(lua_State* state)
{
    GetGlobalRaw(state, LUA_STRLIBNAME);
    if (lua_istable(state, -1))
    {
        const luaL_Reg functions[] = {{"find", &LuaBinding::Counted<&StringFind>},
                                      {"match", &LuaBinding::Counted<&StringMatch>},
                                      {"gmatch", &LuaBinding::Counted<&StringGmatch>},
                                      {"gsub", &LuaBinding::Counted<&StringGsub>}};
        for (const luaL_Reg& function : functions)
        {
            lua_pushstring(state, function.name);
            lua_pushcfunction(state, function.func);
            lua_rawset(state, -3);
        }
    }
    lua_pop(state, 1);
}

} // namespace HV50
