#include "core/ui/ScriptStringMatching.h"

#include "core/ui/TLongCallStop.h"
#include "core/ui/TScript.h"
#include "tests/core/ui/LuaOracleStates.h"
#include "tests/core/ui/ScriptTestSupport.h"
#include "tests/core/ui/SteppingScriptClock.h"

#include <gtest/gtest.h>
#include <lua.hpp>
#include <string>

namespace HV50
{
namespace
{

class ScriptStringMatchingTest : public LuaOracleStates
{
protected:
    void SetUp() override
    {
        LuaOracleStates::SetUp();
        Install(&InstallScriptStringMatching);
    }
};

// Every pattern against every subject through find (from the start, the middle, the end), match,
// gmatch, and gsub with a string, a function and a table: each result and each error is LuaJIT's.
TEST_F(ScriptStringMatchingTest, PatternsGiveLuaJitsResultsOnEverySubject)
{
    ExpectSameText(R"lua(
local subjects = {"", "a", "aaa", "abc", "abcabc", "hello world", "  trim me  ", "key = value; other=2",
  "f(a(b)c)d", "(((", ")(", "x[1][2]", "a\0b\0", "\195\132 utf8 \195\164", "THE (quick) fox!",
  "123abc456", "a.b-c+d%", "\t\n \r\v\f", "^caret$", "aXbXXc", "0x1F, 0Xab"}
local patterns = {"", "a", "a*", "a+", "a-", "a?", ".", ".-", ".*", ".*b", "a.-b", "^a", "^", "$", "a$",
  "^$", "^a*$", "%a+", "%A+", "%d+", "%D", "%s*", "%S+", "%w+", "%W", "%p+", "%c", "%x+", "%X", "%u+",
  "%l+", "%g+", "%G", "%z", "%Z+", "[abc]+", "[^abc]+", "[a-c]+", "[%a%d]+", "[]]", "[^]]+", "[a-]+",
  "[-a]+", "[%]]", "[%w_]+", "[\128-\255]+", "[a-%%]", "(a)", "(a*)", "()", "()a()", "(a)(b)",
  "((a)(b))", "(a)%1", "(%a)%1", "(%a+)%s*=%s*(%w+)", "%b()", "%b))", "%bxy", "%f[%w]%w+", "%f[%W]",
  "%f[%a]", "%f[%z]", "%f[^%z]", "%.", "%%", "x*$", "(.-)%s*$", "^(%s*)(.-)(%s*)$", "(h)(e)(l)(l)(o)",
  "a\0b", "\0", "[\0]", "%x*(%x)", "^%(", "X-", "X+c", "(X*)c", "$a", "a^", "%^", "[%^]", "[^%^]+"}
local lines = {}
local function add(...) lines[#lines + 1] = outcome(...) end
local function joined(...)
  local parts = {}
  for i = 1, select("#", ...) do parts[i] = tostring((select(i, ...))) end
  return "[" .. table.concat(parts, "/") .. "]"
end
for _, s in ipairs(subjects) do
  for _, p in ipairs(patterns) do
    add(s, p)
    add(pcall(string.find, s, p))
    add(pcall(string.find, s, p, 3))
    add(pcall(string.find, s, p, -2))
    add(pcall(string.match, s, p))
    add(pcall(string.match, s, p, 2))
    add(pcall(function()
      local all = {}
      for a, b in string.gmatch(s, p) do all[#all + 1] = tostring(a) .. "/" .. tostring(b) end
      return table.concat(all, "|")
    end))
    add(pcall(string.gsub, s, p, "<%0>"))
    add(pcall(string.gsub, s, p, "%1-%%"))
    add(pcall(string.gsub, s, p, joined))
    add(pcall(string.gsub, s, p, {a = "A", ab = false, [""] = 7, b = "%1"}, 3))
  end
end
return table.concat(lines, "\n")
)lua");
}

// The arguments and the errors, from a script line (with its position) and through pcall.
TEST_F(ScriptStringMatchingTest, ArgumentsAndErrorsAreLuaJits)
{
    const char* const calls[] = {
        // Where a search starts: from the end, clamped, converted as LuaJIT converts.
        "string.find, 'abcabc', 'b', 0",
        "string.find, 'abcabc', 'b', 4",
        "string.find, 'abcabc', 'b', -3",
        "string.find, 'abcabc', 'b', -100",
        "string.find, 'abcabc', 'c', 1e10",
        "string.find, 'abc', 'b', 2^31",
        "string.find, 'abc', 'b', -2^31",
        "string.find, 'abc', 'b', 2.7",
        "string.find, 'abc', 'b', -1.5",
        "string.find, 'abc', 'b', '2'",
        "string.find, 'abc', 'b', 'x'",
        "string.find, 'abc', '', 10",
        "string.find, '', ''",
        "string.match, 'abc', '()', 10",
        "string.match, 'abc', '.', 0/0",
        // Plain searches: asked for, or a pattern without special characters.
        "string.find, 'a.b(c', '.b(', 1, true",
        "string.find, 'a.b(c', 'b(c', 1, 1",
        "string.find, 'a+b', '+', 1, nil",
        "string.find, 'a\\0b', 'a\\0c.'",
        "string.find, 'a\\0b', 'a\\0b'",
        "string.find, 12345, 34",
        "string.match, 12345, '%d(%d)'",
        "string.gsub, 12345, 3, 9",
        // Missing and wrong arguments.
        "string.find",
        "string.find, 'a'",
        "string.find, {}, 'a'",
        "string.match, 'a', nil",
        "string.gmatch, 'a'",
        "string.gsub, 'abc', 'b'",
        "string.gsub, 'abc', 'b', true",
        "string.gsub, 'abc', 'b', true, 'x'",
        "string.gsub, 'abc', 'b', 'x', 'y'",
        // Replacements and their count.
        "string.gsub, 'abc', '%w', '%0%0', 2",
        "string.gsub, 'abc', '%w', '%0%0', 2.9",
        "string.gsub, 'abc', '%w', '%0', 0",
        "string.gsub, 'abc', '%w', '%0', -1",
        // A count past 32 bits keeps its low 32 bits.
        "string.gsub, 'aaa', 'a', 'b', 2^32 + 1",
        "string.gsub, 'aaa', 'a', 'b', 2^32 + 2",
        "string.gsub, 'aaa', 'a', 'b', 2^33 + 1",
        "string.gsub, 'aaa', 'a', 'b', 2^31",
        "string.gsub, 'aaa', 'a', 'b', -2^32 + 1",
        "string.gsub, 'aaa', 'a', 'b', 2^52 + 2^32 + 1.5",
        "string.gsub, 'aaa', 'a', 'b', 2^63",
        "string.gsub, 'aaa', 'a', 'b', -2^63",
        "string.gsub, 'aaa', 'a', 'b', 1e300",
        "string.gsub, 'aaa', 'a', 'b', 0/0",
        "string.gsub, 'aaa', 'a', 'b', '4294967298'",
        "string.gsub, 'abc', 'b', 'x%'",
        "string.gsub, 'abc', 'b', '%x%.%'",
        "string.gsub, 'abc', 'b', '%1'",
        "string.gsub, 'abc', 'b', '%2'",
        "string.gsub, 'abc', '(b)', '%2'",
        "string.gsub, 'abc', '()', '%1'",
        "string.gsub, 'abc', 'b', 5",
        "string.gsub, 'abc', '^b', 'x'",
        "string.gsub, 'abc', '^a', 'x'",
        "string.gsub, 'aaa', '^a*', 'x'",
        "string.gsub, 'abc', '', '-'",
        "string.gsub, 'abc', 'b*', '-'",
        "string.gsub, 'abc', 'b', function() return {} end",
        "string.gsub, 'abc', 'b', {b = true}",
        "string.gsub, 'abc', 'b', {b = 1.5}",
        "string.gsub, 'abc', '%w', function(c) return c == 'b' end",
        "string.gsub, 'abc', '(a)(b)', function(...) return select('#', ...) end",
        "string.gsub, 'abc', '()b', {[2] = 'two'}",
        "string.gsub, 'abc', 'b', setmetatable({}, "
        "{__index = function(_, k) return k:upper() end})",
        "string.gsub, 'abc', 'b', function() error('in the replacement') end",
        // Malformed patterns and captures.
        "string.find, 'abc', '%'",
        "string.find, 'abc', '[a'",
        "string.find, 'abc', '[]'",
        "string.find, 'abc', '[%'",
        "string.find, 'abc', '[^'",
        "string.find, 'abc', '%b'",
        "string.find, 'abc', '%ba'",
        "string.find, 'abc', '%f'",
        "string.find, 'abc', '%fa'",
        "string.find, 'abc', '%f[a'",
        "string.match, 'abc', '(a'",
        "string.match, 'abc', 'a)'",
        "string.match, 'abc', '(()'",
        "string.find, 'abc', '%1'",
        "string.find, 'abc', '(%1)'",
        "string.find, 'abc', '%0'",
        "string.find, 'aaa', '()%1'",
        "string.find, 'aaa', '((a)%2)'",
        "string.find, 'a', string.rep('(', 32)",
        "string.find, 'a', string.rep('(', 33)",
        "string.match, 'a', string.rep('()', 32)",
        "string.match, 'a', string.rep('()', 33)",
        "string.gsub, 'abc', '(a', '%1'",
        "string.gsub, 'abc', '(a', 'x'",
        // How deep a pattern may nest its choices.
        "string.find, string.rep('a', 200), string.rep('a?', 199)",
        "string.find, string.rep('a', 200), string.rep('a?', 200)",
        "string.find, string.rep('a', 200), string.rep('a*', 199)",
        "string.find, string.rep('a', 200), string.rep('a*', 200)",
        "string.find, string.rep('a', 200), string.rep('(a)', 31)",
    };
    for (const char* call : calls)
    {
        SCOPED_TRACE(call);
        ExpectSameOutcome(call);
    }
    // Raised on a script's line, the error names it.
    ExpectSameText("local s = 'abc'\nreturn s:find('%')");
    ExpectSameText("return ('x'):gsub('x', {x = {}})");
    ExpectSameText("return string.gmatch('abc', '[')()");
}

// The iterator of gmatch: a `^` is an ordinary character, an empty match moves one on, and the
// iterator can be called again after its end.
TEST_F(ScriptStringMatchingTest, GmatchIteratesAsLuaJits)
{
    ExpectSameText(R"lua(
local lines = {}
for _, case in ipairs{{"^a^a", "^a"}, {"abc", "%a*"}, {"abc", ""}, {"a,b,,c", "([^,]*)"},
                      {"k1=v1, k2=v2", "(%w+)=(%w+)"}, {"aXbXXc", "X*"}, {"abc", "()"}} do
  local step = string.gmatch(case[1], case[2])
  for _ = 1, 8 do lines[#lines + 1] = outcome(step()) end
end
return table.concat(lines, "\n")
)lua");
}

// String methods reach the engine's functions: they are the same values as the library's.
TEST_F(ScriptStringMatchingTest, StringMethodsAreTheEnginesFunctions)
{
    for (const char* name : {"find", "match", "gmatch", "gsub"})
    {
        SCOPED_TRACE(name);
        const std::string chunk = std::string("return tostring(('').") + name + " == string." + name + ")";
        EXPECT_EQ(Text(m_engine, chunk), "true");
        EXPECT_NE(Text(m_engine, std::string("return tostring(string.") + name + ")"),
                  Text(m_builtIn, std::string("return tostring(string.") + name + ")"));
    }
}

// A matching function that loops in C gives way to the armed hook of the script limits, as
// script code does at its next instruction: no bytecode runs in these calls, so only the
// functions' own looks reach the hook. Each counts its real work, so that a call with few places
// to try and much to compare at each gives way too.
TEST_F(ScriptStringMatchingTest, LongMatchingGivesWayToTheArmedHook)
{
    const std::string as(20000, 'a');
    const struct
    {
        const char* what;
        const char* function;
        std::string subject;
        std::string pattern;
        const char* replacement;
    } calls[] = {
        {"lazy repetition", "find", as, "(.-)b", nullptr},
        {"lazy repetition", "match", as, ".-b", nullptr},
        {"balance", "gsub", std::string(20000, '('), "%b()", "x"},
        {"greedy repetition", "gsub", as, "a*b", "x"},
        {"plain search for a needle of repeats", "find", as, std::string(5000, 'a') + "b", nullptr},
        {"long literal at one place", "match", as + as, "^" + as + "b", nullptr},
        {"back references at one place", "match", std::string(1001000, 'a'),
         "^(" + std::string(1000, 'a') + ")" +
             []
             {
                 std::string references;
                 for (int i = 0; i < 1000; ++i)
                     references += "%1";
                 return references;
             }(),
         nullptr},
        {"scan for a first place against a long set", "find", std::string(3000, 'a'),
         "[" + std::string(100000, 'b') + "]", nullptr},
        {"frontier of a long set", "find", std::string(3000, 'a'), "%f[" + std::string(100000, 'b') + "]",
         nullptr},
        {"long replacement text", "gsub", std::string(2000, 'a'), "a", as.c_str()},
    };
    for (const auto& call : calls)
    {
        SCOPED_TRACE(call.what);
        lua_getglobal(m_engine, "string");
        lua_getfield(m_engine, -1, call.function);
        lua_remove(m_engine, -2);
        lua_pushlstring(m_engine, call.subject.data(), call.subject.size());
        lua_pushlstring(m_engine, call.pattern.data(), call.pattern.size());
        if (call.replacement)
            lua_pushstring(m_engine, call.replacement);
        lua_sethook(
            m_engine, [](lua_State* state, lua_Debug*) { luaL_error(state, "stopped by the hook"); },
            LUA_MASKCOUNT, 1);
        EXPECT_NE(lua_pcall(m_engine, call.replacement ? 3 : 2, 0, 0), 0);
        lua_sethook(m_engine, nullptr, 0, 0);
        EXPECT_STREQ(lua_tostring(m_engine, -1), "stopped by the hook");
        lua_pop(m_engine, 1);
    }
}

// The library functions share one count of their work: calls made one after another from C,
// each shorter than the steps between two looks, give way all the same.
TEST_F(ScriptStringMatchingTest, ShortCallsFromCShareTheLooksAtTheHook)
{
    const std::string subject(TLongCallStop::StepsBetweenLooks / 2 + 100, 'a');
    lua_sethook(
        m_engine, [](lua_State* state, lua_Debug*) { luaL_error(state, "stopped by the hook"); },
        LUA_MASKCOUNT, 1);
    int stopped = 0;
    for (int call = 0; call < 2; ++call)
    {
        lua_getglobal(m_engine, "string");
        lua_getfield(m_engine, -1, "find");
        lua_remove(m_engine, -2);
        lua_pushlstring(m_engine, subject.data(), subject.size());
        lua_pushliteral(m_engine, "b");
        if (lua_pcall(m_engine, 2, 0, 0) != 0)
        {
            EXPECT_STREQ(lua_tostring(m_engine, -1), "stopped by the hook");
            lua_pop(m_engine, 1);
            ++stopped;
        }
    }
    lua_sethook(m_engine, nullptr, 0, 0);
    EXPECT_EQ(stopped, 1);
}

class ScriptPatternStopTest : public ScriptTest
{
};

// A script whose pattern backtracks for hours is stopped by the script limits like a script loop:
// one log line with its file and line, and the state runs on.
TEST_F(ScriptPatternStopTest, BacktrackingPatternIsStoppedWithItsFileAndLine)
{
    const SteppingScriptClock clock;
    const char* const sources[] = {
        "local s = string.rep('a', 1000000)\nlocal found = s:find('.-b')\n",
        "local s = string.rep('(', 300000)\nlocal r = string.gsub(s, '%b()', '')\n",
        "local s = string.rep('a', 1000000)\nfor w in s:gmatch('a-b') do end\n",
        "local s = string.rep('ab', 500000)\nlocal r = s:match('(.-)(.-)(.-)c')\n",
    };
    for (const char* source : sources)
    {
        SCOPED_TRACE(source);
        TScript script;
        Assets({{"scripts/levels/pattern.lua", source}});
        ClearLog();
        EXPECT_FALSE(script.RunScriptFile("scripts/levels/pattern.lua"));
        EXPECT_TRUE(
            Logged("TScript: the script at scripts/levels/pattern.lua:2 ran for more than 10 s without "
                   "waiting; stopped"))
            << LogText();
        EXPECT_EQ(Eval(script, "('abc'):gsub('b', 'x')"), "axc");
    }
}

} // namespace
} // namespace HV50
