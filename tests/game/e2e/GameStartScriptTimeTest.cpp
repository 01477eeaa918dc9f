// A game's start gives its scripts a frame's script time of their own: a game that ended in a
// frame whose script time was used up, earlier in the same process, does not stop the next game's
// starting scripts.
#include "core/ui/TWindowManager.h"
#include "core/ui/TWindowScript.h"
#include "platform/TPlatform.h"
#include "tests/game/e2e/GameRun.h"
#include "tests/game/e2e/ScriptApiWalk.h"

#include <gtest/gtest.h>
#include <lua.hpp>

namespace HV50
{
namespace
{

class GameStartScriptTime : public ScriptWalkTest
{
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
                        WatchCalls(true);
                        TWindowScript* script = TWindowManager::Instance()->GetWindowScript();
                        lua_State* state = script->GetState();
                        const int top = lua_gettop(state);
                        script->DoLuaString("while true do end", -1, 2);
                        lua_settop(state, top);
                        WatchCalls(false);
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
