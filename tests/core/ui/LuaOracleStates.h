#pragma once

#include <gtest/gtest.h>
#include <lua.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace HV50
{

// Two bare Lua states with the standard libraries: LuaJIT's own, the oracle, and one where the
// engine's replacements are installed. A chunk runs in both, and the text it returns must read
// the same. Each state has `outcome(...)`, which describes values (types and values, strings
// quoted) on one line.
class LuaOracleStates : public ::testing::Test
{
protected:
    using TInstall = void (*)(lua_State*);

    void SetUp() override
    {
        m_builtIn = NewState();
        m_engine = NewState();
    }
    void TearDown() override
    {
        lua_close(m_builtIn);
        lua_close(m_engine);
    }

    void Install(TInstall install) { install(m_engine); }

    // Runs the chunk, which returns a text, in both states and expects the same text, line by line.
    void ExpectSameText(const std::string& chunk)
    {
        const std::vector<std::string> expected = Lines(Text(m_builtIn, chunk));
        const std::vector<std::string> actual = Lines(Text(m_engine, chunk));
        EXPECT_EQ(actual.size(), expected.size()) << chunk;
        for (std::size_t i = 0; i < expected.size() && i < actual.size(); ++i)
            EXPECT_EQ(actual[i], expected[i]) << "line " << i + 1 << " of the text of " << chunk;
    }

    // The same for the outcome of a call: `call` is an expression list for pcall, such as
    // "string.find, 'abc', 'b'".
    void ExpectSameOutcome(const std::string& call) { ExpectSameText("return outcome(pcall(" + call + "))"); }

    // The text a chunk returns, or its error.
    static std::string Text(lua_State* state, const std::string& chunk)
    {
        if (luaL_loadstring(state, chunk.c_str()) != 0 || lua_pcall(state, 0, 1, 0) != 0)
        {
            const char* message = lua_tostring(state, -1);
            std::string error = std::string("error: ") + (message ? message : luaL_typename(state, -1));
            lua_pop(state, 1);
            return error;
        }
        std::size_t length = 0;
        const char* text = lua_tolstring(state, -1, &length);
        std::string result = text ? std::string(text, length) : "(no text)";
        lua_pop(state, 1);
        return result;
    }

    lua_State* m_builtIn = nullptr;
    lua_State* m_engine = nullptr;

private:
    static lua_State* NewState()
    {
        lua_State* state = luaL_newstate();
        luaL_openlibs(state);
        luaL_dostring(
            state, "local format, select, tostring, type = string.format, select, tostring, type\n"
                   "function outcome(...)\n"
                   "  local parts = {}\n"
                   "  for i = 1, select('#', ...) do\n"
                   "    local v = select(i, ...)\n"
                   "    parts[i] = type(v) == 'string' and format('%q', v) or type(v) .. ' ' .. tostring(v)\n"
                   "  end\n"
                   "  return table.concat(parts, ', ')\n"
                   "end\n");
        return state;
    }

    static std::vector<std::string> Lines(const std::string& text)
    {
        std::vector<std::string> lines;
        std::istringstream stream(text);
        for (std::string line; std::getline(stream, line);)
            lines.push_back(line);
        return lines;
    }
};

} // namespace HV50
