/*
 * Checks the text a failure report puts in the log: with a file and line in front, as the bare
 * message, or through a macro that adds its own location.
 */
#include "core/base/TFailure.h"

#include "tests/core/render/LogCapture.h"

#include <gtest/gtest.h>

namespace HV50
{
namespace
{

TEST(TFailureTest, ReportsWithTheLocationOrTheMessageAlone)
{
    LogCapture log;
    TFailure::Report("nodes.cpp", 42, "fHsl: Parameter not a Color() value");
    EXPECT_TRUE(log.Contains(": nodes.cpp(42): fHsl: Parameter not a Color() value\n"));
    // The message is never used as a format.
    TFailure::Report("Particle Values: (100%d) ");
    EXPECT_TRUE(log.Contains(": Particle Values: (100%d) \n"));
    // The macro call must stay directly below this line.
    const int line = __LINE__ + 1;
    HV50_REPORT_FAILURE("from here");
    EXPECT_TRUE(log.Contains("TFailureTest.cpp(" + std::to_string(line) + "): from here\n"));
}

} // namespace
} // namespace HV50
