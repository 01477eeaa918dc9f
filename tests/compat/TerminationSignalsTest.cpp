#include "compat/TerminationSignals.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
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

// The shutdown's saves, and after them its requests to servers, get their share of the bound from
// the shutdown's beginning, which a second mark does not move; before the shutdown and after it
// has run, they have no deadline.
TEST(TerminationSignalsTest, SavesAndRequestsDeadlinesAreTheirSharesOfTheBoundFromTheShutdownsBeginning)
{
    using Clock = std::chrono::steady_clock;
    using std::chrono::milliseconds;
    ForgetTerminationSignal(); // a main loop may have ended earlier in this process
    const auto expectShare = [](Clock::time_point (*deadlineOf)(), milliseconds share)
    {
        EXPECT_FALSE(ShutdownHasBegun());
        EXPECT_EQ(deadlineOf(), Clock::time_point::max());
        const Clock::time_point before = Clock::now();
        MarkShutdownBegun();
        const Clock::time_point after = Clock::now();
        EXPECT_TRUE(ShutdownHasBegun());
        const Clock::time_point deadline = deadlineOf();
        EXPECT_GE(deadline, before + share);
        EXPECT_LE(deadline, after + share);
        MarkShutdownBegun();
        EXPECT_EQ(deadlineOf(), deadline);
        ForgetTerminationSignal();
        EXPECT_FALSE(ShutdownHasBegun());
        EXPECT_EQ(deadlineOf(), Clock::time_point::max());
    };
    static_assert(ShutdownSavesMs < ShutdownRequestsMs && ShutdownRequestsMs < ShutdownEndMs);
    expectShare(&ShutdownSavesDeadline, milliseconds(ShutdownSavesMs));
    expectShare(&ShutdownRequestsDeadline, milliseconds(ShutdownRequestsMs));
    // A watcher given a shorter bound (a test's) shortens the shares with it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            WatchTerminationDeadline(1000, 3000);
            expectShare(&ShutdownSavesDeadline, milliseconds(3000 * ShutdownSavesMs / ShutdownEndMs));
            expectShare(&ShutdownRequestsDeadline, milliseconds(3000 * ShutdownRequestsMs / ShutdownEndMs));
            _exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

// Files the program removes on every way out (its instance lock) are removed also when the watcher
// or a second signal ends it; one forgotten meanwhile (let go of, perhaps taken by another copy)
// stays. The test makes the files; the process it starts for each way out names them by its pid.
TEST(TerminationSignalsTest, AForcedEndRemovesTheFilesKeptInMind)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto path = [](pid_t test, const char* which)
    { return "/tmp/hv50-forced-end-" + std::to_string(test) + "-" + which; };
    const auto keepInMind = [&path]
    {
        RemoveAtForcedEnd(path(getppid(), "lock"));
        RemoveAtForcedEnd(path(getppid(), "socket"));
        RemoveAtForcedEnd(path(getppid(), "let-go"));
        ForgetRemovalAtForcedEnd(path(getppid(), "let-go"));
    };
    for (const bool overran : {true, false})
    {
        SCOPED_TRACE(overran ? "a quit that overran" : "a second signal");
        for (const char* which : {"lock", "socket", "let-go"})
            ASSERT_EQ(close(open(path(getpid(), which).c_str(), O_CREAT | O_WRONLY, 0600)), 0);
        if (overran)
            EXPECT_EXIT(
                {
                    keepInMind();
                    WatchTerminationDeadline(100, 300);
                    MarkShutdownBegun();
                    Stuck();
                },
                ::testing::ExitedWithCode(ShutdownOverdueExitCode), "");
        else
            EXPECT_EXIT(
                {
                    keepInMind();
                    CatchTerminationSignals();
                    std::raise(SIGTERM);
                    std::raise(SIGTERM);
                    _exit(0);
                },
                ::testing::KilledBySignal(SIGTERM), "");
        EXPECT_NE(access(path(getpid(), "lock").c_str(), F_OK), 0);
        EXPECT_NE(access(path(getpid(), "socket").c_str(), F_OK), 0);
        EXPECT_EQ(unlink(path(getpid(), "let-go").c_str()), 0);
        unlink(path(getpid(), "lock").c_str());
        unlink(path(getpid(), "socket").c_str());
    }
}

} // namespace
} // namespace HV50
