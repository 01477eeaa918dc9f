/*
 * Plays CMatchThree through mouse presses: the first click picks and tints a piece, the second
 * exchanges it with another, and a line of four that results vanishes within the same click.
 * Layout queues the random values for the pieces and for a shuffle that changes nothing, and has
 * to run before Open, which uses them up while the window is built. The tests then read the board
 * behind the window. Without any piece keys the window opens without a board.
 */
#include "game/adventure/qlCMovingObject.h"
#include "game/framework/qlISprite.h"
#include "game/framework/qlITexture.h"
#include "game/minigames/CMatchThree.h"
#include "game/minigames/CMatchThreeBoard.h"
#include "tests/game/adventure/LevelWindowFixture.h"
#include "tests/game/adventure/ProbeLevel.h"
#include "tests/game/framework/kit/FakeSprite.h"

#include <gtest/gtest.h>

namespace HV50
{
namespace
{

// A 4 x 4 game of 64 x 64 pieces with cell (0, 0) centred at (100, 100).
class MatchThreeTest : public LevelWindowFixture
{
protected:
    // The piece keys go last in the level's entries, so a test can add further keys such as a
    // sound, or pass an empty text to name no pieces at all.
    CMatchThree* Open(const std::string& pieceKeys = "piece1 = 'a', piece2 = 'b', piece3 = 'c'")
    {
        for (const char* piece : {"a", "b", "c"})
            m_factory.AddTexture(piece, 64, 64);
        m_windows->RegisterWindowType("MatchThree", &CMatchThree::Create);
        LevelAssets("levelName = 'shells', act1NextLev = 'scripts/levels/hall.lua', gridXSize = 4, gridYSize = 4, "
                    "xOrigin = 100, yOrigin = 100, " + pieceKeys,
                    "MatchThree");
        EXPECT_TRUE(m_windows->RunScriptFile(m_root, "scripts/level.lua"));
        return FindWindow<CMatchThree>("level");
    }
    // The pieces drawn for the rows (top first, one letter per column), then a shuffle that
    // swaps every cell with itself.
    void Layout(const std::vector<std::string>& rows)
    {
        // The pieces take the first 16 values, down one column after the other; the letter a is 0,
        // b is 1 and c is 2.
        for (int x = 0; x < 4; ++x)
            for (int y = 0; y < 4; ++y)
                m_fakes.platform.randomValues.push_back(static_cast<std::uint32_t>(rows[y][x] - 'a'));
        // The shuffle takes two values per cell, the x and y of the partner. Giving each cell its
        // own coordinates uses up 32 values and leaves the layout as written.
        for (int x = 0; x < 4; ++x)
            for (int y = 0; y < 4; ++y)
                m_fakes.platform.randomValues.insert(m_fakes.platform.randomValues.end(),
                                                     {static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)});
    }
    static bool Click(CMatchThree* game, int x, int y)
    {
        // The centre of the cell: (3, 2) becomes (292, 228). Cells outside the grid give points
        // beside the board.
        qlPoint point(100 + 64 * x, 100 + 64 * y);
        return game->OnMouseDown(&point);
    }
    static char KindAt(CMatchThree* game, int x, int y)
    {
        const qlCMovingObject* tile = game->GetBoard()->MovingTileAt(x, y);
        return tile->IsPresent() ? tile->GetSprite()->GetTexture()->GetName().c_str()[0] : '.';
    }
    static qlCColourKV Colour(CMatchThree* game, int x, int y)
    {
        return game->GetBoard()->MovingTileAt(x, y)->GetSpriteColour();
    }

    RecordedSounds m_sounds;
};

TEST_F(MatchThreeTest, TwoClicksExchangeAnyTwoPiecesAtOnceAndTheSameTileTwiceNothing)
{
    // No line of four stands here, and the exchange of (0, 0) and (3, 2) makes none either, so
    // both pieces are still there to be checked.
    Layout({"abca", "bcab", "cabc", "bcab"});
    CMatchThree* game = Open("piece1 = 'a', piece2 = 'b', piece3 = 'c', swapSFX = 'audio/sfx/swap.ogg'");
    ASSERT_NE(game, nullptr);
    ASSERT_NE(game->GetBoard(), nullptr);
    qlCPickableObject* first = game->GetBoard()->TileAt(0, 0);
    qlCPickableObject* far = game->GetBoard()->TileAt(3, 2);

    EXPECT_TRUE(Click(game, 0, 0));
    EXPECT_EQ(game->GetFirstPick(), first);
    EXPECT_FLOAT_EQ(Colour(game, 0, 0).r, 1.0f);
    EXPECT_FLOAT_EQ(Colour(game, 0, 0).g, 0.0f);
    EXPECT_FLOAT_EQ(Colour(game, 0, 0).a, 0.5f);
    EXPECT_TRUE(Click(game, 3, 2));
    // The two cells lie far apart, as a swap does not ask for neighbours. Positions change in the
    // same click: column 0 is at 100, row 2 at 100 + 2 * 64 = 228.
    EXPECT_EQ(game->GetBoard()->TileAt(0, 0), far);
    EXPECT_EQ(game->GetBoard()->TileAt(3, 2), first);
    EXPECT_FLOAT_EQ(far->GetSprite()->GetPosition().x, 100.0f);
    EXPECT_FLOAT_EQ(first->GetSprite()->GetPosition().y, 228.0f);
    EXPECT_FLOAT_EQ(Colour(game, 0, 0).g, 1.0f);
    EXPECT_FLOAT_EQ(Colour(game, 3, 2).a, 1.0f);
    EXPECT_EQ(game->GetFirstPick(), nullptr);
    EXPECT_EQ(RecordedSounds::Played(), std::vector<std::string>{"audio/sfx/swap.ogg once sfx"});

    // The second click on the same tile drops the pick and takes the tint off again.
    EXPECT_TRUE(Click(game, 1, 1));
    EXPECT_TRUE(Click(game, 1, 1));
    EXPECT_EQ(game->GetFirstPick(), nullptr);
    EXPECT_EQ(RecordedSounds::Played().size(), 1u) << "nothing was swapped";
    EXPECT_FLOAT_EQ(Colour(game, 1, 1).g, 1.0f);
    // The point is (676, 676), beyond the last piece, so the click is not taken.
    EXPECT_FALSE(Click(game, 9, 9));
}

TEST_F(MatchThreeTest, ASwapThatMakesALineOfFourClearsItAtOnce)
{
    Layout({"bcab", "bacc", "bcaa", "abcb"});
    CMatchThree* game = Open();
    ASSERT_NE(game, nullptr);
    // Column 0 reads b b b a and the piece at (1, 3) is a b. Exchanging the two completes four b
    // in the column, while the a goes to (1, 3) and stays.
    Click(game, 0, 3);
    Click(game, 1, 3);
    EXPECT_TRUE(RecordedSounds::Played().empty()) << "a level that names no swap sound swaps silently";
    for (int y = 0; y < 4; ++y)
        EXPECT_EQ(KindAt(game, 0, y), '.') << y;
    EXPECT_EQ(KindAt(game, 1, 3), 'a');
}

TEST_F(MatchThreeTest, WithoutPiecesTheLevelStillRunsWithNoBoard)
{
    CMatchThree* game = Open("");
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->GetBoard(), nullptr);
    EXPECT_TRUE(Logged("gives no piece1"));
    EXPECT_EQ(game->GetLevelName(), "shells");
    // Drawing and clicking have to work with a null board; the click finds nothing and is refused.
    game->Draw();
    EXPECT_FALSE(Click(game, 0, 0));
}

} // namespace
} // namespace HV50
