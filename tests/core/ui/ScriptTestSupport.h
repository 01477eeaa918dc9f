#pragma once

#include "core/assets/TAssetManager.h"
#include "core/files/FileGate.h"
#include "core/files/FileIndexBuilder.h"
#include "core/ui/TScript.h"
#include "tests/core/files/FileLayerTest.h"

#include <fstream>
#include <lua.hpp>
#include <memory>
#include <string>

namespace HV50
{

// A file layer over a temporary asset folder with a fresh asset manager and log, and a script.
// As in the game, the file gate keeps names inside the program folder (the temporary folder).
class ScriptTest : public FileLayerTest
{
protected:
    void SetUp() override
    {
        FileLayerTest::SetUp();
        ArmFileGateForGame(GetFolderRoots());
        m_manager = std::make_unique<TAssetManager>();
    }
    void TearDown() override
    {
        m_manager.reset();
        DisarmFileGate();
        FileLayerTest::TearDown();
    }

    // Writes files into the asset folder, then indexes the folder.
    void Assets(std::initializer_list<std::pair<const char*, std::string>> files)
    {
        for (const auto& [name, bytes] : files)
            Asset(name, bytes);
        BuildFileIndex();
    }

    void ClearLog() const { std::ofstream(m_folder / "log/logfile.txt", std::ios::trunc); }
    bool Logged(const std::string& text) const { return LogText().find(text) != std::string::npos; }

    // The value of a Lua expression as text, evaluated in the script's state.
    static std::string Eval(TScript& script, const std::string& expression)
    {
        if (!script.DoLuaString(("return tostring(" + expression + ")").c_str(), -1, 1))
            return "<error>";
        return script.PopString().c_str();
    }

    // LuaJIT bytecode of a source text, with or without debug information.
    static std::string Compile(const std::string& source, bool strip)
    {
        lua_State* state = luaL_newstate();
        luaL_openlibs(state);
        std::string bytes;
        if (luaL_loadstring(state, source.c_str()) == 0)
        {
            lua_getglobal(state, "string");
            lua_getfield(state, -1, "dump");
            lua_pushvalue(state, -3);
            lua_pushboolean(state, strip);
            if (lua_pcall(state, 2, 1, 0) == 0)
            {
                size_t size = 0;
                const char* data = lua_tolstring(state, -1, &size);
                bytes.assign(data, size);
            }
        }
        lua_close(state);
        return bytes;
    }

    std::unique_ptr<TAssetManager> m_manager;
};

// The same with one script open for the whole test.
class OneScriptTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        m_script = std::make_unique<TScript>();
    }
    void TearDown() override
    {
        m_script.reset();
        ScriptTest::TearDown();
    }

    std::string Eval(const std::string& expression) { return ScriptTest::Eval(*m_script, expression); }

    std::unique_ptr<TScript> m_script;
};

} // namespace HV50
