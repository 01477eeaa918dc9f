// Page size choice and placement of pictures on atlas pages.

#include "core/render/TAtlasPacker.h"
#include "core/render/TImageInfo.h"

#include <deque>
#include <gtest/gtest.h>
#include <vector>

namespace HV50
{
namespace
{

struct Size
{
    std::int32_t width;
    std::int32_t height;
    bool noRotate = false;
};

// Entries of the given sizes, kept alive by the holder, and the list the packer reorders.
struct Entries
{
    explicit Entries(const std::vector<Size>& sizes)
    {
        for (const Size& size : sizes)
        {
            TImageInfo& entry = storage.emplace_back();
            entry.x1 = size.width;
            entry.y1 = size.height;
            entry.noRotate = size.noRotate ? 1 : 0;
            list.push_back(&entry);
        }
    }
    // A deque keeps its elements in place when it grows at the end, so the pointers in list stay
    // valid; a vector could move them. It also stays in input order while the packer reorders
    // list, which lets a test match entries to the sizes it gave.
    std::deque<TImageInfo> storage;
    std::vector<TImageInfo*> list;
};

struct Placement
{
    // x1 and y1 are exclusive. A turned picture has its sides as laid on the page, so 20 x 100
    // becomes {0, 0, 100, 20}.
    std::int32_t x0, y0, x1, y1;
    bool rotated;
};

void ExpectPlacement(const TImageInfo& entry, const Placement& expected)
{
    EXPECT_EQ(entry.x0, expected.x0);
    EXPECT_EQ(entry.y0, expected.y0);
    EXPECT_EQ(entry.x1, expected.x1);
    EXPECT_EQ(entry.y1, expected.y1);
    EXPECT_EQ(entry.rotated != 0, expected.rotated);
}

TEST(AtlasPackerTest, PageSizeGrowsUntilEverythingFits)
{
    struct Case
    {
        const char* what;
        std::vector<Size> sizes;
        std::int32_t width, height;
        std::vector<Placement> placements; // in tree order
    };
    // Two 64 squares with a free pixel between them need 64 + 1 + 64 = 129, which 128 cannot give
    // in either direction, so the width has to reach 136. In the tiny pair the 3 x 5 picture lies
    // turned below the 5 x 3 one and starts at row 3 + 1 = 4.
    const Case cases[] = {
        {"one wide picture: 128 x 39 grows its height to 52", {{100, 50}}, 128, 52, {{0, 0, 100, 50, false}}},
        {"two squares: the height grows to 128 in vain, then the width to 136",
         {{64, 64}, {64, 64}},
         136,
         128,
         {{0, 0, 64, 64, false}, {65, 0, 129, 64, false}}},
        {"tiny pictures get the minimum page",
         {{3, 5}, {5, 3}},
         32,
         32,
         {{0, 0, 5, 3, false}, {0, 4, 5, 7, true}}},
        {"a tall picture lies turned along the width", {{20, 100}}, 128, 32, {{0, 0, 100, 20, true}}},
        {"a tall picture that may not turn stands", {{20, 100, true}}, 128, 100, {{0, 0, 20, 100, false}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Entries entries(c.sizes);
        const TAtlasPacker::PageResult page = TAtlasPacker::PackPage(entries.list, {});
        EXPECT_EQ(page.width, c.width);
        EXPECT_EQ(page.height, c.height);
        // Placed pictures stand at the front of the reordered list. With a wrong count the loop
        // below would compare unplaced ones, so the test stops here instead.
        ASSERT_EQ(page.placed, static_cast<std::int32_t>(c.placements.size()));
        for (std::size_t i = 0; i < c.placements.size(); ++i)
            ExpectPlacement(*entries.list[i], c.placements[i]);
    }
}

TEST(AtlasPackerTest, PicturesLargerThanAPageWaitAndTheRestIsPlaced)
{
    Entries entries({{3000, 10}, {10, 2049}, {10, 10}});
    TImageInfo* small = entries.list[2];
    const TAtlasPacker::PageResult page = TAtlasPacker::PackPage(entries.list, {});
    // Turning cannot help a side of 3000 or 2049, so the page grows to its limit both ways before
    // the two are given up, although the 10 x 10 picture alone needs far less.
    EXPECT_EQ(page.width, TAtlasPacker::MaxPageSide);
    EXPECT_EQ(page.height, TAtlasPacker::MaxPageSide);
    ASSERT_EQ(page.placed, 1);
    EXPECT_EQ(entries.list[0], small);
    ExpectPlacement(*small, {0, 0, 10, 10, false});
    // The rejected keep their own sizes, in the order they were rejected (largest first).
    EXPECT_EQ(entries.list[1]->Width(), 3000);
    EXPECT_EQ(entries.list[2]->Height(), 2049);
}

TEST(AtlasPackerTest, AStopRequestEndsTheGrowth)
{
    Entries entries({{100, 50}});
    // The check asks to stop at once, so the page keeps its first size. A picture 50 high cannot
    // lie in 39 rows, turned or not, and nothing is placed; unstopped, the same picture gets 52
    // rows.
    const TAtlasPacker::PageResult page = TAtlasPacker::PackPage(entries.list, [] { return true; });
    EXPECT_EQ(page.width, 128);
    EXPECT_EQ(page.height, 39);
    EXPECT_EQ(page.placed, 0);
}

TEST(AtlasPackerTest, TurnsOnlyWhenAllowed)
{
    struct Case
    {
        const char* what;
        Size size;
        std::int32_t nodeWidth, nodeHeight;
        bool fits;
        Placement placement;
    };
    const Case cases[] = {
        {"30 x 10 turns into a 10 x 40 column", {30, 10}, 10, 40, true, {0, 0, 10, 30, true}},
        {"30 x 10 that may not turn does not fit", {30, 10, true}, 10, 40, false, {}},
        {"10 x 30 stands in it as it is", {10, 30, true}, 10, 40, true, {0, 0, 10, 30, false}},
        {"the short side must fit too", {30, 20}, 10, 40, false, {}},
        {"an exact fit is never turned", {16, 16}, 16, 16, true, {0, 0, 16, 16, false}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Entries entries({c.size});
        // Pack fills one node of fixed size and returns how many pictures it placed, so no page
        // growth can hide a wrong turn.
        EXPECT_EQ(TAtlasPacker::Pack(c.nodeWidth, c.nodeHeight, entries.list), c.fits ? 1 : 0);
        if (c.fits)
            ExpectPlacement(*entries.list[0], c.placement);
        else
            EXPECT_EQ(entries.list[0]->rotated, 0);
    }
}

// True means that the first entry has the smaller key. Pictures that may turn compare by long
// side, then short side, so 20 x 200 counts as (200, 20). A fixed one goes by its height: against
// 150 x 150, a fixed 200 x 20 counts as 20 and comes first, a fixed 20 x 200 counts as 200 and
// does not.
TEST(AtlasPackerTest, SortsByLongThenShortSideOrHeightWhenFixed)
{
    struct Case
    {
        Size a, b;
        bool aFirst;
    };
    const Case cases[] = {
        {{150, 150}, {20, 200}, true},       // (150, 150) < (200, 20)
        {{200, 20}, {20, 201}, true},        // long sides decide
        {{20, 200}, {200, 21}, true},        // then short sides
        {{200, 20, true}, {150, 150}, true}, // fixed: height 20 first
        {{20, 200, true}, {150, 150}, false},
    };
    for (const Case& c : cases)
    {
        Entries entries({c.a, c.b});
        EXPECT_EQ(TAtlasPacker::CompareEntries(entries.list[0], entries.list[1]), c.aFirst);
        EXPECT_FALSE(TAtlasPacker::CompareEntries(entries.list[0], entries.list[0]));
    }
}

// Many pictures of odd sizes: every one lands on the page with its own size (sides swapped only
// when turned and allowed), and one free pixel separates any two of them.
TEST(AtlasPackerTest, OddSizesKeepTheirSizeAndAOnePixelGap)
{
    std::vector<Size> sizes;
    // The remainders give the same spread on each run, widths within 1 to 61 and heights within 1
    // to 47: i = 1 is 38 x 24, i = 2 is 14 x 47.
    for (std::int32_t i = 0; i < 40; ++i)
        sizes.push_back({1 + (i * 37) % 61, 1 + (i * 23) % 47, i % 5 == 0});
    Entries entries(sizes);
    const TAtlasPacker::PageResult page = TAtlasPacker::PackPage(entries.list, {});
    ASSERT_EQ(page.placed, 40);
    for (std::size_t i = 0; i < entries.storage.size(); ++i)
    {
        const TImageInfo& entry = entries.storage[i];
        SCOPED_TRACE(i);
        EXPECT_TRUE(entry.x0 >= 0 && entry.y0 >= 0 && entry.x1 <= page.width && entry.y1 <= page.height);
        const bool turned = entry.rotated != 0;
        EXPECT_FALSE(turned && entry.noRotate != 0);
        EXPECT_EQ(turned ? entry.Height() : entry.Width(), sizes[i].width);
        EXPECT_EQ(turned ? entry.Width() : entry.Height(), sizes[i].height);
        for (std::size_t k = i + 1; k < entries.storage.size(); ++k)
        {
            const TImageInfo& other = entries.storage[k];
            // With x1 exclusive, a neighbour starting at x0 == x1 would touch. The strict
            // comparison demands the free pixel, as in 64 < 65 for the two squares above, and a
            // gap along one axis is enough.
            const bool apart =
                entry.x1 < other.x0 || other.x1 < entry.x0 || entry.y1 < other.y0 || other.y1 < entry.y0;
            EXPECT_TRUE(apart) << "touches entry " << k;
        }
    }
}

} // namespace
} // namespace HV50
