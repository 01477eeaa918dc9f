// No mini-game whose start is dealt opens solved: the deal runs again while it leaves the puzzle
// solved. Each game is dealt 10,000 times from a seeded generator on a board so small that a plain
// deal is often solved; the generator counts its values, which shows the deals that were made
// again.
#include "game/minigames/CFlipsaw.h"
#include "game/minigames/CGameBoard.h"
#include "game/minigames/CJigsaw.h"
#include "game/minigames/CMatchThreeBoard.h"
#include "game/minigames/CPairsGame.h"
#include "game/minigames/CSliderSquare.h"
#include "game/minigames/CTileRotate.h"
#include "game/minigames/CTileRotateChain.h"
#include "game/minigames/UnsolvedDeal.h"
#include "tests/game/minigames/PictureGameFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>

namespace HV50
{
namespace
{

constexpr int kDeals = 10000;

class UnsolvedDealTest : public PictureGameFixture
{
protected:
    void SetUp() override
    {
        PictureGameFixture::SetUp();
        m_fakes.platform.randomGenerator = [this]
        {
            ++m_randomValues;
            return m_generator();
        };
    }
    // Deals kDeals times; the number of deals that left the puzzle solved.
    int SolvedDeals(const std::function<void()>& deal, const std::function<bool()>& isSolved)
    {
        m_randomValues = 0;
        int solved = 0;
        for (int n = 0; n < kDeals; ++n)
        {
            deal();
            solved += isSolved() ? 1 : 0;
        }
        return solved;
    }
    // A board game of the type over a 60 x 60 picture.
    template <typename Game> Game* OpenBoard(const char* type, int columns, int rows, const char* textureKey)
    {
        m_factory.AddTexture("find/board/board.png", 60, 60);
        return Open<Game>(type, "levelName = 'board', act1NextLev = 'scripts/levels/hall.lua', gridXSize = " +
                                    std::to_string(columns) + ", gridYSize = " + std::to_string(rows) +
                                    ", xOrigin = 400, yOrigin = 300, " + textureKey + " = 'find/board/board.png'");
    }

    std::mt19937 m_generator{20240611u};
    long m_randomValues = 0;
};

TEST_F(UnsolvedDealTest, ADealIsMadeAgainWhileItLeavesThePuzzleSolvedAndAnUnsolvablePuzzleIsNamed)
{
    int deals = 0;
    EXPECT_TRUE(DealUnsolved("Probe", [&] { ++deals; }, [&] { return deals < 3; }));
    EXPECT_EQ(deals, 3);
    EXPECT_FALSE(Logged("Probe"));

    deals = 0;
    EXPECT_FALSE(DealUnsolved("Probe", [&] { ++deals; }, [] { return true; }));
    EXPECT_EQ(deals, kMaxDeals);
    EXPECT_TRUE(Logged("Probe: every one of 64 deals left the puzzle solved; it starts solved"));
}

TEST_F(UnsolvedDealTest, TileRotationNeverStartsWithEveryTileUpright)
{
    // Two tiles: one plain deal in 16 stands them both upright.
    CTileRotate* game = OpenBoard<CTileRotate>("GridRotate", 2, 1, "tileTexture");
    ASSERT_NE(game, nullptr);
    EXPECT_FALSE(game->GetBoard()->IsSolved());
    EXPECT_EQ(SolvedDeals([game] { game->Deal(); }, [game] { return game->GetBoard()->IsSolved(); }), 0);
    EXPECT_GT(m_randomValues, 2L * kDeals) << "two values a deal, and some deals made again";
}

TEST_F(UnsolvedDealTest, SlidingSquaresNeverStartWhole)
{
    // Three squares round one gap: the 100 slides often come back to the picture.
    CSliderSquare* game = OpenBoard<CSliderSquare>("SliderASquare", 2, 2, "TileTexture");
    ASSERT_NE(game, nullptr);
    EXPECT_FALSE(game->GetBoard()->IsSolved());
    EXPECT_EQ(SolvedDeals([game] { game->Deal(); }, [game] { return game->GetBoard()->IsSolved(); }), 0);
    EXPECT_GT(m_randomValues, 300L * kDeals) << "three values a slide, and some deals made again";
}

TEST_F(UnsolvedDealTest, TheFlipsawNeverStartsWhole)
{
    // Two tiles side by side: every other plain shuffle leaves them home.
    CFlipsaw* game = OpenBoard<CFlipsaw>("FlipsawWindow", 2, 1, "TileTexture");
    ASSERT_NE(game, nullptr);
    EXPECT_FALSE(game->GetBoard()->IsSolved());
    EXPECT_EQ(SolvedDeals([game] { game->Deal(); }, [game] { return game->GetBoard()->IsSolved(); }), 0);
    EXPECT_GT(m_randomValues, 4L * kDeals) << "two values a cell, and some deals made again";
}

TEST_F(UnsolvedDealTest, TheRotationChainNeverStartsWithEveryPieceUpright)
{
    // Three linked gears: each turns its partner back, and one plain deal in 16 cancels out.
    Picture("gears", {{"Background", 512, 384, 1024, 768},
                      {"pick-gear1", 200, 300, 60, 60},
                      {"pick-gear2", 300, 300, 60, 60},
                      {"pick-gear3", 400, 300, 60, 60}});
    CTileRotateChain* game = Open<CTileRotateChain>(
        "GridRotateChain", "levelName = 'gears', act1NextLev = 'scripts/levels/hall.lua', neighbour = 1, angle = 90");
    ASSERT_NE(game, nullptr);
    EXPECT_FALSE(game->IsSolved());
    // Every deal starts from upright: the turns never pile up past a whole turn.
    float widest = 0.0f;
    const auto deal = [&]
    {
        game->Scramble();
        for (const auto& gear : game->GetObjects())
            widest = std::max(widest, std::fabs(gear->GetRotation()));
    };
    EXPECT_EQ(SolvedDeals(deal, [game] { return game->IsSolved(); }), 0);
    EXPECT_GT(m_randomValues, 3L * kDeals) << "a value a gear, and some deals made again";
    EXPECT_LT(widest, 4 * CTileRotateChain::kQuarterTurn);
}

TEST_F(UnsolvedDealTest, PairsAreNeverDealtAsThePicturePaintedThem)
{
    // Two pairs: in one plain deal of six every card shows the picture painted at its place.
    const int places[] = {100, 200, 300, 400};
    const char* cards[] = {"pick-img1a", "pick-img1b", "pick-img2a", "pick-img2b"};
    std::vector<Layer> layers = {{"Background", 512, 384, 1024, 768}, {"reverse", 900, 700, 50, 50}};
    for (int n = 0; n < 4; ++n)
        layers.push_back({cards[n], places[n], 100, 50, 50});
    Picture("flags", layers);
    CPairsGame* game = Open<CPairsGame>("PairsWindow", "levelName = 'flags', act1NextLev = 'scripts/levels/hall.lua'");
    ASSERT_NE(game, nullptr);
    // Each place shows its own card or its partner, whose picture is the same.
    const auto asPainted = [&]
    {
        for (int n = 0; n < 4; ++n)
        {
            const int x = static_cast<int>(Object(*game, cards[n])->GetSpritePosition().x);
            if (x != places[n] && x != places[n ^ 1])
                return false;
        }
        return true;
    };
    EXPECT_FALSE(asPainted());
    EXPECT_EQ(SolvedDeals([game] { game->ShuffleCards(); }, asPainted), 0);
    EXPECT_GT(m_randomValues, 3L * kDeals) << "three values a deal, and some deals made again";
}

TEST_F(UnsolvedDealTest, AJigsawNeverStartsWithEveryPieceHome)
{
    // A tray of one slot right over the piece's home: only the random turn keeps it from fitting.
    Picture("photo", {{"Background", 512, 384, 1024, 768}, {"pick-piece1", 875, 150, 100, 100}});
    CJigsaw* game = Open<CJigsaw>("Jigsaw", "levelName = 'photo', act1NextLev = 'scripts/levels/hall.lua', "
                                            "stackOriginX = 800, stackOriginY = 100, xRange = 150, yRange = 100, "
                                            "rotatable = 1");
    ASSERT_NE(game, nullptr);
    qlCPickableObject* piece = Object(*game, "pick-piece1");
    const auto home = [piece] { return piece->IsAtStartPosition() && piece->GetRotation() == 0.0f; };
    ASSERT_TRUE(piece->IsAtStartPosition());
    EXPECT_FALSE(home());
    EXPECT_EQ(SolvedDeals([game] { game->Scatter(); }, home), 0);
    EXPECT_GT(m_randomValues, 1L * kDeals) << "a value for the turn, and some deals made again";
}

} // namespace
} // namespace HV50
