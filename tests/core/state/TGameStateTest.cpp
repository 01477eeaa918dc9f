#include "core/state/TDllGameState.h"
#include "core/state/TGameState.h"
#include "core/state/TGameStateHandler.h"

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
        : m_offered(offered)
        , m_takes(std::move(takes))
        , m_mark(std::move(mark))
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
    void TearDown() override { TGameState::DestroyInstance(); }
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
        EXPECT_STREQ(state->GetState(test.storedKey).c_str(), test.stored) << test.key << " after " << test.before;
        TGameState::DestroyInstance();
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

} // namespace
} // namespace HV50
