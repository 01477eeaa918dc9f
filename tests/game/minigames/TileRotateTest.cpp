/*
 * Checks a picture cut into tiles that each click turns by a quarter, from the random deal to the
 * outro. Open queues the random values and then runs the level script, which builds the board and
 * deals it; ClickCell then plays through the game's own mouse handler. A click takes effect at
 * once, so angles, sounds and the solved state are read straight after it with no frame in
 * between.
 */
#include "game/adventure/qlCPickableObject.h"
#include "game/app/CDelayedButton.h"
#include "game/minigames/CGameBoard.h"
#include "game/minigames/CTileRotate.h"
#include "tests/game/adventure/LevelWindowFixture.h"

#include <gtest/gtest.h>

namespace HV50
{
namespace
{

class TileRotateTest : public LevelWindowFixture
{
protected:
    // A 3 x 3 game over a 90 x 90 picture centred at (200, 300), each tile turned by the
    // random values in scan order.
    CTileRotate* Open(std::deque<std::uint32_t> turns)
    {
        m_factory.AddTexture("find/mosaic/mosaic.png", 90, 90);
        m_windows->RegisterWindowType("GridRotate", &CTileRotate::Create);
        // The values must be queued before the script runs, since the deal is made while the level
        // opens.
        m_fakes.platform.randomValues = std::move(turns);
        LevelAssets("levelName = 'mosaic', act1NextLev = 'scripts/levels/hall.lua', gridXSize = 3, gridYSize = 3, "
                    "xOrigin = 200, yOrigin = 300, tileTexture = 'find/mosaic/mosaic.png'",
                    "GridRotate");
        EXPECT_TRUE(m_windows->RunScriptFile(m_root, "scripts/level.lua"));
        return FindWindow<CTileRotate>("level");
    }
    // A click at the centre of the cell: its tile comes first in scan order there.
    bool ClickCell(CTileRotate* game, int x, int y)
    {
        const qlV3d centre = game->GetBoard()->CellCentre(x, y);
        qlPoint point(static_cast<int>(centre.x), static_cast<int>(centre.y));
        return game->OnMouseDown(&point);
    }
    CConversationWindow* Outro() { return FindWindow<CConversationWindow>("Dialogue"); }

    // As a member, the recorder lives as long as each test, while the sounds are read through the
    // static Played().
    RecordedSounds m_sounds;
};

TEST_F(TileRotateTest, TheBoardStartsWithRandomQuarterTurns)
{
    // Only the two low bits of a value count: 5 gives one quarter and 0xFFFFFFFF gives three.
    const std::deque<std::uint32_t> turns = {0, 1, 2, 3, 4, 5, 6, 7, 0xFFFFFFFFu};
    CTileRotate* game = Open(turns);
    ASSERT_NE(game, nullptr);
    CGameBoard* board = game->GetBoard();
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->GetTileWidth(), 30);
    int turn = 0;
    // The deal goes down each column before the next one, so the second value belongs to tile (0,
    // 1) and not to (1, 0).
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 3; ++y, ++turn)
            EXPECT_FLOAT_EQ(board->TileAt(x, y)->GetRotation(), static_cast<float>(turns[turn] & 3u) * 1.5707964f);
    EXPECT_FALSE(board->IsSolved());
}

TEST_F(TileRotateTest, FourClicksTurnATileBackToExactlyZeroEachWithItsSound)
{
    // The 1 turns tile (0, 0), which stays turned throughout, so the clicks on the middle tile
    // never solve the board.
    CTileRotate* game = Open({1});
    ASSERT_NE(game, nullptr);
    qlCPickableObject* tile = game->GetBoard()->TileAt(1, 1);
    for (int click = 0; click < 4; ++click)
        EXPECT_TRUE(ClickCell(game, 1, 1));
    // The comparison is exact: the fourth quarter must give 0 itself and not a rounded sum close
    // to a whole turn.
    EXPECT_EQ(tile->GetRotation(), 0.0f);
    EXPECT_EQ(RecordedSounds::Played(), std::vector<std::string>(4, "audio/sfx/rotate.ogg once sfx"));
}

TEST_F(TileRotateTest, AMissPlaysNothingAndTurnsNothing)
{
    CTileRotate* game = Open({1});
    ASSERT_NE(game, nullptr);
    qlPoint outside(900, 700);
    // The game takes the click even though it hits no tile; silence and the unchanged angle are
    // what mark it as a miss.
    EXPECT_TRUE(game->OnMouseDown(&outside));
    EXPECT_TRUE(RecordedSounds::Played().empty());
    EXPECT_FLOAT_EQ(game->GetBoard()->TileAt(0, 0)->GetRotation(), 1.5707964f);
}

TEST_F(TileRotateTest, TheSolvingClickRequestsTheOutroOnce)
{
    SetStrings({{"mosaicc1m1", "The window is whole again."}});
    // Only the first tile starts turned, by three quarters: one click puts it upright.
    CTileRotate* game = Open({3});
    ASSERT_NE(game, nullptr);
    // Drawing alone must not complete the level while a tile is still turned.
    game->Draw();
    game->Draw();
    EXPECT_FALSE(game->IsLevelCompleteLatched());

    ClickCell(game, 0, 0);
    EXPECT_TRUE(game->GetBoard()->IsSolved());
    EXPECT_TRUE(game->IsLevelCompleteLatched());
    ASSERT_NE(Outro(), nullptr);
    EXPECT_EQ(Outro()->GetConversationName(), "mosaic");
    EXPECT_EQ(Outro()->GetPage(), 1);

    // Later clicks still turn tiles, but ask for no second outro.
    for (int click = 0; click < 4; ++click)
        ClickCell(game, 0, 0);
    // The four extra clicks bring the tile upright once more, so the board is solved a second time
    // and the page must still not move. With the solving click they make five sounds.
    EXPECT_EQ(Outro()->GetPage(), 1);
    EXPECT_EQ(RecordedSounds::Played().size(), 5u);
}

TEST_F(TileRotateTest, AnUprightDealIsDealtAgain)
{
    // Nine upright tiles first; the second deal turns the last tile.
    std::deque<std::uint32_t> turns(17, 0u);
    // The 18th value ends the second deal of nine and falls to tile (2, 2), which it turns by two
    // quarters.
    turns.push_back(2);
    CTileRotate* game = Open(turns);
    ASSERT_NE(game, nullptr);
    EXPECT_FALSE(game->GetBoard()->IsSolved());
    EXPECT_FLOAT_EQ(game->GetBoard()->TileAt(2, 2)->GetRotation(), 2 * 1.5707964f);
    // Nothing is left in the queue, so the upright deal was thrown away whole and a full second
    // one was drawn.
    EXPECT_TRUE(m_fakes.platform.randomValues.empty());
}

TEST_F(TileRotateTest, SkipLeavesTheScreenWithTheSolvingClick)
{
    m_windows->RegisterWindowType("DelayedButton", &CDelayedButton::Create);
    CTileRotate* game = Open({3});
    ASSERT_NE(game, nullptr);
    Assets({{"scripts/skip.lua", "MakeDialog{DelayedButton{name = 'skip', w = 200, h = 56}}"}});
    RunFile("scripts/skip.lua");
    TWindow* skip = FindWindow<CDelayedButton>("skip");
    ASSERT_NE(skip, nullptr);
    // The button has to be visible beforehand, or finding it hidden after the click would prove
    // nothing.
    EXPECT_TRUE(skip->HasFlags(TWindow::FlagVisible));
    // Three quarters and one more make a whole turn, so this click solves the board and hides the
    // button within the same call, before any Draw or Update.
    ClickCell(game, 0, 0);
    ASSERT_TRUE(game->IsLevelCompleteLatched());
    EXPECT_FALSE(skip->HasFlags(TWindow::FlagVisible)) << "nothing is left to skip";
}

} // namespace
} // namespace HV50
