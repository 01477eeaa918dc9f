/*
 * Checks CGameBoard on its own, with no game window around it: how it cuts a picture into tiles,
 * finds the tile under a point, swaps, slides and turns tiles, and decides that the picture is
 * whole. A test makes a loaded board over a fake texture, changes it through one operation and
 * then compares cells with sprite positions, since the two have to stay in step. Random operations
 * read values queued on the fake platform just before the call.
 */
#include "game/adventure/qlCPickableObject.h"
#include "game/framework/qlIDrawSpec.h"
#include "game/framework/qlISprite.h"
#include "game/minigames/CGameBoard.h"
#include "tests/game/framework/kit/FakeSprite.h"
#include "tests/game/framework/kit/ScopedFrameworkFakes.h"

#include <gtest/gtest.h>

namespace HV50
{
namespace
{

// Half of pi, in radians.
constexpr float kQuarterTurn = 1.5707964f;

// A board whose cells the test can empty.
class TestBoard : public CGameBoard
{
public:
    using CGameBoard::CGameBoard;
    // The grid is indexed by column first. Resetting the pointer destroys the tile, so a raw
    // pointer taken from TileAt for this cell must not be used afterwards.
    void Empty(int x, int y) { columns[x][y].reset(); }
};

class GameBoardTest : public ::testing::Test
{
protected:
    // A loaded board over a 100 x 70 picture centred at (500, 400).
    std::unique_ptr<TestBoard> MakeBoard(std::uint16_t columns, std::uint16_t rows, int tileCount = -1)
    {
        m_fakes.factory.AddTexture("find/picture.png", 100, 70);
        // A negative tile count, the default, stands for a full grid; 3 x 3 with 8 leaves one gap
        // for the sliding tests.
        auto board = std::make_unique<TestBoard>("find/picture.png", qlV3d(500.0f, 400.0f, 0.0f), columns, rows,
                                                 tileCount < 0 ? columns * rows : tileCount);
        board->Load();
        return board;
    }
    static qlV3d PositionOf(qlCPickableObject* tile) { return tile->GetSprite()->GetPosition(); }

    // The boards are locals of the tests, so they are gone before these fakes are.
    ScopedFrameworkFakes m_fakes;
};

TEST_F(GameBoardTest, TilesCutThePictureRoundingDownAndSitAtTheirCellCentres)
{
    auto board = MakeBoard(3, 2);
    // 100 / 3 and 70 / 2: the column of pixels left over at the right is never shown.
    EXPECT_EQ(board->GetTileWidth(), 33);
    EXPECT_EQ(board->GetTileHeight(), 35);
    for (int x = 0; x < 3; ++x)
    {
        for (int y = 0; y < 2; ++y)
        {
            SCOPED_TRACE(testing::Message() << "cell " << x << "," << y);
            qlCPickableObject* tile = board->TileAt(x, y);
            ASSERT_NE(tile, nullptr);
            EXPECT_EQ(tile->GetName(), TString::Printf("pick-gameTile %d,%d", x, y));
            // Right and bottom lie just past the last pixel, so their distance from left and top
            // is the tile's full size.
            const qlRect source = tile->GetSprite()->GetDrawSpec()->GetSourceRect();
            EXPECT_EQ(source.left, 33 * x);
            EXPECT_EQ(source.top, 35 * y);
            EXPECT_EQ(source.right - source.left, 33);
            EXPECT_EQ(source.bottom - source.top, 35);
            const qlV3d position = PositionOf(tile);
            // The grid starts at the picture's left edge, 500 - 50 = 450, and not half of the 99
            // used pixels from the centre. The column centres are 466.5, 499.5 and 532.5.
            EXPECT_FLOAT_EQ(position.x, 500.0f - 50.0f + 33.0f * x + 16.5f);
            EXPECT_FLOAT_EQ(position.y, 400.0f - 35.0f + 35.0f * y + 17.5f);
            EXPECT_FLOAT_EQ(tile->GetStartPosition().x, position.x);
            EXPECT_FLOAT_EQ(tile->GetStartPosition().y, position.y);
        }
    }
    EXPECT_EQ(std::static_pointer_cast<FakeSprite>(board->GetRootSprite())->children.size(), 6u);
    EXPECT_TRUE(board->IsSolved());
}

// Tiles are dealt down one column after the other, so with 8 tiles for 9 cells it is (2, 2) that
// stays empty.
TEST_F(GameBoardTest, ATileCountShortOfTheGridLeavesTheLastCellsEmpty)
{
    auto board = MakeBoard(3, 3, 8);
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 3; ++y)
            EXPECT_EQ(board->TileAt(x, y) == nullptr, x == 2 && y == 2) << x << "," << y;
}

TEST_F(GameBoardTest, WhereSpritesOverlapTheFirstTileInScanOrderIsHit)
{
    // Each fake sprite covers the whole 100 x 70 picture around its cell centre, so neighbours
    // overlap: (520, 420) lies on the tiles of cells (1,1) and (2,1) only.
    auto board = MakeBoard(3, 2);
    // The fakes reach 50 pixels to each side and 35 up and down. Column 0 ends at 466.5 + 50 =
    // 516.5 and row 0 at 382.5 + 35 = 417.5, so both miss the point.
    qlPoint inside(520, 420);
    EXPECT_EQ(board->HitTest(&inside), board->TileAt(1, 1));
    // A hidden sprite is passed over, which lets the next tile in the scan take the hit.
    board->TileAt(1, 1)->GetSprite()->SetVisible(false);
    EXPECT_EQ(board->HitTest(&inside), board->TileAt(2, 1));
    qlPoint outside(50, 50);
    EXPECT_EQ(board->HitTest(&outside), nullptr);
}

TEST_F(GameBoardTest, SwapTilesExchangesCellsAndPositionsButNotATileWithItself)
{
    auto board = MakeBoard(2, 2);
    qlCPickableObject* a = board->TileAt(0, 0);
    qlCPickableObject* b = board->TileAt(1, 1);
    const qlV3d aHome = PositionOf(a);
    const qlV3d bHome = PositionOf(b);

    // Done while the board is still whole, so that a self-swap that lost or moved the tile would
    // show at once.
    board->SwapTiles(a, a);
    EXPECT_EQ(board->TileAt(0, 0), a);
    EXPECT_FLOAT_EQ(PositionOf(a).x, aHome.x);
    EXPECT_TRUE(board->IsSolved());

    board->SwapTiles(a, b);
    EXPECT_EQ(board->TileAt(0, 0), b);
    EXPECT_EQ(board->TileAt(1, 1), a);
    EXPECT_FLOAT_EQ(PositionOf(a).x, bHome.x);
    EXPECT_FLOAT_EQ(PositionOf(b).y, aHome.y);
    EXPECT_FALSE(board->IsSolved());
}

TEST_F(GameBoardTest, SlideTileIntoGapTriesLeftRightUpDownInThatOrder)
{
    struct Case
    {
        const char* what;
        // Cells to empty around the centre tile at (1, 1). Rows count downwards, so (1, 0) is up
        // and (1, 2) is down.
        std::vector<std::pair<int, int>> gaps;
        std::pair<int, int> expected;
    };
    const Case cases[] = {
        {"left before right", {{0, 1}, {2, 1}}, {0, 1}},
        {"right before up", {{2, 1}, {1, 0}}, {2, 1}},
        {"up before down", {{1, 0}, {1, 2}}, {1, 0}},
        {"down", {{1, 2}}, {1, 2}},
        {"no gap beside it", {{0, 0}}, {1, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new board for each case, because gaps and moved tiles would otherwise carry over to
        // the next one.
        auto board = MakeBoard(3, 3);
        for (const auto& [x, y] : c.gaps)
            board->Empty(x, y);
        qlCPickableObject* centre = board->TileAt(1, 1);
        board->SlideTileIntoGap(centre);
        EXPECT_EQ(board->TileAt(c.expected.first, c.expected.second), centre);
        const qlV3d cell = board->CellCentre(c.expected.first, c.expected.second);
        EXPECT_FLOAT_EQ(PositionOf(centre).x, cell.x);
        EXPECT_FLOAT_EQ(PositionOf(centre).y, cell.y);
    }
}

TEST_F(GameBoardTest, SlideRandomTileMovesTheChosenNeighbourAndNeverStepsOffTheGrid)
{
    // Gap at (2,2); a = row bit, b = column bit, c = 1 picks the column step: (1,2) moves in.
    auto board = MakeBoard(3, 3, 8);
    qlCPickableObject* moved = board->TileAt(1, 2);
    m_fakes.platform.randomValues = {1, 0, 1};
    board->SlideRandomTile();
    EXPECT_EQ(board->TileAt(2, 2), moved);
    EXPECT_EQ(board->TileAt(1, 2), nullptr);

    // One column: the column step from column 0 would go to a column that does not exist.
    auto narrow = MakeBoard(1, 3, 2);
    // The gap is at (0, 2). The move is dropped altogether: (0, 1), the only tile beside the gap,
    // stays where it is although it could have moved in.
    m_fakes.platform.randomValues = {0, 0, 1};
    narrow->SlideRandomTile();
    EXPECT_EQ(narrow->TileAt(0, 2), nullptr);
    EXPECT_NE(narrow->TileAt(0, 1), nullptr);
}

TEST_F(GameBoardTest, SolvedMeansWithinATenthOfAPixelOfHomeAndExactlyUpright)
{
    auto board = MakeBoard(2, 2);
    qlCPickableObject* tile = board->TileAt(1, 0);
    const qlV3d home = tile->GetStartPosition();
    // Both axes are off by 0.09, one in each direction, so the tolerance has to work on the size
    // of the difference and not on its sign.
    qlV3d moved(home.x + 0.09f, home.y - 0.09f, home.z);
    tile->GetSprite()->SetPosition(&moved);
    EXPECT_TRUE(board->IsSolved());
    // The y offset is still within the limit, so x alone makes the board unsolved.
    moved.x = home.x + 0.2f;
    tile->GetSprite()->SetPosition(&moved);
    EXPECT_FALSE(board->IsSolved());
    board->ResetTiles();
    EXPECT_TRUE(board->IsSolved());

    tile->Rotate(kQuarterTurn);
    EXPECT_FALSE(board->IsSolved());
    // Three more turns complete the circle. The angle has to come back to exactly 0 and not to a
    // full turn or a rounding remainder, because the solved check allows no tolerance on rotation.
    for (int turn = 0; turn < 3; ++turn)
        tile->Rotate(kQuarterTurn);
    EXPECT_EQ(tile->GetRotation(), 0.0f);
    EXPECT_TRUE(board->IsSolved());
}

TEST_F(GameBoardTest, RandomRotationsAreQuarterTurnsFromTheLowBits)
{
    auto board = MakeBoard(2, 2);
    // The last two bits give the number of quarter turns: 4 gives 0, 5 gives 1, 6 gives 2. The
    // largest value gives 3, which a signed remainder would turn into -1.
    m_fakes.platform.randomValues = {4, 5, 6, 0xFFFFFFFFu};
    board->RandomizeRotations();
    const float expected[] = {0.0f, 1.0f, 2.0f, 3.0f};
    const std::pair<int, int> scan[] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    for (int i = 0; i < 4; ++i)
    {
        qlCPickableObject* tile = board->TileAt(scan[i].first, scan[i].second);
        EXPECT_FLOAT_EQ(tile->GetRotation(), expected[i] * kQuarterTurn);
        // The sprite is told its angle even when the turn is 0, as for the first tile.
        EXPECT_EQ(std::static_pointer_cast<FakeSprite>(tile->GetSprite())->calls.back(), "SetRotation");
    }
}

} // namespace
} // namespace HV50
