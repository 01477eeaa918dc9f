#include "game/adventure/qlCPickableObject.h"
#include "game/minigames/CPairsGame.h"
#include "tests/game/adventure/LevelWindowFixture.h"
#include "tests/game/framework/kit/FakeSprite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>

namespace HV50
{
namespace
{

// Four cards 50 x 50 painted on one row at x = 100 ... 400, each pair side by side (1a, 1b, 2a,
// 2b), the card back "reverse" and a background.
class PairsGameTest : public LevelWindowFixture
{
protected:
    // The cards dealt to their places by the random numbers given; by default 1b and 2a change
    // places, so that the pairs lie at 100 and 300, 200 and 400 (the last of n places swaps with
    // place 3, then with place 1, then with place 1: every draw of n places takes a value
    // modulo n).
    CPairsGame* Open(std::deque<std::uint32_t> deal = {3, 1, 1})
    {
        m_fakes.platform.randomValues = std::move(deal);
        std::string coords = "Background.png, 512, 384\nreverse.png, 900, 700\n";
        m_factory.AddTexture("find/flags/split/reverse.png", 50, 50);
        int x = 100;
        for (const char* card : {"pick-img1a", "pick-img1b", "pick-img2a", "pick-img2b"})
        {
            m_factory.AddTexture(TString("find/flags/split/") + card + ".png", 50, 50);
            coords += std::string(card) + ".png, " + std::to_string(x) + ", 100\n";
            x += 100;
        }
        (*m_factory.files)["find/flags/split/coords.txt"] = coords;
        m_windows->RegisterWindowType("PairsWindow", &CPairsGame::Create);
        m_fakes.platform.time = 1000;
        LevelAssets("levelName = 'flags', act1NextLev = 'scripts/levels/hall.lua'", "PairsWindow");
        EXPECT_TRUE(m_windows->RunScriptFile(m_root, "scripts/level.lua"));
        return FindWindow<CPairsGame>("level");
    }
    bool Press(CPairsGame* game, int x)
    {
        qlPoint point(x, 100);
        return game->OnMouseDown(&point);
    }
    qlCPickableObject* Card(CPairsGame* game, const char* name)
    {
        for (const auto& object : game->GetObjects())
            if (object->GetName() == name)
                return object.get();
        return nullptr;
    }
    static long Draws(const std::shared_ptr<qlISprite>& sprite)
    {
        const auto& calls = dynamic_cast<FakeSprite&>(*sprite).calls;
        return std::count(calls.begin(), calls.end(), "Draw");
    }
};

TEST_F(PairsGameTest, FaceDownCardsShowTheBackAndTurnedCardsThemselves)
{
    CPairsGame* game = Open();
    ASSERT_NE(game, nullptr);
    ASSERT_EQ(game->GetObjects().size(), 6u);
    const std::shared_ptr<qlISprite> back = game->GetObjects()[1]->GetSprite();
    game->Draw();
    EXPECT_EQ(Draws(back), 4);
    EXPECT_EQ(Draws(Card(game, "pick-img1a")->GetSprite()), 0);

    EXPECT_TRUE(Press(game, 100));
    game->Draw();
    EXPECT_EQ(Draws(back), 4 + 3);
    EXPECT_EQ(Draws(Card(game, "pick-img1a")->GetSprite()), 1);
}

TEST_F(PairsGameTest, ALostDeviceKeepsFoundAndTurnedCardsUp)
{
    CPairsGame* game = Open();
    ASSERT_NE(game, nullptr);
    Press(game, 100);
    Press(game, 300);
    Press(game, 0);
    Press(game, 200);
    game->OnTexturesRestored();
    EXPECT_FALSE(game->IsRebuilding());
    EXPECT_TRUE(Card(game, "pick-img1a")->IsFound());
    EXPECT_TRUE(Card(game, "pick-img1b")->IsFound());
    EXPECT_EQ(game->GetCards().GetFirstCard(), Card(game, "pick-img2a"));
    EXPECT_FALSE(Card(game, "pick-img2a")->IsFound());
}

TEST_F(PairsGameTest, AllPairsEndTheLevelAfterHalfASecond)
{
    CPairsGame* game = Open();
    ASSERT_NE(game, nullptr);
    Press(game, 100);
    Press(game, 300);
    Press(game, 200);
    Press(game, 400);
    Press(game, 0);
    game->Update();
    m_fakes.platform.time += 500;
    game->Update();
    EXPECT_FALSE(game->IsLevelCompleteLatched());
    m_fakes.platform.time += 1;
    game->Update();
    EXPECT_TRUE(game->IsLevelCompleteLatched());
}

TEST_F(PairsGameTest, ADealThatShowsTheCardsAsPaintedIsDealtAgain)
{
    // First each card stays at its place; then 1a and 1b change places, which shows the same
    // pictures; then 1b and 2a do.
    CPairsGame* game = Open({3, 2, 1, 3, 2, 0, 3, 1, 1});
    ASSERT_NE(game, nullptr);
    const auto x = [&](const char* name) { return Card(game, name)->GetSpritePosition().x; };
    EXPECT_EQ(x("pick-img1a"), 200);
    EXPECT_EQ(x("pick-img1b"), 300);
    EXPECT_EQ(x("pick-img2a"), 100);
    EXPECT_EQ(x("pick-img2b"), 400);
    EXPECT_TRUE(m_fakes.platform.randomValues.empty());
}

TEST_F(PairsGameTest, TheCardsAreDealtByTheRandomNumbersAndKeepTheirPlacesThroughALostDevice)
{
    // Four places: the last swaps with place 0, the third with place 0 again, the second with
    // itself: 1a goes to the third place, 2a to the fourth, 2b to the first.
    CPairsGame* game = Open({0, 0, 1});
    ASSERT_NE(game, nullptr);
    const auto x = [&](const char* name) { return Card(game, name)->GetSpritePosition().x; };
    EXPECT_EQ(x("pick-img1a"), 300);
    EXPECT_EQ(x("pick-img1b"), 200);
    EXPECT_EQ(x("pick-img2a"), 400);
    EXPECT_EQ(x("pick-img2b"), 100);
    EXPECT_TRUE(Press(game, 300));
    EXPECT_EQ(game->GetCards().GetFirstCard(), Card(game, "pick-img1a"));

    game->OnTexturesRestored();
    EXPECT_EQ(x("pick-img1a"), 300);
    EXPECT_EQ(x("pick-img2b"), 100);
    EXPECT_EQ(game->GetCards().GetFirstCard(), Card(game, "pick-img1a"));
}

} // namespace
} // namespace HV50
