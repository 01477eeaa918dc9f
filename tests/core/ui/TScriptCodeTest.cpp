/*
 * Covers how script files become TScriptCode assets: compiling, caching by name, reporting
 * failures, running the result and keeping to the memory cap. The fixture supplies small Lua
 * files, LoadScriptCode compiles them, and the asset manager's cache is asked for the same
 * objects. Limits and the asset finder are set beyond a single object, so the tests that change
 * them put them back before they end.
 */
#include "core/ui/TScriptCode.h"

#include "core/assets/AssetKinds.h"
#include "core/ui/TScriptLimits.h"
#include "tests/core/ui/ScriptTestSupport.h"

#include <gtest/gtest.h>
#include <string>

namespace HV50
{
namespace
{

class TScriptCodeTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        Assets({{"scripts/add.lua", "local a, b = ...\nreturn (a or 1) + (b or 2)\n"},
                {"scripts/fails.lua", "\n\nerror('deep down')\n"},
                {"scripts/top.lua", "MakeNothing{ name = 'x' }\n"},
                {"scripts/syntax.lua", "return +"}});
    }
};

TEST_F(TScriptCodeTest, CompilesOnceAndCachesByName)
{
    const std::shared_ptr<TScriptCode> code = LoadScriptCode("scripts/add.lua");
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->GetLoadState(), TAsset::Loaded);
    EXPECT_STREQ(code->GetClassName(), "TScriptCode");
    EXPECT_TRUE(code->IsKindOf(TScriptCode::ClassId()));
    EXPECT_TRUE(code->IsKindOf(TAsset::ClassId()));
    // The same pointer, not merely equal code: the second load is served from the cache.
    EXPECT_EQ(LoadScriptCode("scripts/add.lua"), code);
    EXPECT_EQ(m_manager->FindAsset("scripts/add.lua"), code);
    EXPECT_EQ(LoadScriptCode(""), nullptr);
}

TEST_F(TScriptCodeTest, OptionsAreCutFromTheFileName)
{
    // Compiled from scripts/add.lua and registered under that name, without the part from the
    // question mark on.
    const std::shared_ptr<TScriptCode> code = LoadScriptCode("scripts/add.lua?fast");
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(m_manager->FindAsset("scripts/add.lua"), code);
    // The cache is asked under the whole name, which nothing is registered under.
    EXPECT_NE(LoadScriptCode("scripts/add.lua?fast"), code);
}

TEST_F(TScriptCodeTest, AFileThatDoesNotCompileGivesTheReason)
{
    TString reason;
    EXPECT_EQ(LoadScriptCode("scripts/syntax.lua", &reason), nullptr);
    EXPECT_EQ(reason, "scripts/syntax.lua:1: unexpected symbol near '+'");
    EXPECT_EQ(LoadScriptCode("scripts/missing.lua", &reason), nullptr);
    EXPECT_EQ(reason, "cannot open scripts/missing.lua: not found");
    // A failed compile leaves nothing in the cache.
    EXPECT_EQ(m_manager->FindAsset("scripts/syntax.lua"), nullptr);
}

TEST_F(TScriptCodeTest, TheCompiledCodeRunsAndItsErrorsNameTheirLine)
{
    const std::shared_ptr<TScriptCode> code = LoadScriptCode("scripts/add.lua");
    ASSERT_NE(code, nullptr);
    const std::string& bytes = code->GetCode();
    // LuaJIT bytecode starts with these three bytes, so GetCode holds the compiled form and not
    // the source text.
    EXPECT_EQ(bytes.substr(0, 3), "\x1bLJ");

    TScript script;
    lua_State* state = script.GetState();
    ASSERT_EQ(luaL_loadbuffer(state, bytes.data(), bytes.size(), "add"), 0);
    // The only argument: a is 40, b is nil and falls back to 2, which gives 42.
    lua_pushnumber(state, 40);
    ASSERT_EQ(script.RunFunction(1, 1), 0);
    EXPECT_EQ(script.PopNumber(), 42.0);

    // Run as a script: errors raised on its first and third lines name those lines.
    for (const auto& [file, line] : {std::pair{"scripts/fails.lua", "scripts/fails.lua:3: deep down\n"},
                                     std::pair{"scripts/top.lua", "scripts/top.lua:1: attempt to call"}})
    {
        SCOPED_TRACE(file);
        // Emptied for each file, so that a match below comes from this run.
        ClearLog();
        const std::shared_ptr<TScriptCode> fails = LoadScriptCode(file);
        ASSERT_NE(fails, nullptr);
        EXPECT_FALSE(script.RunScriptCode(*fails, file));
        EXPECT_TRUE(Logged(std::string("Lua error: ") + line)) << LogText();
    }
}

TEST_F(TScriptCodeTest, TheAssetManagerMakesScriptCodeOfLuaFiles)
{
    TScriptCode::RegisterAssetKind();
    // Asked for without an extension; the result is the very object that the full file name yields
    // below.
    const std::shared_ptr<TAsset> asset = m_manager->LoadAsset("scripts/add", false, true);
    ASSERT_NE(asset, nullptr);
    EXPECT_TRUE(asset->IsKindOf(TScriptCode::ClassId()));
    EXPECT_EQ(LoadScriptCode("scripts/add.lua"), asset);
    // Clears the finder for scripts, so that the registration does not outlast the test.
    SetAssetFinder(TAssetKind::Script, nullptr);
}

// Compiling a script file is work done for a script: it is held to the script memory cap.
TEST_F(TScriptCodeTest, CompilingIsHeldToTheScriptMemoryCap)
{
    // A string literal of 3 MiB (3 << 20 characters), which cannot fit under the 1 MiB cap set
    // next.
    Assets({{"scripts/big.lua", "return '" + std::string(std::size_t{3} << 20, 'a') + "'"}});
    TScriptLimits::SetLimits(std::size_t{1} << 20, TScriptLimits::DefaultTimeLimitMs);
    TString reason;
    const std::shared_ptr<TScriptCode> capped = LoadScriptCode("scripts/big.lua", &reason);
    // Restored before the checks, since the last one loads the file again under the default cap.
    // That load succeeding also shows that the earlier failure was not remembered.
    TScriptLimits::SetLimits(TScriptLimits::DefaultMemoryLimit, TScriptLimits::DefaultTimeLimitMs);
    EXPECT_EQ(capped, nullptr);
    EXPECT_EQ(reason, "not enough memory");
    EXPECT_NE(LoadScriptCode("scripts/big.lua"), nullptr) << "the same file under the usual cap";
}

} // namespace
} // namespace HV50
