/*
 * Tests CMatchThreeBoard without its game window: pieces are laid out from rows of letters, lines
 * of four are cleared, columns fall and the top is refilled. The letters become queued random
 * values, and the state is read back as letters from each tile's texture name, so whole boards can
 * be compared as text. ClearMatches only marks tiles as removed; Update then moves gaps up, lets
 * pieces fall over many frames and makes new pieces at the top.
 */
#include "game/adventure/qlCMovingObject.h"
#include "game/framework/qlISprite.h"
#include "game/framework/qlITexture.h"
#include "game/framework/qlIWindowStyle.h"
#include "game/minigames/CMatchThreeBoard.h"
#include "tests/game/framework/kit/FakeSprite.h"
#include "tests/game/framework/kit/ScopedFrameworkFakes.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace HV50
{
namespace
{

// Level keys from a table.
class MapStyle : public qlIWindowStyle
{
public:
    explicit MapStyle(std::map<std::string, std::string> values) : m_values(std::move(values)) {}
    // An unknown key gives an empty string, which is how the board learns that a level names no
    // such piece.
    TString GetString(const TString& key) override
    {
        const auto found = m_values.find(key.c_str());
        return found != m_values.end() ? TString(found->second.c_str()) : TString();
    }

private:
    std::map<std::string, std::string> m_values;
};

// Boards of 64 x 64 pieces "a" to "e" whose cell (0, 0) is centred at (100, 200).
class MatchThreeBoardTest : public ::testing::Test
{
protected:
    // One text per row, top first, one piece letter per column.
    std::unique_ptr<CMatchThreeBoard> MakeBoard(const std::vector<std::string>& rows)
    {
        const int columns = static_cast<int>(rows.front().size());
        const int rowCount = static_cast<int>(rows.size());
        // The letters stand in the order of the keys, so the random value 0 picks a and 4 picks e.
        MapStyle style({{"piece1", "a"}, {"piece2", "b"}, {"piece3", "c"}, {"piece4", "d"}, {"piece5", "e"}});
        for (const char* piece : {"a", "b", "c", "d", "e"})
            m_fakes.factory.AddTexture(piece, 64, 64);
        auto board = std::make_unique<CMatchThreeBoard>(qlV3d(100.0f, 200.0f, 0.0f), columns, rowCount,
                                                        columns * rowCount);
        board->LoadPieces(&style);
        // Queued down one column after the other, the order in which the board draws its pieces,
        // and before the board is filled. Rows "abc" and "dea" are queued as a d b e c a, that is
        // 0 3 1 4 2 0.
        for (int x = 0; x < columns; ++x)
            for (int y = 0; y < rowCount; ++y)
                m_fakes.platform.randomValues.push_back(static_cast<std::uint32_t>(rows[y][x] - 'a'));
        board->Load();
        board->ResetTiles();
        return board;
    }
    // The rows as letters, "." for a removed tile.
    static std::vector<std::string> Kinds(const CMatchThreeBoard& board)
    {
        std::vector<std::string> rows(board.GetGridYSize(), std::string(board.GetGridXSize(), '?'));
        for (int x = 0; x < board.GetGridXSize(); ++x)
            for (int y = 0; y < board.GetGridYSize(); ++y)
            {
                const qlCMovingObject* tile = board.MovingTileAt(x, y);
                // A removed tile is still an object in its cell and only says that it is not
                // present, so the pointer can be used without a null check. The first letter of
                // the texture name is the kind.
                rows[y][x] = tile->IsPresent() ? tile->GetSprite()->GetTexture()->GetName().c_str()[0] : '.';
            }
        return rows;
    }
    // A 6 x 6 background of "a" to "d" with no two equal neighbours in any of the four directions.
    static std::vector<std::string> Background()
    {
        std::vector<std::string> rows(6, std::string(6, 'a'));
        for (int x = 0; x < 6; ++x)
            for (int y = 0; y < 6; ++y)
                rows[y][x] = static_cast<char>('a' + (x + 2 * y) % 4);
        return rows;
    }
    static qlV3d PositionOf(const qlCMovingObject* tile) { return tile->GetSprite()->GetPosition(); }

    ScopedFrameworkFakes m_fakes;
};

TEST_F(MatchThreeBoardTest, CellsArePieceSizedAroundTheOriginAndTheRandomPiecesFollowScanOrder)
{
    auto board = MakeBoard({"abc", "dea"});
    EXPECT_EQ(board->GetTileWidth(), 64);
    EXPECT_EQ(board->GetTileHeight(), 64);
    EXPECT_EQ(Kinds(*board), (std::vector<std::string>{"abc", "dea"}));
    const qlCMovingObject* tile = board->MovingTileAt(2, 1);
    EXPECT_EQ(tile->GetName(), "gameTile 2,1");
    // Here the origin is the centre of cell (0, 0) and not of the whole grid, so cell (2, 1) is
    // centred at (228, 264).
    EXPECT_FLOAT_EQ(PositionOf(tile).x, 100.0f + 2 * 64);
    EXPECT_FLOAT_EQ(PositionOf(tile).y, 200.0f + 64);
    EXPECT_FLOAT_EQ(tile->GetStartPosition().x, PositionOf(tile).x);
    EXPECT_EQ(std::static_pointer_cast<FakeSprite>(board->GetRootSprite())->children.size(), 6u);
}

TEST_F(MatchThreeBoardTest, OnlyLinesOfExactlyFourVanishInEveryDirection)
{
    struct Case
    {
        // The first cell of the line, the step from one cell to the next, and the number of cells.
        int x, y, dx, dy, length;
    };
    // Lines of five touch the grid's edge once with their start and once with their end. Each
    // holds two runs of four, one with a fifth piece after it and one with a fifth before it, so a
    // scan has to look both ways.
    const Case cases[] = {
        {0, 2, 1, 0, 3}, {1, 2, 1, 0, 4}, {0, 2, 1, 0, 5}, {1, 0, 1, 0, 5},  //
        {3, 0, 0, 1, 3}, {3, 1, 0, 1, 4}, {3, 0, 0, 1, 5}, {3, 1, 0, 1, 5},  //
        {0, 0, 1, 1, 3}, {1, 1, 1, 1, 4}, {0, 0, 1, 1, 5}, {1, 0, 1, 1, 5},  //
        {0, 5, 1, -1, 3}, {1, 4, 1, -1, 4}, {0, 5, 1, -1, 5}, {1, 5, 1, -1, 5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "from " << c.x << "," << c.y << " along " << c.dx << "," << c.dy
                                        << ", length " << c.length);
        std::vector<std::string> rows = Background();
        for (int k = 0; k < c.length; ++k)
            rows[c.y + k * c.dy][c.x + k * c.dx] = 'e';
        auto board = MakeBoard(rows);
        board->ClearMatches();
        std::vector<std::string> expected = rows;
        if (c.length == 4)
            for (int k = 0; k < 4; ++k)
                expected[c.y + k * c.dy][c.x + k * c.dx] = '.';
        // For lengths 3 and 5 this is the unchanged layout, so it also shows that nothing else on
        // the board was cleared.
        EXPECT_EQ(Kinds(*board), expected);
    }
}

TEST_F(MatchThreeBoardTest, MovingPiecesNeverMatchAndARemovedPieceCountsInNoLaterScan)
{
    std::vector<std::string> rows = Background();
    rows[5] = "eeeeab";
    auto board = MakeBoard(rows);
    // The tile rests at (228, 520), so a target 80 pixels lower sets it moving. That breaks the
    // row of four into two and one, and nothing may be cleared.
    board->MovingTileAt(2, 5)->SetTarget(qlV3d(228.0f, 600.0f, 1.0f));
    board->ClearMatches();
    EXPECT_EQ(Kinds(*board), rows);

    // The row goes first; without its corner the column is only three long.
    rows = Background();
    rows[5] = "eeeeab";
    // Column 0 now holds e in rows 2 to 5 and shares the corner (0, 5) with the row. Clearing the
    // row takes the corner away, and three pieces are left standing.
    for (int y = 2; y < 5; ++y)
        rows[y][0] = 'e';
    board = MakeBoard(rows);
    board->ClearMatches();
    std::vector<std::string> expected = rows;
    expected[5] = "....ab";
    EXPECT_EQ(Kinds(*board), expected);
}

TEST_F(MatchThreeBoardTest, AColumnSettlesCellByCellAndTheTopRefillsOnlyOnceTheCellBelowRests)
{
    auto board = MakeBoard({"abcd", "bcda", "eeee"});
    board->ClearMatches();
    ASSERT_EQ(Kinds(*board)[2], "....");
    // The pointers stay with the pieces and not with the cells, so they show where each piece has
    // gone.
    qlCMovingObject* middle = board->MovingTileAt(0, 1);
    qlCMovingObject* top = board->MovingTileAt(0, 0);

    board->Update();
    // In one pass the gap rises to the top, and both pieces start their one-cell fall.
    EXPECT_EQ(board->MovingTileAt(0, 2), middle);
    EXPECT_EQ(board->MovingTileAt(0, 1), top);
    EXPECT_FALSE(board->MovingTileAt(0, 0)->IsPresent());
    // The grid runs ahead of the picture: the pieces already belong to their new cells while their
    // sprites are still falling towards them.
    EXPECT_TRUE(middle->IsMoving());
    EXPECT_TRUE(top->IsMoving());

    int frames = 1;
    // The limit of 100 frames only keeps a board that fails to refill from looping for ever.
    while (!board->MovingTileAt(0, 0)->IsPresent() && frames < 100)
    {
        // Read before Update, because the piece below may come to rest in the same call that
        // refills the top.
        const bool belowMoving = board->MovingTileAt(0, 1)->IsMoving();
        board->Update();
        ++frames;
        EXPECT_FALSE(board->MovingTileAt(0, 0)->IsPresent() && belowMoving)
            << "refilled while the cell below still moved, frame " << frames;
    }
    // The 64 pixel fall has to be seen as a movement over many frames; a jump would refill the top
    // much sooner.
    EXPECT_GE(frames, 20);
    EXPECT_LT(frames, 100);
    for (int y = 1; y < 3; ++y)
    {
        const qlCMovingObject* settled = board->MovingTileAt(0, y);
        EXPECT_FALSE(settled->IsMoving());
        EXPECT_FLOAT_EQ(PositionOf(settled).x, 100.0f);
        EXPECT_FLOAT_EQ(PositionOf(settled).y, 200.0f + 64 * y);
    }
    // Both upper rows have come down by one. The queue was used up by the layout, and the new
    // pieces come out as a.
    EXPECT_EQ(Kinds(*board), (std::vector<std::string>{"aaaa", "abcd", "bcda"}));
    EXPECT_FLOAT_EQ(PositionOf(board->MovingTileAt(0, 0)).y, 200.0f);

    // Settled: no further piece is made.
    const std::size_t sprites = m_fakes.factory.sprites.size();
    // A new piece needs a new sprite, so a count that stays the same over 30 frames shows that the
    // refill has stopped.
    for (int frame = 0; frame < 30; ++frame)
        board->Update();
    EXPECT_EQ(m_fakes.factory.sprites.size(), sprites);
}

TEST_F(MatchThreeBoardTest, AOneRowBoardRefillsAtOnce)
{
    auto board = MakeBoard({"eeee"});
    board->ClearMatches();
    ASSERT_EQ(Kinds(*board)[0], "....");
    m_fakes.platform.randomValues = {1, 2, 3, 4};
    // The top row is also the bottom one, so there is no cell below to wait for. One Update fills
    // the four cells from left to right, taking the queued values in order.
    board->Update();
    EXPECT_EQ(Kinds(*board)[0], "bcde");
}

TEST_F(MatchThreeBoardTest, OnlyPresentPiecesAtRestCanBePicked)
{
    auto board = MakeBoard({"ab", "cd"});
    qlPoint cell(164, 264);
    EXPECT_EQ(board->HitTest(&cell), board->MovingTileAt(1, 1));
    // The target is one cell below the tile's centre, 264 + 64 = 328. The sprite has not moved yet
    // and still covers the point, so the miss comes from the tile being under way.
    board->MovingTileAt(1, 1)->SetTarget(qlV3d(164.0f, 328.0f, 1.0f));
    EXPECT_EQ(board->HitTest(&cell), nullptr);
    board->MovingTileAt(1, 1)->SetTarget(qlV3d());
    board->MovingTileAt(1, 1)->SetPresent(false);
    EXPECT_EQ(board->HitTest(&cell), nullptr);
}

TEST_F(MatchThreeBoardTest, WithoutPiecesTheBoardHasNothingToShowOrRefill)
{
    MapStyle none({});
    auto board = std::make_unique<CMatchThreeBoard>(qlV3d(100.0f, 200.0f, 0.0f), 2, 2, 4);
    board->LoadPieces(&none);
    EXPECT_FALSE(board->HasPieces());
    // The calls below have to cope with tiles that exist but have no sprite, as the last check
    // shows.
    board->Load();
    board->ResetTiles();
    board->ClearMatches();
    board->Update();
    qlPoint cell(100, 200);
    EXPECT_EQ(board->HitTest(&cell), nullptr);
    EXPECT_EQ(board->MovingTileAt(0, 0)->GetSprite(), nullptr);
}

} // namespace
} // namespace HV50
