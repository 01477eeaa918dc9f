#include "core/state/TGameState.h"

#include "core/sound/TSoundManager.h"
#include "core/state/TDllGameState.h"
#include "core/state/TGameStateHandler.h"
#include "core/ui/ScriptKeepLimits.h"
#include "core/ui/TScript.h"
#include "core/ui/TWindowScript.h"
#include "tests/core/state/RecordingGameStateHost.h"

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

// What scripts store counts against a bound per value (key included) and one on the whole store.
// A value past either fails the call at the script's own line, also through the window system's
// SetState, and leaves the store as it was.
TEST_F(GameStateTest, ScriptValuesAreBoundedPerValueAndInAll)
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

    ASSERT_TRUE(
        script.DoLuaString("for i = 1, 1000 do\n"
                           "  local ok, message = pcall(_SetState, 'fill' .. i, string.rep('x', 60000))\n"
                           "  if not ok then failedAt, failure = i, message break end\n"
                           "end"));
    EXPECT_NE(eval("failure"), "nil");
    EXPECT_NE(eval("failure:find(': the game state would then hold', 1, true)"), "nil") << eval("failure");
    EXPECT_EQ(eval("GetState('fill' .. failedAt)"), "");
    EXPECT_LE(state->GetHeldBytes(), ScriptKeepLimits::StateBytes);
    EXPECT_GT(state->GetHeldBytes(), ScriptKeepLimits::StateBytes - 70000)
        << "the store fills up to the bound";
    // A value made shorter frees its room for another.
    EXPECT_EQ(eval("pcall(_SetState, 'fill1', '')"), "true");
    EXPECT_EQ(eval("pcall(_SetState, 'fill' .. failedAt, string.rep('x', 50000))"), "true");
    TGameState::AttachScript(nullptr);
}

} // namespace
} // namespace HV50
