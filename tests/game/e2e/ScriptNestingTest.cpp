// Scripts that nest calls without end through the engine's functions, LuaJIT's natives and
// effects that start effects, in the running game: each nesting ends with a script error and the
// game runs on.
#include "platform/TPlatform.h"
#include "tests/game/e2e/GameRun.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace HV50
{
namespace
{

// A shape is the body of a function that nests and returns how its nesting ended.
struct TShape
{
    const char* name;
    const char* body;
    const char* ending;
};

constexpr TShape kShapes[] = {
    {"MakeDialog reading a table whose __index calls it",
     "local t = setmetatable({}, {__index = function(t) return MakeDialog(t) end}) "
     "return select(2, pcall(MakeDialog, t))",
     "stack overflow"},
    {"print of a value whose __tostring prints it",
     "local mt = {} mt.__tostring = function(t) print(t) return '' end "
     "return select(2, pcall(tostring, setmetatable({}, mt)))",
     "C stack overflow"},
    // Thousands of natives on one coroutine's Lua stack, then a coroutine that does the same: the
    // Lua stack of each bounds it alone, not the C stack they share.
    {"string.format in coroutines nested from deep inside string.format",
     "local function deep(k) local n = 0 local mt = {} "
     "mt.__tostring = function(t) n = n + 1 "
     "  if n == 15000 then coroutine.resume(coroutine.create(deep), k + 1) end "
     "  return string.format('%s', t) end "
     "return select(2, pcall(string.format, '%s', setmetatable({}, mt))) end "
     "return deep(1)",
     "C stack overflow"},
    {"module whose option calls module",
     "local module, n = module, 0 local function option() n = n + 1 module('nested' .. n, option) end "
     "return select(2, pcall(option))",
     "C stack overflow"},
    {"a sort comparator calling MakeDialog, whose table sorts again",
     "local c c = function(a, b) "
     "  MakeDialog(setmetatable({}, {__index = function() table.sort({1, 2}, c) end})) return a < b end "
     "return select(2, pcall(table.sort, {1, 2}, c))",
     "C stack overflow"},
    // GenericCreate reads its table in protected lookups: the refusal is logged there (checked
    // below), the field reads nil, and gsub keeps the match.
    {"gsub with a table whose __index calls GenericCreate, whose table runs gsub",
     "local t t = setmetatable({}, {__index = function() "
     "  return (GenericCreate(setmetatable({}, {__index = function(_, k) "
     "    if k == 'typename' then return (('x'):gsub('x', t)) end end}))) end}) "
     "local ok, r = pcall(string.gsub, 'x', 'x', t) return ok and r == 'x' and 'the match kept' or r",
     "the match kept"},
    {"coroutine.wrap inside __index of the table MakeDialog reads",
     "local t t = setmetatable({}, {__index = function() "
     "  return (coroutine.wrap(function() return MakeDialog(t) end)()) end}) "
     "return select(2, pcall(MakeDialog, t))",
     "C stack overflow"},
    {"table.foreach calling itself",
     "local function f() table.foreach({1}, f) end return select(2, pcall(f))", "stack overflow"},
    // The reader's errors are load's results: the nesting ends at the Lua stack without an error.
    {"load with a reader that loads",
     "local function f() return load(function() return f() end) end "
     "return pcall(f) and 'ended'",
     "ended"},
};

// The menu's effect starts, from its Update, an effect whose script starts itself again.
void NestEffects(const std::filesystem::path& assets)
{
    std::ofstream(assets / "fx/nest.lua") << "_ALERT('nesting effect') CreateFx{spec = 'nest.lua'}\n"
                                             "function Update() end\n";
    const std::filesystem::path motes = assets / "fx/menumotes.lua";
    std::stringstream text;
    text << std::ifstream(motes).rdbuf();
    std::string script = text.str();
    const std::string update = "function Update(seconds)\n";
    const std::size_t at = script.find(update);
    ASSERT_NE(at, std::string::npos) << "the menu's effect has an Update";
    script.insert(at + update.size(),
                  "  if not gNested then gNested = true CreateFx{spec = 'nest.lua'} end\n");
    std::filesystem::remove(motes);
    std::ofstream(motes) << script;
}

// The log's line for the shape: how its nesting ended.
std::string Ending(const std::string& log, const char* name)
{
    const std::string mark = std::string("Lua error: nesting ") + name + ": ";
    const std::size_t at = log.find(mark);
    if (at == std::string::npos)
        return "(no line)";
    return log.substr(at + mark.size(), log.find('\n', at) - at - mark.size());
}

TEST(ScriptNesting, EveryNestingEndsWithAScriptErrorAndTheGameRunsOn)
{
    GameRun game;
    game.AlterCopy(&NestEffects);
    bool ranAfter = false;
    const int code = game.Run(
        [&](GameRun::Scenario& run)
        {
            if (!run.WaitUntil([] { return GameRun::TopModalName() == "mainmenu"; }, 120, "the main menu"))
                return;
            for (const TShape& shape : kShapes)
            {
                const std::string text = std::string("_ALERT('nesting ") + shape.name +
                                         ": ' .. tostring((function() " + shape.body + " end)()))";
                if (!run.Do([&] { GameRun::RunLua(text); }) || !run.Wait(1))
                    return;
            }
            run.Do(
                [&]
                {
                    ranAfter = GameRun::RunLua("gRanAfter = true");
                    TPlatform::Exit(0);
                });
        },
        2000);
    const std::string log = game.Log();
    EXPECT_EQ(code, 0) << log.substr(0, 20000);
    EXPECT_TRUE(ranAfter);
    for (const TShape& shape : kShapes)
        EXPECT_NE(Ending(log, shape.name).find(shape.ending), std::string::npos)
            << shape.name << ": " << Ending(log, shape.name);
    EXPECT_NE(log.find("nesting gsub with a table whose __ind...\"]:1: C stack overflow"), std::string::npos);
    EXPECT_NE(log.find("nesting effect"), std::string::npos);
    EXPECT_NE(log.find("TScript: fx/nest.lua:1: C stack overflow"), std::string::npos)
        << log.substr(0, 20000);
}

} // namespace
} // namespace HV50
