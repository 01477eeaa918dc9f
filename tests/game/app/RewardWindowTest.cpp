/*
 * Drives the reward screen on a fake clock, from Setup through its display time to the hand-over
 * of a continuation. The fixture puts the owner window two levels below levelDialog and the reward
 * window directly under the root. Setup must come first; after that, Update returns true while the
 * screen is still up and false once it has handed over to the dialogue or, if none can be made,
 * run the continuation itself. The counters for runs and deletions belong to the tests, so they
 * can still be read after the continuation is gone and show who held it.
 */
#include "core/ui/TText.h"
#include "game/adventure/CConversationWindow.h"
#include "game/app/CRewardWindow.h"
#include "tests/game/app/GameWindowTest.h"

#include <gtest/gtest.h>

namespace HV50
{
namespace
{

// Counts its runs and its deletion.
class CountingContinuation : public CConversationWindow::FncContinue
{
public:
    // Keeps references, and the destructor writes through one of them, so both counters must
    // outlive the object.
    CountingContinuation(int& runs, int& deletions) : m_runs(runs), m_deletions(deletions) {}
    ~CountingContinuation() override { ++m_deletions; }
    void Invoke() override { ++m_runs; }

private:
    int& m_runs;
    int& m_deletions;
};

// A level window inside a level dialog, as the level scripts place it, and the reward screen the
// level completes with.
class RewardWindowTest : public GameWindowTest
{
protected:
    void SetUp() override
    {
        // Must run first: the lines below already use m_windows and m_root.
        GameWindowTest::SetUp();
        m_windows->RegisterWindowType("Dialogue", &CConversationWindow::Create);
        // The script the reward screen runs when it finds no window called Dialogue. It makes the
        // text and the conversation window together.
        Assets({{"scripts/dialogue.lua", "MakeDialog{Text{name = 'convTxt', w = 400, h = 40}, Dialogue{name = 'Dialogue'}}"}});
        fakes.platform.CreateStringTable();
        // The key is the conversation name rewardA followed by c1m1. As the table holds nothing
        // else, the conversation has a single page.
        fakes.platform.strings->texts["rewardAc1m1"] = "Well done";
        fakes.platform.time = 20000;
        levelDialog = new TWindow();
        levelDialog->SetName("levelDialog");
        m_root->AddChild(levelDialog, true);
        // This extra level makes levelDialog the owner's grandparent, which is where the new
        // dialogue is expected to appear.
        holder = new TWindow();
        levelDialog->AddChild(holder, true);
        owner = &AddTo<qlCWindowKV>(*holder, "level");
        reward = &AddTo<CRewardWindow>(*m_root, "rewardScreen");
    }

    template <typename T> T& AddTo(TWindow& parent, const char* name)
    {
        // The cast is unchecked, so T needs a Create of its own; an inherited one would make an
        // object of the base type.
        auto* window = static_cast<T*>(T::Create());
        window->SetName(name);
        parent.AddChild(window, true);
        return *window;
    }
    std::unique_ptr<CountingContinuation> Continuation() { return std::make_unique<CountingContinuation>(runs, deletions); }
    CConversationWindow* Dialogue()
    {
        // The kind is tested before the cast, so a window of another type under this name counts
        // as no dialogue.
        TWindow* found = m_root->FindChild("Dialogue", -1);
        return found && found->IsKindOf(CConversationWindow::ClassId()) ? static_cast<CConversationWindow*>(found)
                                                                          : nullptr;
    }
    int LuaRuns()
    {
        // Counts the calls noted by the fake window manager; 0 means no script was run through it.
        return static_cast<int>(std::count(fakes.windowManager.calls.begin(), fakes.windowManager.calls.end(),
                                           "RunLuaString"));
    }

    TWindow* levelDialog = nullptr;
    TWindow* holder = nullptr;
    qlCWindowKV* owner = nullptr;
    CRewardWindow* reward = nullptr;
    int runs = 0;
    int deletions = 0;
};

TEST_F(RewardWindowTest, ItShowsForThreeSecondsThenMakesTheDialogueAndHandsOver)
{
    EXPECT_STREQ(reward->GetClassName(), "CRewardWindow");
    EXPECT_TRUE(reward->IsKindOf(qlCRewardWindow::ClassId()));
    EXPECT_TRUE(reward->IsKindOf(qlCWindowKV::ClassId()));
    // The display time starts here, at 20000 on the fake clock.
    reward->Setup("rewardA", owner, Continuation());
    ASSERT_NE(reward->GetAnimTaskIfAny(), nullptr) << "updated every frame";
    // 22999 is one millisecond short of the three seconds, so nothing may have been made yet.
    fakes.platform.time += 2999;
    EXPECT_TRUE(reward->Update());
    EXPECT_EQ(Dialogue(), nullptr);
    // At 23000 the time is up, and this one Update hides the screen, makes the dialogue and hands
    // over.
    fakes.platform.time += 1;
    EXPECT_FALSE(reward->Update());
    EXPECT_EQ(reward->GetFlags() & 0x200, 0u) << "hidden";
    EXPECT_EQ(LuaRuns(), 1) << "scripts/dialogue.lua on the owner's grandparent";
    CConversationWindow* dialogue = Dialogue();
    ASSERT_NE(dialogue, nullptr);
    EXPECT_EQ(dialogue->TWindow::GetParent(), levelDialog);
    EXPECT_EQ(dialogue->GetConversationName(), "rewardA");
    // Handing over moves the continuation without running it, so both counters stay at 0.
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(deletions, 0) << "the conversation owns the continuation now";
}

TEST_F(RewardWindowTest, AnExistingDialogueIsReusedAndItsOldContinuationDeletedOnce)
{
    auto& text = AddTo<TText>(*m_root, "convTxt");
    text.SetSize(400, 40);
    auto& dialogue = AddTo<CConversationWindow>(*m_root, "Dialogue");
    int oldRuns = 0;
    int oldDeletions = 0;
    // The dialogue owns this older continuation from here on; the test keeps only its counters.
    dialogue.SetContinuation(std::make_unique<CountingContinuation>(oldRuns, oldDeletions));
    dialogue.SetConversationName("older");
    reward->Setup("rewardA", owner, Continuation());
    fakes.platform.time += 3000;
    EXPECT_FALSE(reward->Update());
    EXPECT_EQ(LuaRuns(), 0);
    EXPECT_EQ(dialogue.GetConversationName(), "rewardA");
    EXPECT_EQ(dialogue.GetPage(), 1) << "from the first page";
    // Replacing a continuation deletes the old one without running it.
    EXPECT_EQ(oldDeletions, 1);
    EXPECT_EQ(oldRuns, 0);
    // The conversation has one page: the next one ends it and runs the continuation once.
    dialogue.Start();
    // Destruction is deferred, so the queue is emptied before the final counts are read.
    m_windows->ProcessDeferredDestroy();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(deletions, 1);
}

TEST_F(RewardWindowTest, WithoutAnyDialogueTheLevelGoesOn)
{
    // The script still runs but leaves no dialogue behind, which forces the fallback.
    Assets({{"scripts/dialogue.lua", "-- makes nothing"}});
    reward->Setup("rewardA", owner, Continuation());
    fakes.platform.time += 3000;
    // Emptied just before the Update, so the message checked below must come from it.
    ClearLog();
    EXPECT_FALSE(reward->Update());
    EXPECT_TRUE(Logged("no conversation window \"Dialogue\" for rewardA"));
    // With no dialogue to take it, the reward screen runs the continuation itself and then deletes
    // it; otherwise the level would wait forever.
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(deletions, 1);
}

// A reward screen that waits before its display time.
class DelayedReward : public CRewardWindow
{
public:
    // AddTo calls this through T; without it the inherited Create would make a plain CRewardWindow
    // with no delay.
    static TWindow* Create() { return new DelayedReward(); }
    int GetDelay() override { return 100; }
};

// The two times add up: the delay ends at 20100, the screen is still up at 23099 and ends at
// 23100.
TEST_F(RewardWindowTest, ADelayStartsTheDisplayTimeLater)
{
    auto& delayed = AddTo<DelayedReward>(*m_root, "delayed");
    delayed.Setup("rewardA", owner, Continuation());
    fakes.platform.time += 100;
    EXPECT_TRUE(delayed.Update()) << "the delay is over; the display time starts now";
    fakes.platform.time += 2999;
    EXPECT_TRUE(delayed.Update());
    fakes.platform.time += 1;
    EXPECT_FALSE(delayed.Update());
}

TEST_F(RewardWindowTest, APressEndsTheDisplayTimeAndOnlyWhileItIsShown)
{
    // A press as the window manager hands it on, to an engine window.
    TWindow& window = *reward;
    EXPECT_FALSE(window.OnMouseDown(TPoint{10, 10})) << "nothing shown yet";
    reward->Setup("rewardA", owner, Continuation());
    // Only 100 of the 3000 ms have passed, so the hand-over below can only come from the press.
    fakes.platform.time += 100;
    EXPECT_TRUE(reward->Update());
    EXPECT_TRUE(window.OnMouseDown(TPoint{10, 10}));
    EXPECT_FALSE(reward->Update()) << "handed over at the next update";
    ASSERT_NE(Dialogue(), nullptr);
    EXPECT_EQ(Dialogue()->GetConversationName(), "rewardA");
    EXPECT_FALSE(window.OnMouseDown(TPoint{10, 10})) << "handed over already";
}

TEST_F(RewardWindowTest, AReleasedRewardDeletesAContinuationItNeverHandedOver)
{
    reward->Setup("rewardA", owner, Continuation());
    // Taken out of the tree before the delete, so the root keeps no pointer to a dead window.
    m_root->RemoveChild(reward);
    delete reward;
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(deletions, 1);
}

} // namespace
} // namespace HV50
