#include "core/state/TGameState.h"

#include "core/base/ScriptMemoryAccount.h"
#include "core/sound/TSoundManager.h"
#include "core/state/TDllGameState.h"
#include "core/state/TGameStateHandler.h"
#include "core/ui/ScriptKeepLimits.h"
#include "core/ui/TScript.h"
#include "core/ui/TWindowScript.h"
#include "tests/core/state/RecordingGameStateHost.h"
#include "tests/core/ui/ScopedScriptBudget.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace HV50
{
namespace
{

// Takes the keys it is told to and records every key it was offered; its filter appends a mark.
class RecordingHandler : public TGameStateHandler
{
public:
    RecordingHandler(std::vector<std::string>& offered, std::string takes, std::string mark)
        : m_offered(offered), m_takes(std::move(takes)), m_mark(std::move(mark))
    {
    }

    bool OnSetState(const char* key, const char* value) override
    {
        m_offered.push_back(m_mark + ":" + key + "=" + value);
        return m_takes == key;
    }

    const char* FilterState(const char* /*key*/, const char* value) override
    {
        m_filtered = std::string(value) + m_mark;
        return m_filtered.c_str();
    }

private:
    std::vector<std::string>& m_offered;
    std::string m_takes;
    std::string m_mark;
    std::string m_filtered;
};

class GameStateTest : public testing::Test
{
protected:
    // Outlives the store, whose handlers record their deletion into it.
    std::vector<std::string> m_events;
    ScopedGameStateHost m_host;
};

// Answers its questions as told, counts them, and records its shutdown and deletion.
class QuestionHandler : public TGameStateHandler
{
public:
    QuestionHandler(std::vector<std::string>& events, std::string name, bool answer, bool takesMute = false)
        : m_events(events), m_name(std::move(name)), m_answer(answer), m_takesMute(takesMute)
    {
    }
    ~QuestionHandler() override { m_events.push_back(m_name + ":deleted"); }

    bool OnSetState(const char* key, const char* /*value*/) override
    {
        return m_takesMute && std::string(key) == "mute";
    }
    bool QueryRestartMode() override { return Ask("restart"); }
    bool QueryJumpToMenu() override { return Ask("jump"); }
    bool QueryMuteGame() override { return Ask("mute"); }
    void Shutdown() override
    {
        m_events.push_back(m_name + ":shutdown");
        TGameStateHandler::Shutdown();
    }

private:
    bool Ask(const std::string& question)
    {
        m_events.push_back(m_name + ":" + question);
        return m_answer;
    }

    std::vector<std::string>& m_events;
    std::string m_name;
    bool m_answer;
    bool m_takesMute;
};

TEST_F(GameStateTest, CountingKeys)
{
    struct Case
    {
        const char* before; // null: never set
        const char* key;
        const char* storedKey;
        const char* stored;
    };
    const Case cases[] = {
        {nullptr, "++count", "count", "1"},
        {"41", "++count", "count", "42"},
        {"abc", "++count", "count", "1"},
        {nullptr, "+x", "+x", "5"},
    };
    for (const Case& test : cases)
    {
        TGameState* state = TGameState::Instance();
        if (test.before)
            state->SetState(test.storedKey, test.before);
        state->SetState(test.key, "5");
        EXPECT_STREQ(state->GetState(test.storedKey).c_str(), test.stored)
            << test.key << " after " << test.before;
        TGameState::DestroyInstance();
        TGameState::AllowNewInstance();
    }
}

TEST_F(GameStateTest, HandlersInOrderUntilOneTakesTheValue)
{
    std::vector<std::string> offered;
    TGameState::AddHandler(new RecordingHandler(offered, "level", "A"));
    TGameState::AddHandler(new RecordingHandler(offered, "", "B"));
    TGameState* state = TGameState::Instance();

    state->SetState("level", "3");
    state->SetState("score", "10");

    EXPECT_EQ(offered, (std::vector<std::string>{"A:level=3", "A:score=10", "B:score=10"}));
    // A taken value is stored all the same; reading passes every filter in order.
    EXPECT_STREQ(state->GetState("level").c_str(), "3AB");
    EXPECT_STREQ(state->GetState("never").c_str(), "AB");
}

TEST_F(GameStateTest, PluginWithoutObjectGivesNeutralAnswers)
{
    TDllGameState plugin;
    EXPECT_FALSE(plugin.LoadPlugin("missing.kvmod"));
    // Without an object every question has its neutral answer.
    EXPECT_FALSE(plugin.OnSetState("k", "v"));
    EXPECT_STREQ(plugin.FilterState("k", "v"), "v");
}

TEST_F(GameStateTest, StoreOnlyWhilePlatformExistsAndNotAfterShutdown)
{
    m_host.host.platformReady = false;
    EXPECT_EQ(TGameState::Instance(), nullptr);
    m_host.host.platformReady = true;
    ASSERT_NE(TGameState::Instance(), nullptr);
    EXPECT_EQ(TGameState::Instance(), TGameState::Instance());

    // A late caller at shutdown finds no store, and none is made for it.
    TGameState::DestroyInstance();
    EXPECT_EQ(TGameState::Instance(), nullptr);
    TGameState::AllowNewInstance();
    EXPECT_NE(TGameState::Instance(), nullptr);
}

TEST_F(GameStateTest, MuteSwitchesTheMasterVolume)
{
    TSoundManager sound;
    sound.SetMasterVolume(0.6f);
    TGameState* state = TGameState::Instance();

    state->SetState("mute", "0"); // never set before: nothing to restore
    EXPECT_FLOAT_EQ(sound.GetGroupVolume(-1), 0.6f);

    state->SetState("mute", "1");
    EXPECT_FLOAT_EQ(sound.GetGroupVolume(-1), 0.0f);
    sound.SetMasterVolume(0.2f); // the second "1" neither saves this nor silences it
    state->SetState("mute", "1");
    EXPECT_FLOAT_EQ(sound.GetGroupVolume(-1), 0.2f);

    state->SetState("mute", "0");
    EXPECT_FLOAT_EQ(sound.GetGroupVolume(-1), 0.6f); // the volume saved by the first "1"
    EXPECT_FALSE(state->QueryMuteGame());
}

TEST_F(GameStateTest, MuteTakenByAHandlerLeavesTheVolume)
{
    TSoundManager sound;
    sound.SetMasterVolume(0.6f);
    std::vector<std::string>& events = m_events;
    TGameState::AddHandler(new QuestionHandler(events, "A", false, true));
    TGameState* state = TGameState::Instance();
    state->SetState("mute", "1");
    EXPECT_FLOAT_EQ(sound.GetGroupVolume(-1), 0.6f);
    // The question falls back to the stored value when no handler says yes.
    EXPECT_TRUE(state->QueryMuteGame());
}

TEST_F(GameStateTest, QuestionsStopAtTheFirstTrueAnswer)
{
    std::vector<std::string>& events = m_events;
    TGameState::AddHandler(new QuestionHandler(events, "A", false));
    TGameState::AddHandler(new QuestionHandler(events, "B", true));
    TGameState::AddHandler(new QuestionHandler(events, "C", true));
    const TGameState* state = TGameState::Instance();

    EXPECT_TRUE(state->QueryRestartMode());
    EXPECT_TRUE(state->QueryJumpToMenu());
    EXPECT_TRUE(state->QueryMuteGame());
    EXPECT_EQ(events,
              (std::vector<std::string>{"A:restart", "B:restart", "A:jump", "B:jump", "A:mute", "B:mute"}));
}

TEST_F(GameStateTest, ShutdownThenDeletionPerHandlerInListOrder)
{
    std::vector<std::string>& events = m_events;
    TGameState::AddHandler(new QuestionHandler(events, "A", false));
    TGameState::AddHandler(new QuestionHandler(events, "B", false));
    TGameState::Instance();
    TGameState::DestroyInstance();
    EXPECT_EQ(events, (std::vector<std::string>{"A:shutdown", "A:deleted", "B:shutdown", "B:deleted"}));
}

// The five globals, in a script attached before the store exists and in one attached after.
TEST_F(GameStateTest, LuaGlobalsReachTheStore)
{
    std::vector<std::string>& events = m_events;
    TGameState::AddHandler(new QuestionHandler(events, "A", false));
    TScript early;
    TGameState::AttachScript(early.GetState());
    TGameState* state = TGameState::Instance();
    TScript late;
    TGameState::AttachScript(late.GetState());

    for (TScript* script : {&early, &late})
    {
        events.clear();
        ASSERT_TRUE(script->DoLuaString("_SetState('level', '4')"));
        ASSERT_TRUE(script->DoLuaString("return GetState('level') .. tostring(QueryRestartMode()) .. "
                                        "tostring(QueryJumpToMenu())",
                                        -1, 1));
        EXPECT_STREQ(script->PopString().c_str(), "4falsefalse");
        state->SetState("mute", "1");
        ASSERT_TRUE(script->DoLuaString("return QueryMuteGame()", -1, 1));
        EXPECT_TRUE(TScript::PopBool(script->GetState()));
        state->SetState("mute", "0");
        EXPECT_EQ(events, (std::vector<std::string>{"A:restart", "A:jump", "A:mute"}));
    }
    TGameState::AttachScript(nullptr);
}

// A script's value is bounded in itself (key included), and what the store holds is on the
// scripts' one memory account. A value past the bound, or a write that grows the store past the
// budget, fails the call at the script's own line, also through the window system's SetState, and
// leaves the store as it was; a write that does not grow the store always succeeds, a key set to
// "" is removed and gives its bytes back, and the engine's own writes are never refused.
TEST_F(GameStateTest, ScriptValuesAreBoundedPerValueAndByTheScriptsBudget)
{
    TGameState* state = TGameState::Instance();
    TWindowScript script;
    TGameState::AttachScript(TScript::MainStateOf(script.GetState()));
    const auto eval = [&script](const std::string& expression)
    {
        EXPECT_TRUE(script.DoLuaString(("return tostring(" + expression + ")").c_str(), -1, 1)) << expression;
        return std::string(script.PopString().c_str());
    };
    const std::string valueBound = std::to_string(ScriptKeepLimits::StateValueBytes);

    EXPECT_EQ(eval("pcall(SetState, 'k', string.rep('v', " + valueBound + " - 1))"), "true");
    const std::string failure =
        eval("select(2, pcall(function()\n SetState('k', string.rep('w', " + valueBound + ")) end))");
    EXPECT_NE(failure.find("...\"]:2: _SetState: a value with its key of " +
                           std::to_string(ScriptKeepLimits::StateValueBytes + 1) +
                           " bytes; the engine keeps at most " + valueBound),
              std::string::npos)
        << failure;
    EXPECT_EQ(state->GetState("k").ByteLength(), ScriptKeepLimits::StateValueBytes - 1);

    // The values are made before the budget is set: the loop's own garbage would count against it.
    ASSERT_TRUE(script.DoLuaString(
        "large, larger, filler = string.rep('x', 50000), string.rep('y', 60000), string.rep('x', 60000)"));
    const ScopedScriptBudget budget(ScriptMemoryAccount::Used() + (std::size_t{4} << 20));
    ASSERT_TRUE(
        script.DoLuaString("for i = 1, 1000 do\n"
                           "  local ok, message = pcall(_SetState, 'fill' .. i, filler)\n"
                           "  if not ok then failedAt, failure = i, message break end\n"
                           "end"));
    EXPECT_NE(eval("failure:find(']:2: no room for 600', 1, true)"), "nil") << eval("failure");
    EXPECT_NE(eval("failure:find(' more bytes; scripts together may take at most', 1, true)"), "nil");
    EXPECT_EQ(eval("GetState('fill' .. failedAt)"), "");
    EXPECT_LE(ScriptMemoryAccount::Used(), ScriptMemoryAccount::Budget());
    EXPECT_GT(ScriptMemoryAccount::Used() + 61000, ScriptMemoryAccount::Budget())
        << "the store fills up to the budget";

    // At the budget (with room for the script's own small needs): writes that do not grow the
    // store pass, and a growing one fails.
    budget.Set(ScriptMemoryAccount::Used() + 40000);
    EXPECT_EQ(eval("pcall(_SetState, 'fill' .. failedAt, large)"), "false");
    for (const char* write : {"_SetState('fill1', larger)", "_SetState('fill2', 'short')",
                              "_SetState('never set', '')", "_SetState('fill' .. failedAt, '')"})
        EXPECT_EQ(eval("pcall(function() " + std::string(write) + " end)"), "true") << write;
    EXPECT_EQ(state->GetState("fill1"), TString(std::string(60000, 'y').c_str()));

    // A cleared key is removed: its bytes come back, and room for another with them.
    const std::size_t held = state->GetHeldBytes();
    EXPECT_EQ(eval("pcall(_SetState, 'fill3', '')"), "true");
    EXPECT_EQ(state->GetHeldBytes(), held - 60000 - 64 - 5);
    EXPECT_EQ(eval("pcall(_SetState, 'fill' .. failedAt, large)"), "true");

    // The engine's own write passes the budget.
    const std::size_t used = ScriptMemoryAccount::Used();
    state->SetState("engine", TString(std::string(600000, 'e').c_str()));
    EXPECT_EQ(state->GetState("engine").ByteLength(), 600000);
    EXPECT_GT(ScriptMemoryAccount::Used(), used + 600000);
    state->SetState("engine", "");
    TGameState::AttachScript(nullptr);
}

// Keys set and cleared leave nothing held: as many new keys fit afterwards as before.
TEST_F(GameStateTest, ClearedKeysGiveTheirRoomBack)
{
    TGameState* state = TGameState::Instance();
    TWindowScript script;
    TGameState::AttachScript(TScript::MainStateOf(script.GetState()));
    ASSERT_TRUE(
        script.DoLuaString("function setAll(prefix, value) local n = 0 for i = 1, 30000 do\n"
                           "  if pcall(_SetState, prefix .. i, value) then n = n + 1 end end return n end"));
    const auto count = [&script](const std::string& call)
    {
        EXPECT_TRUE(script.DoLuaString(("return setAll(" + call + ")").c_str(), -1, 1)) << call;
        return std::string(script.PopString().c_str());
    };
    const std::size_t heldBefore = state->GetHeldBytes();
    // Room for one round of keys, not for two.
    const ScopedScriptBudget budget(ScriptMemoryAccount::Used() + (std::size_t{5} << 20));

    EXPECT_EQ(count("'k', string.rep('v', 60)"), "30000");
    EXPECT_EQ(count("'k', ''"), "30000");
    EXPECT_EQ(state->GetHeldBytes(), heldBefore);
    EXPECT_EQ(state->GetState("k1"), "");
    EXPECT_EQ(count("'n', string.rep('v', 60)"), "30000");
    TGameState::AttachScript(nullptr);
}

} // namespace
} // namespace HV50
