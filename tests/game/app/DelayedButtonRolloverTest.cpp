/*
 * Exercises a button that stays locked until enough play time has passed, and a hover area that
 * shows help text in another window. The button tests build the dialog from a script, then feed
 * play time through a reader function installed on CDelayedButton, so setting a timer's total is
 * enough to move both the bar and the lock. The rollover tests send mouse events and look at the
 * target's enabled flag and text. Both fixtures build on DialogTest, whose SetUp has to run before
 * a dialog can be opened.
 */
#include "core/ui/TInputEvent.h"
#include "core/ui/TText.h"
#include "game/app/CDelayedButton.h"
#include "game/app/TRolloverWindow.h"
#include "tests/game/app/DialogTestSupport.h"
#include "game/framework/qlCScreenKV.h"
#include "tests/game/framework/kit/FakeSprite.h"

#include <gtest/gtest.h>
#include <algorithm>

namespace HV50
{
namespace
{

// A play timer stand-in: a window on the screen whose count the test sets.
class CountingTimer : public TWindow
{
public:
    static const void* ClassId()
    {
        // The address of this local static is the class identity; its value is not used. IsKindOf
        // compares addresses, so each window class needs a marker of its own.
        static const char marker = 0;
        return &marker;
    }
    bool IsKindOf(const void* classId) const override { return classId == ClassId() || TWindow::IsKindOf(classId); }
    std::uint32_t total = 0;
};

bool ReadCountingTimer(TWindow& window, std::uint32_t& total)
{
    // The kind check has to come before the cast, because a window found under the timer's name
    // may be of another class. On false, total is left untouched.
    if (!window.IsKindOf(CountingTimer::ClassId()))
        return false;
    total = static_cast<CountingTimer&>(window).total;
    return true;
}

// The fixture's bottom modal window stands for the screen.
class ScreenIsRoot : public RecordingWindowManager
{
public:
    std::shared_ptr<qlIScreen> GetScreen() override { return std::make_shared<qlCScreenKV>(root); }
    TModalWindow* root = nullptr;
};

class DelayedButtonTest : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        m_screen.root = m_root;
        // The returned overrides are kept so that TearDown can put them back; the ones set here
        // point into this fixture and must not outlast it.
        m_previous = SetServiceOverrides({&m_fakes.factory, &m_fakes.platform, &m_screen, &m_fakes.renderer});
        CDelayedButton::SetPlayTimerReader(&ReadCountingTimer);
        m_fakes.factory.AddTexture("bar.png", 100, 8);
        m_recorder = OpenDialog("DelayedButton{name = 'skip', w = 100, h = 30, anim = 'bar.png', animX = 50, "
                                "animY = 40}");
        m_button = Window<CDelayedButton>("skip");
    }
    void TearDown() override
    {
        CDelayedButton::SetPlayTimerReader(nullptr);
        SetServiceOverrides(m_previous);
        DialogTest::TearDown();
    }
    CountingTimer& AddTimer(std::uint32_t total)
    {
        auto* timer = new CountingTimer();
        timer->SetName("Timer");
        timer->total = total;
        m_root->AddChild(timer, true);
        return *timer;
    }
    FakeSprite& Bar() { return static_cast<FakeSprite&>(*m_button->GetBarSprite()); }
    float BarScale()
    {
        // Drawing comes first because it brings the bar sprite up to date with the timer; reading
        // the transform without it would give the scale of the previous draw.
        m_button->PostDraw();
        return Bar().spec.transform.m[0][0];
    }
    long Presses() { return std::count(m_recorder->notes.begin(), m_recorder->notes.end(), "3:skip"); }
    void Click()
    {
        // The press and release land 5 units inside the button's corner. The dialog hears of the
        // click only once the queued messages are dispatched, so Presses() is read after that.
        const TRect rect = m_button->GetScreenRect();
        Event(TInputEvent::kMove, 0, rect.left + 5, rect.top + 5);
        Event(TInputEvent::kLeftButtonDown, 0, rect.left + 5, rect.top + 5);
        Event(TInputEvent::kLeftButtonUp, 0, rect.left + 5, rect.top + 5);
        m_windows->DispatchMessages();
    }

    ScreenIsRoot m_screen;
    qlServiceOverrides m_previous;
    CDelayedButton* m_button = nullptr;
    RecorderWindow* m_recorder = nullptr;
};

TEST_F(DelayedButtonTest, TheBarFillsWithThePlayTimeAndTheButtonWaitsForTheDelay)
{
    ASSERT_NE(m_button, nullptr);
    CountingTimer& timer = AddTimer(17500);
    EXPECT_FLOAT_EQ(BarScale(), 0.5f);
    // With half the time played the expected x is 50 - 0.5 * 100 * 0.5 - 2 = 23: animX, less half
    // the width of the scaled 100 wide texture, less 2.
    EXPECT_FLOAT_EQ(Bar().GetPosition().x, 50.0f - 0.5f * 100 * 0.5f - 2);
    EXPECT_TRUE(m_button->IsDelayed());
    Click();
    EXPECT_EQ(Presses(), 0) << "clicks are ignored while delayed";

    // 35000 is the point where the bar is full and the lock opens; 17500 gave one half. The later
    // 90000 shows that the scale is capped at 1.
    timer.total = 35000;
    EXPECT_FLOAT_EQ(BarScale(), 1.0f);
    EXPECT_FALSE(m_button->IsDelayed());
    Click();
    EXPECT_EQ(Presses(), 1);
    timer.total = 90000;
    EXPECT_FLOAT_EQ(BarScale(), 1.0f);
}

TEST_F(DelayedButtonTest, WithoutAPlayTimerTheButtonWorksAtOnceWithAnEmptyBar)
{
    ASSERT_NE(m_button, nullptr);
    EXPECT_FALSE(m_button->IsDelayed());
    EXPECT_FLOAT_EQ(BarScale(), 0.0f);
    auto* other = new TWindow();
    other->SetName("Timer");
    m_root->AddChild(other, true);
    // The plain window has the right name, but ReadCountingTimer refuses it, so the whole fraction
    // remains while the button still accepts the click.
    EXPECT_FLOAT_EQ(m_button->RemainingFraction(), 1.0f) << "a window of another kind is no play timer";
    Click();
    EXPECT_EQ(Presses(), 1);
}

class RolloverTest : public DialogTest
{
protected:
    void Open(const char* activate)
    {
        Dialog(std::string("Text{name = 'help', x = 0, y = 100, w = 300, h = 24, label = 'before'},") +
               "RolloverWindow{name = 'area', x = 0, y = 0, w = 50, h = 50, activate = '" + activate +
               "', text = 'Helpful words'}");
        // The target starts disabled, so that a later enabled flag can only come from the
        // rollover.
        Window<TWindow>("help")->SetFlags(Window<TWindow>("help")->GetFlags() & ~TWindow::FlagEnabled);
    }
    bool HelpEnabled() { return Window<TWindow>("help")->HasFlags(TWindow::FlagEnabled); }
    std::string HelpText() { return Window<TText>("help")->GetText().c_str(); }
};

TEST_F(RolloverTest, HoveringEnablesTheTargetWithTheTextAndLeavingKeepsTheText)
{
    Open("help");
    Event(TInputEvent::kMove, 0, 10, 10);
    EXPECT_TRUE(Window<TRolloverWindow>("area")->IsHovering());
    EXPECT_TRUE(HelpEnabled());
    EXPECT_EQ(HelpText(), "Helpful words");
    // The point (400, 400) is outside the 50 by 50 area, so this move ends the hover. Only the
    // enabled flag is taken back; the text stays replaced.
    Event(TInputEvent::kMove, 0, 400, 400);
    EXPECT_FALSE(Window<TRolloverWindow>("area")->IsHovering());
    EXPECT_FALSE(HelpEnabled());
    EXPECT_EQ(HelpText(), "Helpful words");
}

TEST_F(RolloverTest, AMissingTargetChangesNothing)
{
    Open("nothere");
    Event(TInputEvent::kMove, 0, 10, 10);
    EXPECT_TRUE(Window<TRolloverWindow>("area")->IsHovering());
    EXPECT_FALSE(HelpEnabled());
    EXPECT_EQ(HelpText(), "before");
    Event(TInputEvent::kLeave, 0, 0, 0);
    EXPECT_FALSE(HelpEnabled());
}

} // namespace
} // namespace HV50
