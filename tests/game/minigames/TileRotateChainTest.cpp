/*
 * Checks a puzzle of turning gears: the angles it is dealt, the turn that follows a click, the
 * linked mode in which a piece turns its partner back, and the outro after the solve. The random
 * values are queued before the level opens, because opening it makes the deal. A click only starts
 * a turn; Draw carries it on by the fake clock, and Update notices the solved state and later
 * brings the outro. Tests therefore move the clock, draw, and then update, in that order.
 */
#include "game/minigames/CTileRotateChain.h"
#include "tests/game/minigames/PictureGameFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace HV50
{
namespace
{

constexpr float kQuarter = CTileRotateChain::kQuarterTurn;

// Gears 60 x 60 in a row at y = 200 behind a background; each starts turned by its random value
// (and, linked, turns its partner back).
class TileRotateChainTest : public PictureGameFixture
{
protected:
    // Each deal takes one value per piece in piece order, so turns lists the gears from the first.
    // The keys text is appended to the level's script as it stands and must begin with a comma.
    CTileRotateChain* OpenChain(int pieces, std::deque<std::uint32_t> turns, const std::string& keys = "")
    {
        std::vector<Layer> layers = {{"Background", 512, 384, 1024, 768}};
        for (int n = 1; n <= pieces; ++n)
            layers.push_back({"pick-gear" + std::to_string(n), 100 * n, 200, 60, 60});
        Picture("gears", layers);
        m_fakes.platform.randomValues = std::move(turns);
        return Open<CTileRotateChain>("GridRotateChain",
                                      "levelName = 'gears', act1NextLev = 'scripts/levels/hall.lua'" + keys);
    }
    qlCPickableObject* Gear(CTileRotateChain* game, int n) { return Object(*game, "pick-gear" + std::to_string(n)); }
    bool Click(CTileRotateChain* game, int n)
    {
        qlPoint point = At(Gear(game, n));
        return game->OnMouseDown(&point);
    }
    // Runs the turn to its end in two frames.
    void FinishTurn(CTileRotateChain* game)
    {
        // A quarter turn is half done after 225 ms, so it takes 450. The first frame at 200 falls
        // inside the turn and the second at 500 lies past its end, where the angle must stop at
        // the target.
        m_fakes.platform.time += 200;
        game->Draw();
        m_fakes.platform.time += 300;
        game->Draw();
    }
    CConversationWindow* Outro() { return FindWindow<CConversationWindow>("Dialogue"); }
};

TEST_F(TileRotateChainTest, TheAngleKeyGivesTheStepAndBadAnglesFallBackToAQuarterTurn)
{
    // An angle of 0 gives the default quarter turn without a complaint in the log. Both ends of
    // the range, 0 and 360, are accepted.
    EXPECT_EQ(CTileRotateChain::StepForAngle(0), kQuarter);
    EXPECT_EQ(CTileRotateChain::StepForAngle(90), kQuarter);
    EXPECT_FLOAT_EQ(CTileRotateChain::StepForAngle(45), kQuarter / 2);
    EXPECT_FLOAT_EQ(CTileRotateChain::StepForAngle(360), 6.2831855f);
    EXPECT_FALSE(Logged("angle"));
    for (int bad : {400, -90})
    {
        EXPECT_EQ(CTileRotateChain::StepForAngle(bad), kQuarter) << bad;
        EXPECT_TRUE(Logged("angle " + std::to_string(bad) + " is outside")) << bad;
    }
}

TEST_F(TileRotateChainTest, AnAngleOf45ScramblesOverEightPositions)
{
    // 8 wraps round to upright; 7 is seven eighths of a turn.
    CTileRotateChain* game = OpenChain(2, {8, 7}, ", angle = 45");
    ASSERT_NE(game, nullptr);
    // Without the neighbour key a piece's angle comes from its own value alone: the second gear
    // stands at 7 * 45 = 315 degrees.
    EXPECT_FALSE(game->IsLinked());
    EXPECT_EQ(Gear(game, 1)->GetRotation(), 0.0f);
    EXPECT_FLOAT_EQ(Gear(game, 2)->GetRotation(), 7 * kQuarter / 2);
}

TEST_F(TileRotateChainTest, AClickDuringATurnIsIgnoredAndNotQueued)
{
    CTileRotateChain* game = OpenChain(2, {1, 1});
    ASSERT_NE(game, nullptr);
    EXPECT_TRUE(Click(game, 1));
    EXPECT_TRUE(game->IsTurning());
    // Half of the turn: the gear was dealt one quarter and is on its way to two, so it stands at
    // one and a half.
    m_fakes.platform.time += 225;
    game->Draw();
    EXPECT_NEAR(Gear(game, 1)->GetRotation(), 1.5f * kQuarter, 1e-4);
    EXPECT_TRUE(Click(game, 1)) << "a click on a piece is taken even while it turns";
    EXPECT_TRUE(Click(game, 2));
    FinishTurn(game);
    EXPECT_FALSE(game->IsTurning());
    EXPECT_NEAR(Gear(game, 1)->GetRotation(), 2 * kQuarter, 1e-4);
    EXPECT_FLOAT_EQ(Gear(game, 2)->GetRotation(), kQuarter);
    // A queued click would start its turn in a later frame; another second and a Draw show that
    // none does.
    m_fakes.platform.time += 1000;
    game->Draw();
    EXPECT_NEAR(Gear(game, 1)->GetRotation(), 2 * kQuarter, 1e-4);
    // This point is on the background, clear of both gears, so the click is not taken.
    qlPoint empty(900, 700);
    EXPECT_FALSE(game->OnMouseDown(&empty));
}

TEST_F(TileRotateChainTest, InLinkedModeTheLastPieceTurnsTheFirstTheOtherWay)
{
    // The first gear starts a quarter on, the second a quarter back, the third upright.
    CTileRotateChain* game = OpenChain(3, {1, 0, 0}, ", neighbour = 1");
    ASSERT_NE(game, nullptr);
    ASSERT_TRUE(game->IsLinked());
    EXPECT_EQ(game->PartnerOf(*Gear(game, 1)), Gear(game, 2));
    EXPECT_EQ(game->PartnerOf(*Gear(game, 3)), Gear(game, 1));
    EXPECT_TRUE(Click(game, 3));
    FinishTurn(game);
    // The third gear goes from 0 to 1 quarter and the first from 1 back to 0. The second keeps its
    // -1: the turn reaches the direct partner and is not passed along the chain.
    EXPECT_FLOAT_EQ(Gear(game, 3)->GetRotation(), kQuarter);
    EXPECT_NEAR(Gear(game, 1)->GetRotation(), 0.0f, 1e-5);
    EXPECT_FLOAT_EQ(Gear(game, 2)->GetRotation(), -kQuarter);
}

TEST_F(TileRotateChainTest, LinkedScrambleTurnsEachPartnerBack)
{
    // 1, 2, 0: the second gear turns back 1 and on 2, the third back 2.
    CTileRotateChain* game = OpenChain(3, {1, 2, 0}, ", neighbour = 1");
    ASSERT_NE(game, nullptr);
    EXPECT_FLOAT_EQ(Gear(game, 1)->GetRotation(), kQuarter);
    EXPECT_FLOAT_EQ(Gear(game, 2)->GetRotation(), kQuarter);
    // Angles keep their sign: two quarters back stays -2 and is not folded to +2, though the gear
    // looks the same.
    EXPECT_FLOAT_EQ(Gear(game, 3)->GetRotation(), -2 * kQuarter);
}

TEST_F(TileRotateChainTest, LinkedPiecesThatCancelOutAreDealtAgain)
{
    // The four gears of the lamp's clockwork all turned by one step: each partner turns back what
    // its gear turned, and every mark stands up. The second deal turns the first gear alone.
    CTileRotateChain* game = OpenChain(4, {1, 1, 1, 1, 1, 0, 0, 0}, ", neighbour = 1");
    ASSERT_NE(game, nullptr);
    EXPECT_FLOAT_EQ(Gear(game, 1)->GetRotation(), kQuarter);
    EXPECT_FLOAT_EQ(Gear(game, 2)->GetRotation(), -kQuarter);
    EXPECT_EQ(Gear(game, 3)->GetRotation(), 0.0f);
    EXPECT_FALSE(game->IsSolved());
    // An empty queue shows that two deals of four values were made.
    EXPECT_TRUE(m_fakes.platform.randomValues.empty());
}

TEST_F(TileRotateChainTest, AOnePieceLinkedChainIsItsOwnPartnerAndSolvedFromTheStart)
{
    CTileRotateChain* game = OpenChain(1, {3}, ", neighbour = 1");
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->PartnerOf(*Gear(game, 1)), Gear(game, 1));
    // The piece turns 3 quarters on and, as its own partner, 3 back, so any value ends at 0.
    EXPECT_EQ(Gear(game, 1)->GetRotation(), 0.0f);
    EXPECT_TRUE(Logged("CTileRotateChain: every one of 64 deals left the puzzle solved")) << "no deal can turn it";
    game->Update();
    // A solved time of 0 stands for not solved yet. Here the first Update sets it without a click.
    EXPECT_NE(game->GetSolvedTime(), 0u);
    EXPECT_FALSE(Click(game, 1)) << "a solved chain takes no clicks";
}

TEST_F(TileRotateChainTest, WithinOneDegreeOfUprightCountsAsSolved)
{
    CTileRotateChain* game = OpenChain(2, {0, 1});
    ASSERT_NE(game, nullptr);
    const float degree = CTileRotateChain::kRadiansPerDegree;
    const struct
    {
        float rotation;
        bool solved;
    } cases[] = {{0.5f * degree, true}, {-0.5f * degree, true}, {1.5f * degree, false}, {-1.5f * degree, false}};
    for (const auto& c : cases)
    {
        // The first gear was dealt 0 and stays upright, so the second alone decides the answer.
        // The angle is set directly, with no turn to wait for.
        Gear(game, 2)->SetRotation(c.rotation);
        EXPECT_EQ(game->IsSolved(), c.solved) << c.rotation;
    }
}

TEST_F(TileRotateChainTest, TheOutroComesOnceMoreThanTwoSecondsAfterTheSolve)
{
    SetStrings({{"gearsc1m1", "The lamp turns again."}});
    // Dealt three quarters, the only piece needs one click to complete a whole turn.
    CTileRotateChain* game = OpenChain(1, {3});
    ASSERT_NE(game, nullptr);
    game->Update();
    EXPECT_EQ(game->GetSolvedTime(), 0u);
    EXPECT_TRUE(Click(game, 1));
    game->Update();
    EXPECT_EQ(game->GetSolvedTime(), 0u) << "not while the piece turns";
    FinishTurn(game);
    EXPECT_NEAR(Gear(game, 1)->GetRotation(), 0.0f, 1e-5) << "a whole turn snaps back to 0";
    game->Update();
    const std::uint32_t solved = game->GetSolvedTime();
    // The two seconds count from the Update that first sees the puzzle solved, not from the click.
    ASSERT_EQ(solved, m_fakes.platform.time);
    // Exactly 2000 ms is not enough; the outro needs at least 2001.
    m_fakes.platform.time = solved + 2000;
    game->Update();
    EXPECT_FALSE(game->IsLevelCompleteLatched());
    m_fakes.platform.time = solved + 2001;
    game->Update();
    EXPECT_TRUE(game->IsLevelCompleteLatched());
    ASSERT_NE(Outro(), nullptr);
    EXPECT_EQ(Outro()->GetConversationName(), "gears");
    EXPECT_EQ(Outro()->GetPage(), 1);
    m_fakes.platform.time += 5000;
    game->Update();
    EXPECT_EQ(Outro()->GetPage(), 1);
}

TEST_F(TileRotateChainTest, ALostDeviceMidTurnKeepsTheTurnOnTheRebuiltPieces)
{
    CTileRotateChain* game = OpenChain(2, {1, 0}, ", neighbour = 1");
    ASSERT_NE(game, nullptr);
    EXPECT_TRUE(Click(game, 1));
    m_fakes.platform.time += 225;
    game->Draw();
    // The pieces are rebuilt in mid-turn, so the turn has to pass to the new objects, for the
    // clicked gear and its partner alike. They then finish at 2 and -2 quarters as if nothing had
    // happened.
    game->OnTexturesRestored();
    EXPECT_FALSE(game->IsRebuilding());
    EXPECT_NEAR(Gear(game, 1)->GetRotation(), 1.5f * kQuarter, 1e-4);
    FinishTurn(game);
    EXPECT_NEAR(Gear(game, 1)->GetRotation(), 2 * kQuarter, 1e-4);
    EXPECT_NEAR(Gear(game, 2)->GetRotation(), -2 * kQuarter, 1e-4);
}

} // namespace
} // namespace HV50
