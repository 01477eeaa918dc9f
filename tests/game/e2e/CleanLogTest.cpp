// A normal run from the menu into a level leaves a log worth reading: no device error and no line
// written again and again, frame after frame, pushing the useful lines out of the wrapping log.
#include "platform/TPlatform.h"
#include "tests/game/e2e/GameRun.h"
#include "tests/game/e2e/LevelScenario.h"

#include <gtest/gtest.h>
#include <map>
#include <sstream>

namespace HV50
{
namespace
{

// Each line's message (after the time and ": ") and how often it was written.
std::map<std::string, int> CountMessages(const std::string& log)
{
    std::map<std::string, int> counts;
    std::istringstream lines(log);
    std::string line;
    // "Thu Dec 17 00:21:04 2026: message"
    constexpr std::size_t kTimeLength = 26;
    while (std::getline(lines, line))
        if (line.size() > kTimeLength)
            ++counts[line.substr(kTimeLength)];
    return counts;
}

TEST(CleanLog, TheMenuAndALevelLogNoDeviceErrorAndNothingEveryFrame)
{
    GameRun game;
    int menuFrames = 0;
    int levelFrames = 0;
    const int code = game.Run(
        [&](GameRun::Scenario& run)
        {
            if (!run.WaitUntil([] { return GameRun::TopModalName() == "mainmenu"; }, 60, "the main menu"))
                return;
            menuFrames = run.Frame();
            run.Wait(60);
            run.Do([] { GameRun::RunLua("CreateNewUser('Ada')"); });
            const int before = run.Frame();
            if (OpenLevel(run, "scripts/levels/harbour.lua"))
                run.Wait(120);
            levelFrames = run.Frame() - before;
            run.Do([] { TPlatform::Exit(0); });
        },
        2000);
    EXPECT_EQ(code, 0) << game.Log();
    ASSERT_GT(levelFrames, 120) << game.Log();
    const std::string log = game.Log();
    EXPECT_EQ(log.find("DX Error"), std::string::npos) << log;
    for (const auto& [message, count] : CountMessages(log))
        EXPECT_LT(count, 20) << "written " << count << " times in " << menuFrames + levelFrames
                             << " frames: " << message;
}

} // namespace
} // namespace HV50
