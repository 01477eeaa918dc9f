/*
 * Tests the timer that counts play time in a level, leaves pauses out of the count and shifts the
 * hint recharge by their length. The tests set the fake platform's time and call Update by hand,
 * since the timer adds the time passed since its previous update. A pause is started through the
 * application or by the timer's own flag, and an overlay window beside the timer in the level
 * shows it.
 */
#include "game/adventure/CHintTimer.h"
#include "game/app/CTimer.h"
#include "tests/game/app/GameWindowTest.h"

#include <gtest/gtest.h>

namespace HV50
{
namespace
{

// A level's timer below a level window, as the level's scripts place it.
class PlayTimerTest : public GameWindowTest
{
protected:
    void SetUp() override
    {
        GameWindowTest::SetUp();
        fakes.platform.time = 50000;
        level = new TWindow();
        level->SetName("level");
        m_root->AddChild(level, true);
        timer = static_cast<CTimer*>(CTimer::Create());
        timer->SetName("Timer");
        level->AddChild(timer, true);
        // Counting starts from the 50000 set above; the expected totals are measured from there.
        timer->Restart();
    }

    // The level's children other than the timer: the pause overlay when it is shown.
    int Overlays() const { return static_cast<int>(level->GetChildren().Size()) - 1; }
    // Sets an absolute time and runs no tasks, unlike Tick, so the timer notices nothing until
    // Update is called.
    void At(std::uint32_t time) { fakes.platform.time = time; }

    TWindow* level = nullptr;
    CTimer* timer = nullptr;
};

TEST_F(PlayTimerTest, PlayTimeCountsBetweenUpdates)
{
    At(51000);
    timer->Update();
    At(51250);
    timer->Update();
    // 1000 from the first update and 250 from the second.
    EXPECT_EQ(timer->GetTotal(), 1250);
    timer->Restart();
    EXPECT_EQ(timer->GetTotal(), 0);
}

TEST_F(PlayTimerTest, APauseIsNotCountedAndMovesTheHintRechargeOn)
{
    At(52000);
    timer->Update();
    const int hintStart = timer->GetHintTimer().lastUse;
    At(53000);
    Game().PauseTimer();
    EXPECT_EQ(timer->GetPauseStart(), 53000u);
    EXPECT_EQ(Overlays(), 1) << "the level is dimmed";
    At(58000);
    timer->Update();
    // 2000 up to the first update plus 1000 up to the pause at 53000. The 5000 from there to 58000
    // go into the pause shift and onto lastUse, so the recharge does not advance during a pause.
    EXPECT_EQ(timer->GetTotal(), 3000) << "only the time before the pause";
    EXPECT_EQ(timer->GetPauseShift(), 5000);
    EXPECT_EQ(timer->GetHintTimer().lastUse, hintStart + 5000);
    EXPECT_EQ(timer->GetPauseStart(), 0u);
    EXPECT_EQ(Overlays(), 0);
    m_windows->ProcessDeferredDestroy();
}

TEST_F(PlayTimerTest, WhilePausedUpdatesDropTheOverlayAndCountNothing)
{
    timer->SetPaused(true);
    timer->ShowPauseOverlay();
    timer->ShowPauseOverlay();
    EXPECT_EQ(Overlays(), 1) << "one overlay at a time";
    At(60000);
    timer->Update();
    EXPECT_EQ(Overlays(), 0);
    EXPECT_EQ(timer->GetTotal(), 0);
    // Clearing the flag does not count the paused span either.
    timer->SetPaused(false);
    At(60400);
    timer->Update();
    // The update at 60000 counted nothing but still moved the starting point, so only 60400 -
    // 60000 is added.
    EXPECT_EQ(timer->GetTotal(), 400);
    m_windows->ProcessDeferredDestroy();
}

TEST_F(PlayTimerTest, APauseStartedWhilePausedCountsNothingOnceRunning)
{
    timer->SetPaused(true);
    At(51000);
    Game().PauseTimer();
    At(52000);
    timer->Update();
    timer->SetPaused(false);
    At(54000);
    timer->Update();
    EXPECT_EQ(timer->GetTotal(), 0);
    // The update at 52000 did not end the pause because the flag was set. The shift therefore runs
    // from 51000 to the first running update at 54000.
    EXPECT_EQ(timer->GetPauseShift(), 3000);
    At(54500);
    timer->Update();
    EXPECT_EQ(timer->GetTotal(), 500);
    m_windows->ProcessDeferredDestroy();
}

TEST_F(PlayTimerTest, ATimerWithoutParentShowsNoOverlay)
{
    level->RemoveChild(timer);
    timer->ShowPauseOverlay();
    EXPECT_FALSE(timer->IsOverlayShown());
    // Once removed from the level the timer is no longer deleted with it, so the test has to do
    // so.
    delete timer;
}

TEST_F(PlayTimerTest, PauseTimerWithoutATimerWindowDoesNothing)
{
    level->RemoveChild(timer);
    delete timer;
    auto* other = new TWindow();
    other->SetName("Timer");
    level->AddChild(other, true);
    At(55000);
    Game().PauseTimer();
    EXPECT_EQ(level->GetChildren().Size(), 1) << "a plain window named Timer is no timer";
}

TEST_F(PlayTimerTest, TheTimerKeepsThePlayersHintRechargeWhenItGoes)
{
    AddPlayer("Ada");
    auto* second = static_cast<CTimer*>(CTimer::Create());
    second->GetHintTimer().interval = 25000;
    second->GetHintTimer().lastUse = 49000;
    At(56000);
    delete second;
    EXPECT_EQ(Prefs().GetInt("nextHintTimer", -1, 0), 25000);
    // What is stored is the time since the last use, 56000 - 49000 = 7000, not the clock value
    // itself. The write happens in the destructor.
    EXPECT_EQ(Prefs().GetInt("lastHintTime", -1, 0), 7000);
}

TEST_F(PlayTimerTest, ScriptsCreateItAsTimerAndItsAnimationCounts)
{
    m_windows->RegisterWindowType("Timer", &CTimer::Create);
    ASSERT_TRUE(Run("MakeDialog{Timer{name = 'made'}}"));
    TWindow* made = Find("made");
    ASSERT_NE(made, nullptr);
    ASSERT_TRUE(made->IsKindOf(CTimer::ClassId()));
    EXPECT_TRUE(made->IsKindOf(qlCWindowKV::ClassId()));
    EXPECT_TRUE(made->IsKindOf(TWindow::ClassId()));
    EXPECT_STREQ(made->GetClassName(), "CTimer");
    auto* timed = static_cast<CTimer*>(made);
    timed->Restart();
    // From here the task clock calls the updates: two ticks of 16 give 32 without a direct call.
    timed->Animate(0, 1);
    Tick(16);
    Tick(16);
    EXPECT_EQ(timed->GetTotal(), 32);
}

} // namespace
} // namespace HV50
