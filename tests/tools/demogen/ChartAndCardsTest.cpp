/*
 * Draws pictures into vectors of 32-bit pixels and judges them by counting pixels. One test
 * compares the sixteen squares of a 512 x 512 chart pair by pair; the other looks at card pictures
 * for holes and compares two flags. Both count a pixel as different only when its colour distance
 * is over 48, so faint shading does not pass for a difference.
 */
#include "tools/demogen/DemoBoardPictures.h"
#include "tools/demogen/FlagsShapes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

namespace HV50
{
namespace
{

// Adds up the differences of the three low bytes and leaves out the top one, the opacity, so the
// result runs from 0 to 765. For 0xffd02020 against 0xff101010 it is 192 + 16 + 16 = 224.
int ChannelDistance(std::uint32_t a, std::uint32_t b)
{
    int sum = 0;
    for (int shift = 0; shift < 24; shift += 8)
        sum += std::abs(static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff));
    return sum;
}

// The flipsaw's player puts the chart together by its picture alone: no two of its 4 x 4 squares
// may look alike.
TEST(ChartAndCardsTest, EverySquareOfTheChartLooksUnlikeEveryOther)
{
    std::istringstream none;
    std::vector<std::uint32_t> chart;
    ASSERT_TRUE(DrawBoardPicture("seachart", none, 512, 512, chart));
    constexpr int kSide = 128;
    for (int a = 0; a < 16; ++a)
        for (int b = a + 1; b < 16; ++b)
        {
            int differing = 0;
            for (int y = 0; y < kSide; ++y)
                for (int x = 0; x < kSide; ++x)
                {
                    // Squares are numbered row by row, four to a row: square 6 starts at row 128,
                    // column 256.
                    const auto at = [&](int square)
                    { return chart[static_cast<std::size_t>((square / 4) * kSide + y) * 512 + (square % 4) * kSide + x]; };
                    differing += ChannelDistance(at(a), at(b)) > 48;
                }
            // A twentieth of a square is 819 pixels in whole numbers, so at least 820 must differ.
            EXPECT_GT(differing, kSide * kSide / 20) << "squares " << a << " and " << b;
        }
}

TEST(ChartAndCardsTest, CardsAreSolidToTheirCornersAndShowTheirFlag)
{
    std::vector<std::uint32_t> cross, quarters, back;
    ASSERT_TRUE(DrawFlagsShape("card-cross", 96, 128, 0xffd02020, 0xffffffff, cross));
    ASSERT_TRUE(DrawFlagsShape("card-quarters", 96, 128, 0xff101010, 0xfff0f0f0, quarters));
    ASSERT_TRUE(DrawFlagsShape("cardback", 96, 128, 0xff1e2e50, 0xffd8b050, back));
    for (const std::vector<std::uint32_t>* card : {&cross, &quarters, &back})
    {
        // Nothing of the scene behind shows through a card, not even at a corner.
        int holes = 0;
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 96; ++x)
                holes += ((*card)[static_cast<std::size_t>(y) * 96 + x] >> 24) != 0xff;
        EXPECT_EQ(holes, 0);
    }
    int differing = 0;
    for (std::size_t i = 0; i < cross.size(); ++i)
        differing += ChannelDistance(cross[i], quarters[i]) > 48;
    EXPECT_GT(differing, 96 * 128 / 8) << "two flags tell apart";
    EXPECT_FALSE(DrawFlagsShape("card-nothing", 96, 128, 0xff000000, 0xff000000, cross));
}

} // namespace
} // namespace HV50
