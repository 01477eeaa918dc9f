#include "compat/TerminationSignals.h"

#include <csignal>
#include <gtest/gtest.h>
#include <unistd.h>

namespace HV50
{
namespace
{

// The first signal only asks; any second one, of whichever of the three kinds, ends the process
// by its default course, as the exit may be stuck (a file held locked, a script that never ends).
TEST(TerminationSignalsTest, FirstSignalAsksToEndAndAnySecondEndsAtOnce)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const int first : {SIGTERM, SIGINT, SIGHUP})
        for (const int second : {SIGTERM, SIGINT, SIGHUP})
        {
            SCOPED_TRACE(std::to_string(first) + " then " + std::to_string(second));
            EXPECT_EXIT(
                {
                    CatchTerminationSignals();
                    std::raise(first);
                    if (TerminationSignal() != first)
                        _exit(1);
                    std::raise(second);
                    _exit(2);
                },
                ::testing::KilledBySignal(second), "");
        }
}

// The program's main catches the signals first thing and the engine again later: a request that
// came in between is kept until it has been served.
TEST(TerminationSignalsTest, RequestSurvivesCatchingAgainUntilForgotten)
{
    CatchTerminationSignals();
    EXPECT_EQ(TerminationSignal(), 0);
    std::raise(SIGHUP);
    CatchTerminationSignals();
    EXPECT_EQ(TerminationSignal(), SIGHUP);
    ForgetTerminationSignal();
    EXPECT_EQ(TerminationSignal(), 0);
    std::raise(SIGINT);
    EXPECT_EQ(TerminationSignal(), SIGINT) << "after the request was served, the next signal asks again";
    ForgetTerminationSignal();
}

// A request the main thread cannot serve (it is stuck, or its shutdown is) still ends the process,
// with a line that says why, as the signal does by default; one it serves in time ends nothing.
// The deadlines are short here; each case runs in a process of its own.
TEST(TerminationSignalsTest, WatcherEndsTheProcessWhenTheRequestIsNotServedInTime)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto stuck = []
    {
        for (;;)
            pause();
    };
    EXPECT_EXIT(
        {
            CatchTerminationSignals();
            WatchTerminationDeadline(100, 5000);
            std::raise(SIGTERM);
            stuck();
        },
        ::testing::KilledBySignal(SIGTERM),
        "Ending on signal 15 .*: the main thread had not begun the shutdown");
    EXPECT_EXIT(
        {
            CatchTerminationSignals();
            WatchTerminationDeadline(100, 300);
            std::raise(SIGHUP);
            MarkShutdownBegun();
            stuck();
        },
        ::testing::KilledBySignal(SIGHUP), "Ending on signal 1 .*: the shutdown had not ended");
    // A request before the watcher starts (the program's main catches signals first) is watched.
    EXPECT_EXIT(
        {
            CatchTerminationSignals();
            std::raise(SIGINT);
            WatchTerminationDeadline(100, 300);
            stuck();
        },
        ::testing::KilledBySignal(SIGINT), "Ending on signal 2 ");
    EXPECT_EXIT(
        {
            CatchTerminationSignals();
            WatchTerminationDeadline(100, 300);
            std::raise(SIGTERM);
            MarkShutdownBegun();
            ForgetTerminationSignal();
            usleep(600000);
            _exit(TerminationSignal() == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace HV50
