/*
 * Runs the hint window against the play timer on a fake clock, one frame at a time. The play timer
 * owns the recharge state; the hint window reads it when it draws its overlay, and that frame is
 * also what enables the button again. A test therefore changes the state or the clock first and
 * then draws a frame to see the effect. Further tests cover the bonus pickup, the pause, the 2D
 * bracket and the script function that asks for a hint.
 */
#include "game/adventure/CHintTimer.h"
#include "game/adventure/HintPickup.h"
#include "game/adventure/qlCBonusObject.h"
#include "game/framework/qlIDrawSpec.h"
#include "tests/game/adventure/FakePickableObjectOwner.h"
#include "tests/game/adventure/HintsTestSupport.h"

#include <gtest/gtest.h>

namespace HV50
{
namespace
{

using HintsWindowTest = HintsFixture;

TEST_F(HintsWindowTest, AFirstTimePlayerHasTheHintAtOnceAndEachUseRechargesLongerUpTo45Seconds)
{
    OpenHints();
    EXPECT_FALSE(ButtonEnabled()) << "disabled until the first frame finds the recharge complete";
    EXPECT_TRUE(FrameAt(100001));

    std::uint32_t now = 100001;
    // Each start adds 5 s to the previous interval, beginning from the base 20 s; the second 45000
    // proves the cap.
    for (const std::uint32_t recharge : {25000u, 30000u, 35000u, 40000u, 45000u, 45000u})
    {
        SCOPED_TRACE(recharge);
        hints->StartRecharge();
        EXPECT_FALSE(ButtonEnabled());
        EXPECT_FALSE(hints->IsReady());
        EXPECT_FALSE(FrameAt(now + recharge)) << "complete only once the time exceeds the interval";
        // One millisecond past the interval is the first ready moment: a recharge begun at 100001
        // is still running at 125001 and complete at 125002.
        now += recharge + 1;
        EXPECT_TRUE(FrameAt(now));
        EXPECT_TRUE(hints->IsReady());
    }
}

TEST_F(HintsWindowTest, AScenePickStartsARunningRechargeOverAndLeavesAReadyHintReady)
{
    OpenHints();
    ASSERT_TRUE(FrameAt(100001));
    hints->StartRecharge();
    At(110001);
    // The restart moves the starting point to 110001 but keeps the 25 s interval, so 135001 is
    // exactly 25000 ms later and not yet enough.
    timer->GetHintTimer().RestartRecharge();
    EXPECT_FALSE(FrameAt(135001)) << "25 s counted from the find";
    EXPECT_TRUE(FrameAt(135002));

    // The recharge is already complete here, so the restart must not take the hint away.
    timer->GetHintTimer().RestartRecharge();
    EXPECT_TRUE(FrameAt(135003));
    EXPECT_TRUE(hints->IsReady());
}

TEST_F(HintsWindowTest, ABonusMakesTheRunningRechargeTheBaseOneAndTheNextOneStartsAgainAt25Seconds)
{
    OpenHints();
    timer->GetHintTimer().interval = 40000;
    hints->StartRecharge();
    ASSERT_EQ(timer->GetHintTimer().interval, 45000);
    // The recharge began at 100000, so 30 s of its 45 s have passed.
    EXPECT_FALSE(FrameAt(130000));

    // The trail starts at the bonus, on the hint window's effect layer.
    hints->OnBonusPickup(qlV3d(300.7f, 200.2f, 1.0f));
    ASSERT_FALSE(m_factory.fxSprites.empty());
    const auto& trail = m_factory.fxSprites.front();
    EXPECT_EQ(trail->scriptName, "fx/hints/bonusHinttrail.lua");
    // The hint window's effect layer is the first sprite the factory made.
    const auto& layer = m_factory.sprites.front();
    EXPECT_EQ(layer->GetPosition().x, 300.0f);
    EXPECT_EQ(layer->GetPosition().y, 200.0f);
    ASSERT_EQ(layer->children.size(), 1u);
    EXPECT_EQ(layer->children.front(), trail->AsSprite());
    EXPECT_TRUE(FrameAt(130500)) << "30 s already passed, more than the base 20 s";
    EXPECT_GT(layer->GetPosition().x, 300.0f) << "on its way to the button";

    hints->StartRecharge();
    EXPECT_EQ(timer->GetHintTimer().interval, 25000);
}

TEST_F(HintsWindowTest, ACollectedBonusReachesTheHintWindowWhileAGameHoldsTheBonusAction)
{
    OpenHints();
    FakePickableObjectOwner owner;
    auto bonus = MakeBonusObject("BNS-gull", &owner, 0);
    bonus->SetSprite(m_factory.CreateSprite());
    timer->GetHintTimer().interval = 45000;
    {
        CHintPickupHolder first;
        {
            // The inner holder ends before the bonus is found, which shows that its destruction
            // does not remove the action the outer one holds.
            CHintPickupHolder second;
        }
        bonus->MarkFound(nullptr);
    }
    EXPECT_EQ(timer->GetHintTimer().interval, 20000) << "the first holder kept the action";
    timer->GetHintTimer().interval = 45000;
    MakeBonusObject("BNS-star", &owner, 0)->MarkFound(nullptr);
    EXPECT_EQ(timer->GetHintTimer().interval, 45000) << "no holder, no action";
}

TEST_F(HintsWindowTest, TheOverlayCoversTheRechargeStillToComeFromTheButtonsTopEdge)
{
    OpenHints();
    ASSERT_NE(hints->GetOverlay(), nullptr);
    // The overlay's position is its centre: 900 + 96 / 2 and 650 + 100 / 2.
    EXPECT_EQ(hints->GetOverlay()->GetPosition().x, 948.0f);
    EXPECT_EQ(hints->GetOverlay()->GetPosition().y, 700.0f);
    ASSERT_TRUE(FrameAt(100001));
    hints->StartRecharge();
    struct Case
    {
        std::uint32_t elapsed;
        int bottom;
    };
    // 25 s recharge over a 100-pixel overlay; 1/3 of it left is 66.67, cut to 66.
    for (const Case& c : {Case{0, 100}, Case{6250, 75}, Case{16667, 33}, Case{25000, 0}})
    {
        // With 6250 of 25000 ms elapsed, three quarters remain: the source rectangle is 75 pixels
        // high and the centre lies at 650 + 37.5, which keeps the top edge at 650.
        SCOPED_TRACE(c.elapsed);
        FrameAt(100001 + c.elapsed);
        const auto spec = hints->GetOverlay()->GetDrawSpec();
        EXPECT_EQ(spec->GetSourceRect(), qlRect(0, 0, 96, c.bottom));
        EXPECT_EQ(spec->GetColour(), qlCColourKV(1.0f, 0.0f, 0.0f, 1.0f));
        EXPECT_EQ(hints->GetOverlay()->GetPosition().x, 948.0f);
        EXPECT_EQ(hints->GetOverlay()->GetPosition().y, 650.0f + c.bottom * 0.5f);
    }
}

TEST_F(HintsWindowTest, APauseFreezesTheOverlayAndTheReadinessUntilTheTimerRunsAgain)
{
    OpenHints();
    ASSERT_TRUE(FrameAt(100001));
    hints->StartRecharge();
    At(110001);
    timer->SetPauseStart(110001);
    // Only 10000 ms had passed when the pause began, so 15000 of 25000 remain and 60 of the 100
    // pixels stay covered.
    EXPECT_FALSE(FrameAt(200000)) << "measured at the pause start";
    EXPECT_EQ(hints->GetOverlay()->GetDrawSpec()->GetSourceRect().bottom, 60);

    // Running again: the 89999 ms paused are not counted.
    timer->Update();
    EXPECT_FALSE(FrameAt(215000));
    EXPECT_EQ(hints->GetOverlay()->GetDrawSpec()->GetSourceRect().bottom, 0);
    EXPECT_TRUE(FrameAt(215001));
}

TEST_F(HintsWindowTest, InsideAnOpenTwoDimensionalBracketTheFrameRunsInItWithoutAskingForAnother)
{
    OpenHints();
    // The HUD's bracket is open: asking for a second one is what the engine logs as a fault.
    m_fakes.renderer.drawing = true;
    // The open state is set by hand and the call log emptied, so that a request made by the frame
    // itself would show up.
    m_fakes.renderer.in2d = true;
    m_fakes.renderer.calls.clear();
    EXPECT_TRUE(FrameAt(100001));
    EXPECT_EQ(m_fakes.renderer.calls, std::vector<std::string>{});
    EXPECT_TRUE(m_fakes.renderer.in2d) << "the HUD's bracket stays open";
    // Drawn on its own, the overlay opens and closes its bracket.
    m_fakes.renderer.in2d = false;
    FrameAt(100002);
    EXPECT_EQ(m_fakes.renderer.calls, (std::vector<std::string>{"Begin2d", "End2d"}));
    // A refused bracket is not closed.
    m_fakes.renderer.drawing = false;
    m_fakes.renderer.calls.clear();
    FrameAt(100003);
    EXPECT_EQ(m_fakes.renderer.calls, std::vector<std::string>{"Begin2d"});
}

TEST_F(HintsWindowTest, WithoutATimerNothingRechargesAndABonusDoesNothing)
{
    // The interval lives in the play timer, so without one the button stays disabled however far
    // the clock moves.
    OpenHints(false);
    EXPECT_FALSE(FrameAt(200000));
    hints->StartRecharge();
    hints->OnBonusPickup(qlV3d(10.0f, 10.0f, 1.0f));
    EXPECT_FALSE(FrameAt(300000));
    EXPECT_EQ(m_factory.sprites.front()->children.size(), 0u) << "no trail started";
}

TEST_F(HintsWindowTest, ShowHintAsksTheTopModalWindowAndOnlyTheNewestLiveHintWindowAnswers)
{
    OpenHints();
    auto* probe = new MessageProbe();
    probe->SetName("probe");
    m_windows->PushModal(probe);
    ASSERT_TRUE(Run("ShowHint()"));
    EXPECT_EQ(probe->names, std::vector<std::string>{"ShowHint"});

    // A second hint window takes the global over; once it is gone the global does nothing.
    ASSERT_TRUE(m_windows->RunScriptFile(probe, "scripts/hints.lua"));
    EXPECT_EQ(qlCHints::LiveCount(), 2);
    TWindow* secondHud = FindKitWindow<TWindow>(*probe, "hud");
    ASSERT_NE(secondHud, nullptr);
    // Removing the child only detaches it; the delete destroys the HUD together with its hint
    // window and lowers the live count.
    probe->RemoveChild(secondHud);
    delete secondHud;
    EXPECT_EQ(qlCHints::LiveCount(), 1);
    ASSERT_TRUE(Run("ShowHint()"));
    // The count is still 1, so the second call sent no message, although the first hint window is
    // alive and the global is still a function.
    EXPECT_EQ(probe->names.size(), 1u);
    EXPECT_EQ(Eval("type(ShowHint)"), "function");

    // The last one clears it.
    m_windows->PopModal();
    TWindow* hud = FindWindow<TWindow>("hud");
    hud->GetParent()->RemoveChild(hud);
    delete hud;
    EXPECT_EQ(qlCHints::LiveCount(), 0);
    EXPECT_EQ(Eval("type(ShowHint)"), "nil");
}

} // namespace
} // namespace HV50
