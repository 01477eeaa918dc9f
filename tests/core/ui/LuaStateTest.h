#pragma once

#include "tests/core/render/LogCapture.h"

#include <gtest/gtest.h>
#include <lua.hpp>
#include <string>

namespace HV50
{

// A bare Lua state with the standard libraries and a captured log, for code that needs no script.
class LuaStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_state = luaL_newstate();
        luaL_openlibs(m_state);
    }
    void TearDown() override { lua_close(m_state); }

    // Runs a chunk that must compile and run.
    void Run(const std::string& chunk)
    {
        ASSERT_EQ(luaL_dostring(m_state, chunk.c_str()), 0) << lua_tostring(m_state, -1);
    }
    // Pushes the value of an expression.
    void PushValue(const std::string& expression) { Run("return " + expression); }
    // The value of an expression through tostring.
    std::string Eval(const std::string& expression)
    {
        if (luaL_dostring(m_state, ("return tostring(" + expression + ")").c_str()) != 0)
            return std::string("<error> ") + lua_tostring(m_state, -1);
        std::string text = lua_tostring(m_state, -1);
        lua_pop(m_state, 1);
        return text;
    }
    void Collect() { lua_gc(m_state, LUA_GCCOLLECT, 0); }

    lua_State* m_state = nullptr;
    LogCapture m_log;
};

} // namespace HV50
