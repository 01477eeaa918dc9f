/*
 * Checks the order in which the message queue hands out posted messages, timer ticks and the quit
 * message. Time comes from a clock function that reads the fixture's `now`, so a test moves time
 * by adding milliseconds and nothing sleeps. Ticks show up only when the queue is next asked after
 * such a step.
 */
#include "compat/MessageQueue.h"

#include <gtest/gtest.h>

#include <vector>

namespace HV50
{
namespace
{

class MessageQueueTest : public ::testing::Test
{
protected:
    void SetUp() override { queue.SetClock([this] { return now; }); }

    std::vector<UINT> TakeAll()
    {
        std::vector<UINT> codes;
        while (auto message = queue.Take())
            codes.push_back(message->message);
        return codes;
    }

    std::uint32_t now = 5000;
    MessageQueue queue;
    // A made-up handle: the tests only compare it.
    HWND window = reinterpret_cast<HWND>(0x10);
};

// WM_CHAR is posted after the quit and still comes out first. The exit code must keep its sign on
// the way through wParam.
TEST_F(MessageQueueTest, QuitComesAfterEveryWaitingMessageWithItsCode)
{
    queue.Post({window, WM_KEYDOWN, 'A', 0});
    queue.PostQuit(-1);
    queue.Post({window, WM_CHAR, 'a', 0});
    std::optional<WinMessage> message = queue.Take();
    ASSERT_TRUE(message);
    EXPECT_EQ(message->message, WM_KEYDOWN);
    EXPECT_EQ(queue.Take()->message, WM_CHAR);
    message = queue.Take();
    ASSERT_TRUE(message);
    EXPECT_EQ(message->message, WM_QUIT);
    EXPECT_EQ(static_cast<int>(static_cast<std::intptr_t>(message->wParam)), -1);
    EXPECT_FALSE(queue.Take());
}

TEST_F(MessageQueueTest, TimersComeDueBetweenFloodingMessages)
{
    queue.SetTimer(window, 0, 250);
    EXPECT_TRUE(TakeAll().empty());
    for (int i = 0; i < 3; ++i)
        queue.Post({window, WM_MOUSEMOVE, 0, i});
    now += 250;
    for (int i = 0; i < 3; ++i)
        queue.Post({window, WM_MOUSEMOVE, 0, i});
    // The tick takes its place behind what was waiting when it came due, ahead of later messages.
    EXPECT_EQ(queue.Take()->message, WM_MOUSEMOVE);
    for (int i = 0; i < 3; ++i)
        queue.Post({window, WM_MOUSEMOVE, 0, i});
    // Six moves were waiting at the first Take, which removed one. Five are left ahead of the
    // tick, at index 5, and the three later ones follow it: nine in all.
    const std::vector<UINT> codes = TakeAll();
    ASSERT_EQ(codes.size(), 9u);
    EXPECT_EQ(codes[5], WM_TIMER);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), WM_TIMER), 1);
}

// Twenty periods pass before the first Take, yet one tick comes out.
TEST_F(MessageQueueTest, OneTickWaitsAtATimeAndKilledTimersStop)
{
    queue.SetTimer(window, 7, 100);
    now += 1000;
    EXPECT_TRUE(queue.HasWaiting());
    now += 1000;
    std::optional<WinMessage> tick = queue.Take();
    ASSERT_TRUE(tick);
    EXPECT_EQ(tick->message, WM_TIMER);
    EXPECT_EQ(tick->wParam, 7u);
    EXPECT_EQ(tick->window, window);
    EXPECT_FALSE(queue.Take()) << "late ticks are not made up";
    now += 100;
    EXPECT_EQ(TakeAll(), std::vector<UINT>{WM_TIMER});

    // The timer is due again here, but killing it before the queue is asked leaves no tick.
    now += 100;
    queue.KillTimer(window, 7);
    now += 1000;
    EXPECT_TRUE(TakeAll().empty());
}

// The clock moves past the 10 ms period after the window is forgotten, so a surviving timer would
// show.
TEST_F(MessageQueueTest, ForgettingAWindowDropsItsMessagesAndTimers)
{
    HWND other = reinterpret_cast<HWND>(0x20);
    queue.SetTimer(window, 0, 10);
    queue.Post({window, WM_CLOSE, 0, 0});
    queue.Post({other, WM_USER, 3, 0});
    queue.ForgetWindow(window);
    now += 100;
    std::optional<WinMessage> message = queue.Take();
    ASSERT_TRUE(message);
    EXPECT_EQ(message->window, other);
    EXPECT_FALSE(queue.Take());
}

} // namespace
} // namespace HV50
