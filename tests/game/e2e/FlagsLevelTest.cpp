// The pairs level played in the running game where its cards were dealt: the card back on
// face-down cards, a wrong pair turned back, every pair found, then the reward screen, the
// level's outro and the fade to the next screen.
#include "platform/TPlatform.h"
#include "tests/game/e2e/FlagsPlay.h"
#include "tests/game/e2e/GameRun.h"
#include "tests/game/e2e/LevelScenario.h"

#include <gtest/gtest.h>
#include <map>

namespace HV50
{
namespace
{

// The 96 x 128 card around its centre as drawn.
std::vector<std::uint32_t> CardPixels(const GameRun::Picture& screen, const std::string& name)
{
    std::vector<std::uint32_t> pixels;
    int centreX = 0;
    int centreY = 0;
    if (!CardCentre(name, centreX, centreY))
        return pixels;
    for (int y = centreY - 64; y < centreY + 64; ++y)
        for (int x = centreX - 48; x < centreX + 48; ++x)
            pixels.push_back(screen.pixels[static_cast<std::size_t>(y * screen.width + x)]);
    return pixels;
}

TEST(FlagsLevel, EveryPairFoundShowsTheRewardThenTheOutroOnceThenFades)
{
    GameRun game;
    bool backsAlike = false;
    bool turnedShowsItself = false;
    bool wrongPairTurnedBack = false;
    int rewardFrame = -1;
    int firstPageFrame = -1;
    int lastPress = -1;
    std::vector<std::string> outroPages;
    std::string next;
    const int code = game.Run(
        [&](GameRun::Scenario& scenario)
        {
            if (!OpenLevel(scenario, "scripts/levels/flags.lua"))
                return;
            const auto press = [&](const std::string& name) { PressCard(scenario, name); };
            scenario.Do(
                [&]
                {
                    const GameRun::Picture screen = GameRun::ReadScreen();
                    backsAlike = CardPixels(screen, "pick-img1a") ==
                                 CardPixels(screen, "pick-img2b");
                });
            // A wrong pair stays up until the next press, then turns back.
            press("pick-img1a");
            scenario.Do(
                [&]
                {
                    const GameRun::Picture screen = GameRun::ReadScreen();
                    turnedShowsItself = CardPixels(screen, "pick-img1a") !=
                                        CardPixels(screen, "pick-img2b");
                });
            press("pick-img2a");
            press("pick-img3a");
            scenario.Do(
                [&]
                {
                    const GameRun::Picture screen = GameRun::ReadScreen();
                    wrongPairTurnedBack = CardPixels(screen, "pick-img1a") ==
                                              CardPixels(screen, "pick-img2b") &&
                                          !IsCardFound("pick-img1a") && !IsCardFound("pick-img2a");
                });
            press("pick-img3b");
            LevelEnding ending;
            EXPECT_TRUE(PlayFlags(scenario, &ending, &lastPress));
            rewardFrame = ending.rewardFrame;
            firstPageFrame = ending.firstPageFrame;
            outroPages = ending.pages;
            next = WaitForNextScreen(scenario, "flags");
            scenario.Do([] { TPlatform::Exit(0); });
        },
        3000);
    EXPECT_EQ(code, 0) << game.Log();
    EXPECT_TRUE(backsAlike) << "face-down cards show the one card back";
    EXPECT_TRUE(turnedShowsItself);
    EXPECT_TRUE(wrongPairTurnedBack);
    // The last pair's effect, 1.5 s, then more than half a second with every card up.
    EXPECT_GT(rewardFrame - lastPress, 2000 / 16);
    // "Well done!" stays three seconds before the closing line, when nobody presses.
    EXPECT_GE(firstPageFrame - rewardFrame, 3000 / 16 - 2);
    EXPECT_EQ(outroPages, (std::vector<std::string>{
                              "Every pair is hoisted. The ferry will read our signal: wait for the light."}));
    EXPECT_EQ(next, "mosaic");
    EXPECT_EQ(game.Log().find("Lua"), std::string::npos) << game.Log();
}

} // namespace
} // namespace HV50
