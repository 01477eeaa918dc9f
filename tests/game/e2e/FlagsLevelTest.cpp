// The pairs level played in the running game from its scene's manifest: the card back on
// face-down cards, a wrong pair turned back, every pair found, then the reward screen, the
// level's outro and the fade to the next screen.
#include "game/adventure/qlCPickableObject.h"
#include "game/minigames/CPairsGame.h"
#include "platform/TPlatform.h"
#include "tests/game/e2e/GameRun.h"
#include "tests/game/e2e/LevelScenario.h"

#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>

namespace HV50
{
namespace
{

struct Card
{
    int x = 0;
    int y = 0;
};

// The cards of the scene's manifest (name, sub-scene, centre, an opaque pixel) by name.
std::map<std::string, Card> ReadCards()
{
    std::map<std::string, Card> cards;
    std::ifstream manifest("assets/find/flags/manifest.txt");
    std::string line;
    while (std::getline(manifest, line))
    {
        std::istringstream words(line);
        std::string name;
        int subScene = 0;
        Card card;
        if (words >> name >> subScene >> card.x >> card.y && name.rfind("pick-img", 0) == 0)
            cards[name] = card;
    }
    return cards;
}

// The 96 x 128 card around its centre as drawn.
std::vector<std::uint32_t> CardPixels(const GameRun::Picture& screen, const Card& card)
{
    std::vector<std::uint32_t> pixels;
    for (int y = card.y - 64; y < card.y + 64; ++y)
        for (int x = card.x - 48; x < card.x + 48; ++x)
            pixels.push_back(screen.pixels[static_cast<std::size_t>(y * screen.width + x)]);
    return pixels;
}

CPairsGame* FindPairs()
{
    TWindow* window = FindOnTop("flags");
    return window && window->IsKindOf(CPairsGame::ClassId()) ? static_cast<CPairsGame*>(window) : nullptr;
}

bool IsFound(const char* name)
{
    CPairsGame* game = FindPairs();
    if (!game)
        return false;
    for (const auto& object : game->GetObjects())
        if (object->GetName() == name)
            return object->IsFound();
    return false;
}

TEST(FlagsLevel, EveryPairFoundShowsTheRewardThenTheOutroOnceThenFades)
{
    const std::map<std::string, Card> cards = ReadCards();
    ASSERT_EQ(cards.size(), 12u);
    GameRun game;
    bool backsAlike = false;
    bool turnedShowsItself = false;
    bool wrongPairTurnedBack = false;
    int rewardFrame = -1;
    int lastPress = -1;
    std::vector<std::string> outroPages;
    std::string next;
    const int code = game.Run(
        [&](GameRun::Scenario& scenario)
        {
            if (!OpenLevel(scenario, "scripts/levels/flags.lua"))
                return;
            const auto press = [&](const std::string& name)
            {
                const Card card = cards.at(name);
                lastPress = scenario.Frame();
                scenario.Do([&] { GameRun::ClickAt(card.x, card.y); });
                scenario.Wait(3);
            };
            scenario.Do(
                [&]
                {
                    const GameRun::Picture screen = GameRun::ReadScreen();
                    backsAlike = CardPixels(screen, cards.at("pick-img1a")) ==
                                 CardPixels(screen, cards.at("pick-img2b"));
                });
            // A wrong pair stays up until the next press, then turns back.
            press("pick-img1a");
            scenario.Do(
                [&]
                {
                    const GameRun::Picture screen = GameRun::ReadScreen();
                    turnedShowsItself = CardPixels(screen, cards.at("pick-img1a")) !=
                                        CardPixels(screen, cards.at("pick-img2b"));
                });
            press("pick-img2a");
            press("pick-img3a");
            scenario.Do(
                [&]
                {
                    const GameRun::Picture screen = GameRun::ReadScreen();
                    wrongPairTurnedBack = CardPixels(screen, cards.at("pick-img1a")) ==
                                              CardPixels(screen, cards.at("pick-img2b")) &&
                                          !IsFound("pick-img1a") && !IsFound("pick-img2a");
                });
            press("pick-img3b");
            for (int n = 1; n <= 6; ++n)
            {
                if (n == 3)
                    continue;
                press("pick-img" + std::to_string(n) + "a");
                press("pick-img" + std::to_string(n) + "b");
            }
            scenario.WaitUntil([] { return FindOnTop("rewardScreen") != nullptr; }, 250, "the reward screen");
            rewardFrame = scenario.Frame();
            outroPages = ReadTheOutro(scenario, next);
            scenario.Do([] { TPlatform::Exit(0); });
        },
        3000);
    EXPECT_EQ(code, 0) << game.Log();
    EXPECT_TRUE(backsAlike) << "face-down cards show the one card back";
    EXPECT_TRUE(turnedShowsItself);
    EXPECT_TRUE(wrongPairTurnedBack);
    // The last pair's effect, 1.5 s, then more than half a second with every card up.
    EXPECT_GT(rewardFrame - lastPress, 2000 / 16);
    EXPECT_EQ(outroPages,
              (std::vector<std::string>{"Every pair is hoisted. The harbour will read our signal at dawn."}));
    EXPECT_EQ(next, "mosaic");
    EXPECT_EQ(game.Log().find("Lua"), std::string::npos) << game.Log();
}

} // namespace
} // namespace HV50
