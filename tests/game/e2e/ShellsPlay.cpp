#include "tests/game/e2e/ShellsPlay.h"

#include <gtest/gtest.h>

namespace HV50
{
namespace
{

// The countdown's step in the level's script: a longer frame would still count one step.
constexpr std::uint32_t kTideStepMilliseconds = 250;
// A minute's tide at a step a frame, with room to spare.
constexpr int kTideFrames = 400;

} // namespace

bool PlayShells(GameRun::Scenario& scenario, LevelEnding* ending)
{
    for (int frame = 0;; ++frame)
    {
        bool ebbed = false;
        if (!scenario.Do(
                [&]
                {
                    ebbed = !FindOnTop("shellsCountdown") || NextPageButton() || RewardOnScreen();
                    if (!ebbed)
                        GameRun::AdvanceClock(kTideStepMilliseconds);
                }))
            return false;
        if (ebbed)
            break;
        if (frame == kTideFrames)
        {
            scenario.Do([] { ADD_FAILURE() << "the tide never went out:\n" << GameRun::TopModalTree(); });
            return false;
        }
        scenario.Wait(1);
    }
    return LeaveTheLevel(scenario, ending);
}

} // namespace HV50
