/*
 * Checks how JoinArguments turns an argument array into one command line, leaving out the program
 * name and accepting a count of zero.
 */
#include "platform/ProgramArguments.h"

#include <gtest/gtest.h>

namespace HV50
{
namespace
{

TEST(ProgramArguments, ArgumentsAfterTheProgramNameJoinWithSingleBlanks)
{
    char program[] = "vellumar";
    char first[] = "--multiple";
    char second[] = "-wd=my folder";
    char empty[] = "";
    char* none[] = {program};
    char* some[] = {program, first, second};
    char* withEmpty[] = {program, empty, first};
    EXPECT_EQ(JoinArguments(1, none), "");
    EXPECT_EQ(JoinArguments(0, none), "");
    EXPECT_EQ(JoinArguments(3, some), "--multiple -wd=my folder");
    // An empty argument still gets its separator, so the result starts with a blank.
    EXPECT_EQ(JoinArguments(3, withEmpty), " --multiple");
}

} // namespace
} // namespace HV50
