/*
 * Drives a CFlipsaw window through tile clicks on a faked platform and checks tints, found flags,
 * effects, sounds and the end of the level. Each test opens a level script and then exchanges
 * tiles by pairs of clicks. The opening shuffle reads queued random values, so these have to be
 * set before the window is opened. Clicks change tiles and tints at once, while the solve is
 * noticed by Update and finished effects are taken off by Draw. Both go by the fake clock, which
 * the tests move by hand in milliseconds.
 */
#include "game/adventure/qlCPickableObject.h"
#include "game/framework/qlISprite.h"
#include "game/minigames/CFlipsaw.h"
#include "game/minigames/CGameBoard.h"
#include "tests/game/adventure/LevelWindowFixture.h"
#include "tests/game/framework/kit/FakeAnimated.h"
#include "tests/game/framework/kit/FakeSprite.h"
#include "tests/game/minigames/BoardTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace HV50
{
namespace
{

// A flipsaw over an 80 x 80 sea chart centred at (400, 300).
class FlipsawTest : public LevelWindowFixture
{
protected:
    // The texture, the window type and the level script have to be in place before the script
    // runs, because running it builds the window. The size is used for columns and rows alike: 2
    // cuts the 80 pixels into tiles of 40, and 3 into tiles of 26 with 2 pixels left over. Callers
    // check the result for null before they use it.
    CFlipsaw* Open(int size)
    {
        m_factory.AddTexture("find/chart/chart.png", 80, 80);
        m_windows->RegisterWindowType("FlipsawWindow", &CFlipsaw::Create);
        LevelAssets("levelName = 'chart', act1NextLev = 'scripts/levels/hall.lua', gridXSize = " +
                        std::to_string(size) + ", gridYSize = " + std::to_string(size) +
                        ", xOrigin = 400, yOrigin = 300, TileTexture = 'find/chart/chart.png'",
                    "FlipsawWindow");
        EXPECT_TRUE(m_windows->RunScriptFile(m_root, "scripts/level.lua"));
        return FindWindow<CFlipsaw>("level");
    }
    // A 2 x 2 game whose shuffle only exchanges the tiles of cells (0, 0) and (1, 0).
    CFlipsaw* OpenWithOneSwapOut()
    {
        // The shuffle reads two values per cell, the x and y of the cell to swap with, going down
        // one column after the other. Cell (0, 0) swaps with (1, 0); then (0, 1), (1, 0) and (1,
        // 1) each swap with themselves.
        m_fakes.platform.randomValues = {1, 0, 0, 1, 1, 0, 1, 1};
        return Open(2);
    }
    bool Click(CFlipsaw* game, int x, int y) { return ClickTile(game, game->GetBoard(), game->GetBoard()->TileAt(x, y)); }
    // Green alone tells the three tints apart: 1.0 for a tile in place, 0.5 for one out of place
    // and 0.0 for one that is picked.
    static bool IsWhite(qlCPickableObject* tile) { return tile->GetSpriteColour().g == 1.0f; }
    static bool IsGrey(qlCPickableObject* tile) { return tile->GetSpriteColour().g == 0.5f; }
    // An effect counts as shown while its sprite is a child of its layer; whether it is still
    // running is not asked.
    static bool EffectShown(CFlipsaw* game, int index)
    {
        const auto& children = std::static_pointer_cast<FakeSprite>(game->GetEffectLayer(index))->children;
        return std::find(children.begin(), children.end(), game->GetEffect(index)->AsSprite()) != children.end();
    }
    static int Restarts(CFlipsaw* game, int index)
    {
        return std::static_pointer_cast<FakeFxSprite>(game->GetEffect(index))->restarts;
    }

    RecordedSounds m_sounds;
};

TEST_F(FlipsawTest, SelectionSortSolvesInAtMostOneSwapPerTileAndTintsByPlacement)
{
    // A fixed seed gives the same layout on each run, as the standard defines this generator's
    // output. The 18 values are two for each of the 9 cells.
    std::mt19937 generator(77u);
    for (int value = 0; value < 18; ++value)
        m_fakes.platform.randomValues.push_back(generator());
    CFlipsaw* game = Open(3);
    ASSERT_NE(game, nullptr);
    CGameBoard* board = game->GetBoard();
    ASSERT_FALSE(board->IsSolved()) << "the shuffle left the chart whole";
    int homeByChance = 0;
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 3; ++y)
        {
            const bool home = HomeCell(board->TileAt(x, y)) == std::pair{x, y};
            homeByChance += home ? 1 : 0;
            EXPECT_EQ(IsWhite(board->TileAt(x, y)), home) << "a tile home by chance starts lit, the others grey";
            EXPECT_EQ(board->TileAt(x, y)->IsFound(), home);
        }
    EXPECT_GT(homeByChance, 0) << "the case this shuffle is chosen for";

    int swaps = 0;
    for (int x = 0; x < 3; ++x)
    {
        for (int y = 0; y < 3; ++y)
        {
            // The cells scanned before this one already hold their own tiles, so the missing tile
            // lies further on. A swap therefore settles at least this cell and disturbs no settled
            // one, which bounds the number of swaps.
            if (HomeCell(board->TileAt(x, y)) == std::pair{x, y})
                continue;
            qlCPickableObject* home = nullptr;
            for (int hx = 0; hx < 3; ++hx)
                for (int hy = 0; hy < 3; ++hy)
                    if (HomeCell(board->TileAt(hx, hy)) == std::pair{x, y})
                        home = board->TileAt(hx, hy);
            ASSERT_NE(home, nullptr);
            EXPECT_TRUE(Click(game, x, y));
            EXPECT_TRUE(ClickTile(game, board, home));
            ++swaps;
            ASSERT_EQ(board->TileAt(x, y), home);
            EXPECT_TRUE(home->IsFound());
            EXPECT_TRUE(IsWhite(home));
            // The solve is noticed in Update, so the call after the last swap is what lets
            // IsSolvedSeen hold below.
            game->Update();
        }
    }
    EXPECT_LE(swaps, 9);
    EXPECT_TRUE(board->IsSolved());
    EXPECT_TRUE(game->IsSolvedSeen());
}

TEST_F(FlipsawTest, ASwapPuttingBothTilesHomeShowsBothEffectsWithOneSound)
{
    CFlipsaw* game = OpenWithOneSwapOut();
    ASSERT_NE(game, nullptr);
    CGameBoard* board = game->GetBoard();
    qlCPickableObject* a = board->TileAt(0, 0);
    qlCPickableObject* b = board->TileAt(1, 0);
    // Guards the premise: one swap can bring both tiles home only if the shuffle exchanged exactly
    // these two cells.
    ASSERT_EQ(HomeCell(a), (std::pair{1, 0}));

    EXPECT_TRUE(Click(game, 0, 0));
    EXPECT_EQ(a->GetSpriteColour().g, 0.0f);
    EXPECT_EQ(a->GetSpriteColour().a, 0.5f);
    EXPECT_TRUE(Click(game, 1, 0));
    EXPECT_EQ(board->TileAt(1, 0), a);
    EXPECT_EQ(board->TileAt(0, 0), b);
    EXPECT_TRUE(IsWhite(a) && IsWhite(b));
    EXPECT_TRUE(a->IsFound() && b->IsFound());
    // Effect 0 goes with the first pick and effect 1 with the second.
    EXPECT_TRUE(EffectShown(game, 0) && EffectShown(game, 1));
    EXPECT_EQ(Restarts(game, 0), 1);
    EXPECT_EQ(Restarts(game, 1), 1);
    // Each pick's effect sits at its tile's centre.
    EXPECT_EQ(game->GetEffectLayer(0)->GetPosition().x, a->GetSprite()->GetPosition().x);
    EXPECT_EQ(game->GetEffectLayer(1)->GetPosition().x, b->GetSprite()->GetPosition().x);
    // Two tiles came home but one entry is expected, so the sound belongs to the swap and not to
    // each tile.
    EXPECT_EQ(RecordedSounds::Played(), std::vector<std::string>{"audio/sfx/find.ogg once sfx"});

    // Moving an in-place tile away turns it grey again, without a sound.
    EXPECT_TRUE(Click(game, 0, 0));
    // No Update has run since the board became whole, so the game still takes these clicks.
    EXPECT_TRUE(Click(game, 1, 1));
    EXPECT_TRUE(IsGrey(board->TileAt(0, 0)) && IsGrey(board->TileAt(1, 1)));
    EXPECT_EQ(RecordedSounds::Played().size(), 1u);
}

// The second click on the same tile ends the pick without a swap. The tile is still in its own
// cell, so it is lit again and the find sound plays once.
TEST_F(FlipsawTest, PickingAHomeTileTwiceMovesNothingAndKeepsItInPlace)
{
    CFlipsaw* game = OpenWithOneSwapOut();
    ASSERT_NE(game, nullptr);
    qlCPickableObject* home = game->GetBoard()->TileAt(1, 1);
    ASSERT_TRUE(IsWhite(home)) << "home since the shuffle";
    Click(game, 1, 1);
    Click(game, 1, 1);
    EXPECT_EQ(game->GetBoard()->TileAt(1, 1), home);
    EXPECT_TRUE(IsWhite(home));
    EXPECT_EQ(RecordedSounds::Played().size(), 1u);
}

TEST_F(FlipsawTest, TheOutroComesTwoAndAHalfSecondsAfterTheSolveAndLaterClicksAreRefused)
{
    SetStrings({{"chartc1m1", "The chart is whole."}});
    m_fakes.platform.time = 1000;
    CFlipsaw* game = OpenWithOneSwapOut();
    ASSERT_NE(game, nullptr);
    game->Update();
    EXPECT_FALSE(game->IsSolvedSeen());
    Click(game, 0, 0);
    Click(game, 1, 0);
    // The delay counts from the Update that notices the solve at 2000, not from the clicks at
    // 1000: 4499 is too early and 4500 is enough.
    m_fakes.platform.time = 2000;
    game->Update();
    ASSERT_TRUE(game->IsSolvedSeen());
    EXPECT_FALSE(Click(game, 0, 0));
    EXPECT_FALSE(Click(game, 0, 0));
    EXPECT_EQ(game->GetBoard()->TileAt(0, 0)->GetSpriteColour().a, 1.0f) << "a refused click tints nothing";

    m_fakes.platform.time = 2000 + 2499;
    game->Update();
    EXPECT_FALSE(game->IsLevelCompleteLatched());
    m_fakes.platform.time = 2000 + 2500;
    game->Update();
    EXPECT_TRUE(game->IsLevelCompleteLatched());
    auto* outro = FindWindow<CConversationWindow>("Dialogue");
    ASSERT_NE(outro, nullptr);
    EXPECT_EQ(outro->GetConversationName(), "chart");
    EXPECT_EQ(outro->GetPage(), 1);
    // One more Update after the latch must neither restart the outro nor turn its page.
    game->Update();
    EXPECT_EQ(outro->GetPage(), 1);
}

TEST_F(FlipsawTest, EffectsLeaveTheirLayersTwoSecondsAfterTheyStart)
{
    m_fakes.platform.time = 1000;
    CFlipsaw* game = OpenWithOneSwapOut();
    ASSERT_NE(game, nullptr);
    Click(game, 0, 0);
    Click(game, 1, 0);
    // The effects start with the swap at 1000. At 2999 they have had 1999 milliseconds and stay;
    // at 3000 the full 2000 are over and Draw takes them off.
    m_fakes.platform.time = 2999;
    game->Draw();
    EXPECT_TRUE(EffectShown(game, 0));
    m_fakes.platform.time = 3000;
    game->Draw();
    EXPECT_FALSE(EffectShown(game, 0) || EffectShown(game, 1));
}

} // namespace
} // namespace HV50
