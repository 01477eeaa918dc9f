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

} // namespace
} // namespace HV50
