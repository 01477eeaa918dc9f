// The engine's pattern functions and table.sort against LuaJIT's own, in a script state as the
// engine makes it (OpenScriptLibraries: interpreter only). The demo's scripts call neither, so
// the work measured is what a script does with them, over the demo's own script texts: reading
// them line by line, picking out `name = value` pairs and identifiers, trimming and squeezing
// lines, and sorting the identifiers and a hiscore-like table of records. Each case runs once
// with the engine's functions (engine:1) and once with LuaJIT's put back (engine:0); the
// engine's should take at most 1/0.9 of LuaJIT's time. Run on one pinned core with the pairs
// interleaved:
//   taskset -c 3 ./ScriptLibraryBench --benchmark_enable_random_interleaving=true --benchmark_repetitions=10

#include "core/ui/ScriptSupportGlobals.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <lua.hpp>
#include <sstream>
#include <string>

namespace HV50
{
namespace
{

// Every script of the demo, as one text each.
std::string DemoScriptsAsLuaList()
{
    std::string list = "return {";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(HV50_DEMO_FOLDER "/scripts"))
    {
        if (entry.path().extension() != ".lua")
            continue;
        std::ifstream file(entry.path(), std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        list += "[==========[" + text.str() + "]==========],\n";
    }
    return list + "}";
}

constexpr char kTextWork[] = R"lua(
local texts = ...
return function()
  local pairs, words, squeezed = 0, {}, 0
  for _, text in ipairs(texts) do
    for line in text:gmatch("[^\n]*") do
      local name, value = line:match("^%s*([%w_%.]+)%s*=%s*(.-)%s*,?$")
      if name then pairs = pairs + #value end
      if line:find("Bitmap", 1, true) or string.find(line, "^%s*%-%-") then squeezed = squeezed + 1 end
      local trimmed = line:gsub("^%s+", ""):gsub("%s+$", "")
      squeezed = squeezed + select(2, trimmed:gsub("%s+", " "))
    end
    for word in text:gmatch("%f[%w_][%a_][%w_]*") do
      if #words < 2000 then words[#words + 1] = word end
    end
  end
  table.sort(words)
  return pairs + squeezed + #words
end
)lua";

constexpr char kSortRecords[] = R"lua(
return function()
  local records, x = {}, 1
  for i = 1, 1000 do
    x = (x * 1103515245 + 12345) % 2147483648
    records[i] = {name = "player" .. x % 997, score = x % 100000}
  end
  table.sort(records, function(a, b)
    if a.score ~= b.score then return a.score > b.score end
    return a.name < b.name
  end)
  local numbers = {}
  for i = 1, 10000 do
    x = (x * 1103515245 + 12345) % 2147483648
    numbers[i] = x
  end
  table.sort(numbers)
  return records[1].score + numbers[1]
end
)lua";

// A script state as the engine makes it, with LuaJIT's string and table libraries put back
// when the engine's functions are not wanted.
lua_State* NewScriptState(bool engineFunctions)
{
    lua_State* state = luaL_newstate();
    OpenScriptLibraries(state, true);
    if (!engineFunctions)
        for (lua_CFunction open : {&luaopen_string, &luaopen_table})
        {
            lua_pushcfunction(state, open);
            lua_call(state, 0, 0);
        }
    return state;
}

// Leaves the function the work chunk returns on the stack; the argument, when given, is a chunk
// whose value the work chunk gets.
bool MakeWork(lua_State* state, const char* work, const std::string& argument)
{
    if (luaL_loadstring(state, work) != 0)
        return false;
    int arguments = 0;
    if (!argument.empty())
    {
        if (luaL_loadstring(state, argument.c_str()) != 0 || lua_pcall(state, 0, 1, 0) != 0)
            return false;
        arguments = 1;
    }
    return lua_pcall(state, arguments, 1, 0) == 0;
}

void RunWork(benchmark::State& benchmarkState, const char* work, const std::string& argument)
{
    lua_State* state = NewScriptState(benchmarkState.range(0) != 0);
    if (!MakeWork(state, work, argument))
    {
        benchmarkState.SkipWithError(lua_tostring(state, -1));
        lua_close(state);
        return;
    }
    for (auto _ : benchmarkState)
    {
        lua_pushvalue(state, -1);
        if (lua_pcall(state, 0, 1, 0) != 0)
        {
            benchmarkState.SkipWithError(lua_tostring(state, -1));
            break;
        }
        benchmark::DoNotOptimize(lua_tonumber(state, -1));
        lua_pop(state, 1);
    }
    lua_close(state);
}

void BM_DemoScriptTexts(benchmark::State& state)
{
    static const std::string texts = DemoScriptsAsLuaList();
    RunWork(state, kTextWork, texts);
}
BENCHMARK(BM_DemoScriptTexts)->ArgName("engine")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SortRecords(benchmark::State& state)
{
    RunWork(state, kSortRecords, "");
}
BENCHMARK(BM_SortRecords)->ArgName("engine")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace HV50

BENCHMARK_MAIN();
