#include "core/ui/ScriptTableSort.h"

#include "tests/core/ui/LuaOracleStates.h"

#include <gtest/gtest.h>
#include <lua.hpp>
#include <string>

namespace HV50
{
namespace
{

class ScriptTableSortTest : public LuaOracleStates
{
protected:
    void SetUp() override
    {
        LuaOracleStates::SetUp();
        Install(&InstallScriptTableSort);
    }
};

// Lua source of `shuffled(n)`: 1..n in an order fixed by a seed, so both states sort the same.
constexpr char kShuffled[] = R"lua(
local function shuffled(n, seed)
  local t, x = {}, seed or 12345
  for i = 1, n do t[i] = i end
  for i = n, 2, -1 do
    x = (x * 1103515245 + 12345) % 2147483648
    local j = x % i + 1
    t[i], t[j] = t[j], t[i]
  end
  return t
end
)lua";

// Tables of every size up to a few hundred, in many orders, with `<` and with comparators: the
// sorted table is LuaJIT's.
TEST_F(ScriptTableSortTest, SortsAsLuaJitDoes)
{
    ExpectSameText(std::string(kShuffled) + R"lua(
local lines = {}
local function sorted(t, ...) table.sort(t, ...) return table.concat(t, " ") end
local sizes = {0, 1, 2, 3, 4, 5, 7, 8, 16, 17, 100, 257, 1000}
for _, n in ipairs(sizes) do
  lines[#lines + 1] = sorted(shuffled(n))
  lines[#lines + 1] = sorted(shuffled(n, n), function(a, b) return a > b end)
  local ascending, descending, words, floats = {}, {}, {}, {}
  for i = 1, n do
    ascending[i], descending[i] = i, n - i
    words[i] = string.format("w%05d", (i * 7919) % 10007)
    floats[i] = math.sin(i) * 1000
  end
  lines[#lines + 1] = sorted(ascending)
  lines[#lines + 1] = sorted(descending)
  lines[#lines + 1] = sorted(words)
  lines[#lines + 1] = sorted(floats)
  -- Ties: only the order of the keys is fixed, not which of two equal items comes first.
  local items = {}
  for i, v in ipairs(shuffled(n, 7)) do items[i] = {key = v % 5, id = v} end
  table.sort(items, function(a, b) return a.key < b.key end)
  local keys = {}
  for i, item in ipairs(items) do keys[i] = item.key end
  lines[#lines + 1] = table.concat(keys, "")
end
return table.concat(lines, "\n")
)lua");
}

// Comparison rules and errors: `<` with its metamethods, values that cannot be compared, bad
// arguments, a comparator that fails, and one that is no order at all.
TEST_F(ScriptTableSortTest, ComparesAndFailsAsLuaJitDoes)
{
    const char* const chunks[] = {
        "local mt = {__lt = function(a, b) return a.v < b.v end}\n"
        "local t = {} for i = 1, 50 do t[i] = setmetatable({v = (i * 37) % 50}, mt) end\n"
        "table.sort(t) local v = {} for i = 1, 50 do v[i] = t[i].v end return table.concat(v, ' ')",
        "local t = {3, 'x', 1} return outcome(pcall(table.sort, t))",
        "local t = {3, {}, 1, 2} return outcome(pcall(table.sort, t))",
        "local t = {1, 2} t[4] = 0 return outcome(pcall(table.sort, t)) .. #t",
        "return outcome(pcall(table.sort))",
        "return outcome(pcall(table.sort, 'abc'))",
        "return outcome(pcall(table.sort, {2, 1}, 5))",
        "local t = {2, 1} return outcome(pcall(table.sort, t, nil)) .. t[1]",
        "return outcome(pcall(table.sort, {3, 2, 1}, function() error('in the order') end))",
        "return outcome(pcall(table.sort, {3, 2, 1, 5, 4, 6, 7}, function() return true end))",
        "local t = {} for i = 1, 100 do t[i] = i % 3 end\n"
        "return outcome(pcall(table.sort, t, function() return true end))",
        "local t = {3, 2, 1} table.sort(t, function() return true end) return outcome(unpack(t))",
        "local t = {2, 1} local s = table.sort(t) return outcome(s, t[1], t[2])",
        "local t = setmetatable({}, {__index = function() return 0 end, __newindex = function() error('not "
        "raw') "
        "end})\nrawset(t, 1, 2) rawset(t, 2, 1) table.sort(t) return outcome(rawget(t, 1), rawget(t, 2))",
        "local t = {5, 4, 3, 2, 1}\n"
        "return outcome((pcall(table.sort, t, function(a, b) t[5] = nil return a < b end)))",
        "local s = 'x' return s:find('x') and outcome(pcall(table.sort, {'b', 'a', 1}))",
    };
    for (const char* chunk : chunks)
    {
        SCOPED_TRACE(chunk);
        ExpectSameText(chunk);
    }
    // Raised on a script's line, the error names it.
    ExpectSameText("local t = {1, 'x'}\ntable.sort(t)");
}

// McIlroy's adversary for quicksort: a comparator that settles the values only as the sort asks
// about them, so that every pivot is a poor one. It drives any plain quicksort to n² comparisons,
// LuaJIT's included; the engine's sort stays within a few n log n.
TEST_F(ScriptTableSortTest, AdversaryCannotMakeTheSortQuadratic)
{
    const char* const adversary = R"lua(
local n = ...
local gas, solid, candidate, comparisons = n + 1, 0, 0, 0
local value, t = {}, {}
for i = 1, n do value[i], t[i] = gas, i end
local function freeze(x) solid = solid + 1 value[x] = solid end
table.sort(t, function(x, y)
  comparisons = comparisons + 1
  if value[x] == gas and value[y] == gas then
    if x == candidate then freeze(x) else freeze(y) end
  end
  if value[x] == gas then candidate = x elseif value[y] == gas then candidate = y end
  return value[x] < value[y]
end)
for i = 2, n do assert(value[t[i - 1]] <= value[t[i]], "not sorted") end
return comparisons
)lua";
    constexpr int n = 4000;
    ASSERT_EQ(luaL_loadstring(m_engine, adversary), 0);
    lua_pushinteger(m_engine, n);
    ASSERT_EQ(lua_pcall(m_engine, 1, 1, 0), 0) << lua_tostring(m_engine, -1);
    const double nLogN = n * 12.0; // log2(4000) is about 12
    EXPECT_LT(lua_tonumber(m_engine, -1), 5 * nLogN);
}

// Sorting without a comparator runs no bytecode, so only the sort's own looks reach the hook the
// script limits arm for an overdue call: after many comparisons, or after a few of long strings,
// which are compared byte by byte.
TEST_F(ScriptTableSortTest, LongSortGivesWayToTheArmedHook)
{
    const char* const tables[] = {
        "return shuffled(200000)",
        "local t, common = {}, string.rep('a', 100000)\n"
        "for i, n in ipairs(shuffled(40)) do t[i] = common .. n end\n"
        "return t",
    };
    for (const char* table : tables)
    {
        SCOPED_TRACE(table);
        ASSERT_EQ(luaL_dostring(m_engine, (std::string(kShuffled) + table).c_str()), 0);
        const int sorted = lua_gettop(m_engine);
        lua_getglobal(m_engine, "table");
        lua_getfield(m_engine, -1, "sort");
        lua_pushvalue(m_engine, sorted);
        lua_sethook(
            m_engine, [](lua_State* state, lua_Debug*) { luaL_error(state, "stopped by the hook"); },
            LUA_MASKCOUNT, 1);
        EXPECT_NE(lua_pcall(m_engine, 1, 0, 0), 0);
        lua_sethook(m_engine, nullptr, 0, 0);
        EXPECT_STREQ(lua_tostring(m_engine, -1), "stopped by the hook");
        lua_settop(m_engine, sorted - 1);
    }
}

} // namespace
} // namespace HV50
