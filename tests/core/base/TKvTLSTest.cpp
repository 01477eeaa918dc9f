/*
 * Checks that each slot holds a separate pointer per thread, null until that thread sets it.
 */
#include "core/base/TKvTLS.h"

#include <gtest/gtest.h>

#include <future>

namespace HV50
{
namespace
{

TEST(TKvTLS, EachThreadSeesItsOwnValue)
{
    TKvTLS first;
    TKvTLS second;
    int mine = 1;
    int theirs = 2;
    EXPECT_EQ(first.Get(), nullptr);
    first.Set(&mine);
    EXPECT_EQ(first.Get(), &mine);
    EXPECT_EQ(second.Get(), nullptr);

    // Calling get waits for the other thread, so the final check runs after its Set.
    std::async(std::launch::async, [&] {
        EXPECT_EQ(first.Get(), nullptr);
        first.Set(&theirs);
        EXPECT_EQ(first.Get(), &theirs);
    }).get();
    EXPECT_EQ(first.Get(), &mine);
}

} // namespace
} // namespace HV50
