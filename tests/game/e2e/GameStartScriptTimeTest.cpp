// A game's start gives its scripts a frame's script time of their own: a game that ended in a
// frame whose script time was used up, earlier in the same process, does not stop the next game's
// starting scripts.
#include "core/ui/TScriptLimits.h"
#include "core/ui/TWindowManager.h"
#include "core/ui/TWindowScript.h"
#include "platform/TPlatform.h"
#include "tests/game/e2e/GameRun.h"

#include <atomic>
#include <cstdint>
#include <gtest/gtest.h>
#include <lua.hpp>

namespace HV50
{
namespace
{

// Stands still, or jumps past half the time limit at each look of the watcher, so that a loop is
// stopped after a look or two.
std::atomic<std::int64_t> g_scriptTime = 0;
std::atomic<std::int64_t> g_scriptStep = 0;

std::int64_t ScriptClock()
{
    return g_scriptTime += g_scriptStep;
}

class GameStartScriptTime : public ::testing::Test
{
protected:
    void SetUp() override { TScriptLimits::SetClock(&ScriptClock); }
    void TearDown() override { TScriptLimits::SetClock(nullptr); }
};

TEST_F(GameStartScriptTime, AGameEndedInASpentFrameLeavesTheNextGameItsStart)
{
    {
        GameRun first;
        const int code = first.Run(
            [](GameRun::Scenario& run)
            {
                if (!run.WaitUntil([] { return GameRun::TopModalName() == "mainmenu"; }, 120,
                                   "the main menu"))
                    return;
                // The loop uses up the frame's script time; the game ends in that frame.
                run.Do(
                    []
                    {
                        g_scriptStep = TScriptLimits::DefaultTimeLimitMs / 2 + 1;
                        TWindowScript* script = TWindowManager::Instance()->GetWindowScript();
                        lua_State* state = script->GetState();
                        const int top = lua_gettop(state);
                        script->DoLuaString("while true do end", -1, 2);
                        lua_settop(state, top);
                        g_scriptStep = 0;
                        TPlatform::Exit(0);
                    });
            });
        ASSERT_EQ(code, 0) << first.Log().substr(0, 20000);
        ASSERT_NE(first.Log().find("ran for more than 10 s without waiting; stopped"), std::string::npos)
            << first.Log().substr(0, 20000);
    }
    GameRun second;
    const int code = second.Run(
        [](GameRun::Scenario& run)
        {
            if (run.WaitUntil([] { return GameRun::TopModalName() == "mainmenu"; }, 120, "the main menu"))
                run.Do([] { TPlatform::Exit(0); });
        });
    EXPECT_EQ(code, 0) << second.Log().substr(0, 20000);
    EXPECT_EQ(second.Log().find("between two frames"), std::string::npos) << second.Log().substr(0, 20000);
}

} // namespace
} // namespace HV50
