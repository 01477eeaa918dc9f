#include "compat/TerminationSignals.h"

#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <unistd.h>

namespace HV50
{
namespace
{

[[noreturn]] void Stuck()
{
    for (;;)
        pause();
}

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
    EXPECT_EXIT(
        {
            CatchTerminationSignals();
            WatchTerminationDeadline(100, 5000);
            std::raise(SIGTERM);
            Stuck();
        },
        ::testing::KilledBySignal(SIGTERM),
        "Ending on signal 15 .*: the main thread had not begun the shutdown");
    EXPECT_EXIT(
        {
            CatchTerminationSignals();
            WatchTerminationDeadline(100, 300);
            std::raise(SIGHUP);
            MarkShutdownBegun();
            Stuck();
        },
        ::testing::KilledBySignal(SIGHUP), "Ending on signal 1 .*: the shutdown had not ended");
    // A request before the watcher starts (the program's main catches signals first) is watched.
    EXPECT_EXIT(
        {
            CatchTerminationSignals();
            std::raise(SIGINT);
            WatchTerminationDeadline(100, 300);
            Stuck();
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

// A normal quit's shutdown is bounded as a signalled one is: past the bound the process ends with
// the code that says the shutdown overran, or, when a signal came meanwhile, as that signal does.
// One that ends in time, and a program that never quits, end nothing.
TEST(TerminationSignalsTest, WatcherBoundsTheShutdownOfANormalQuit)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            WatchTerminationDeadline(100, 300);
            MarkShutdownBegun();
            Stuck();
        },
        ::testing::ExitedWithCode(ShutdownOverdueExitCode),
        "Ending the quit: the shutdown had not ended [0-9]+ ms after it began; the process ends now "
        "with exit code 124");
    EXPECT_EXIT(
        {
            CatchTerminationSignals();
            WatchTerminationDeadline(100, 300);
            MarkShutdownBegun();
            std::raise(SIGTERM);
            Stuck();
        },
        ::testing::KilledBySignal(SIGTERM), "Ending on signal 15 .*: the shutdown had not ended");
    EXPECT_EXIT(
        {
            WatchTerminationDeadline(100, 300);
            usleep(400000);
            MarkShutdownBegun();
            ForgetTerminationSignal();
            usleep(400000);
            _exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// The shutdown's saves get their share of the bound from the shutdown's beginning, which a second
// mark does not move; before the shutdown and after it has run, they have no deadline.
TEST(TerminationSignalsTest, SavesDeadlineIsTheirShareOfTheBoundFromTheShutdownsBeginning)
{
    using Clock = std::chrono::steady_clock;
    ForgetTerminationSignal(); // a main loop may have ended earlier in this process
    const auto expectShare = [](std::chrono::milliseconds share)
    {
        EXPECT_FALSE(ShutdownHasBegun());
        EXPECT_EQ(ShutdownSavesDeadline(), Clock::time_point::max());
        const Clock::time_point before = Clock::now();
        MarkShutdownBegun();
        const Clock::time_point after = Clock::now();
        EXPECT_TRUE(ShutdownHasBegun());
        const Clock::time_point deadline = ShutdownSavesDeadline();
        EXPECT_GE(deadline, before + share);
        EXPECT_LE(deadline, after + share);
        MarkShutdownBegun();
        EXPECT_EQ(ShutdownSavesDeadline(), deadline);
        ForgetTerminationSignal();
        EXPECT_FALSE(ShutdownHasBegun());
        EXPECT_EQ(ShutdownSavesDeadline(), Clock::time_point::max());
    };
    expectShare(std::chrono::milliseconds(ShutdownSavesMs));
    // A watcher given a shorter bound (a test's) shortens the saves' share with it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            WatchTerminationDeadline(1000, 3000);
            expectShare(std::chrono::milliseconds(3000 * ShutdownSavesMs / ShutdownEndMs));
            _exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace HV50
