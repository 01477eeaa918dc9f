/*
 * Builds small glyph tables in memory with the table writer, loads them into TMiniVecFont and
 * checks what the font derives from them. Square, Glyph and Build turn a few numbers into table
 * bytes, and MetricsTable is the sample shared by two tests. Good tables are checked for metrics,
 * lookup, fit factors and outlines; damaged ones must load as an empty font and log a reason.
 * Records hold coordinates in 1/128 of the unit the font returns, with y negative above the
 * baseline, so a yMin of -17566 gives an ascent of 137.234375.
 */
#include "core/render/TMiniVecFont.h"

#include "tests/core/render/LogCapture.h"
#include "tools/glyphtable/TGlyphTableWriter.h"
#include "tools/glyphtable/TOutlineBuilder.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace HV50
{
namespace
{

using TGlyph = TGlyphTableWriter::TGlyph;

// A closed square standing on the baseline, 1280 / 128 = 10 font units on a side.
std::vector<std::uint8_t> Square()
{
    TOutlineBuilder outline;
    outline.SetFillA(1);
    outline.MoveTo(0, -1280);
    outline.LineTo(1280, -1280);
    outline.LineTo(1280, 0);
    outline.LineTo(0, 0);
    outline.LineTo(0, -1280);
    return outline.End();
}

// The extents are set by hand, not measured from the outline: 64 and 1344 come back as a left
// bearing of 0.5 and a right extent of 10.5.
TGlyph Glyph(std::uint32_t codePoint, std::int16_t yMin, std::int16_t yMax, std::int16_t advance = 1000)
{
    TGlyph glyph;
    glyph.codePoint = codePoint;
    glyph.xMin = 64;
    glyph.xMax = 1344;
    glyph.yMin = yMin;
    glyph.yMax = yMax;
    glyph.advance = advance;
    glyph.outline = Square();
    return glyph;
}

std::vector<std::uint8_t> Build(const std::vector<TGlyph>& glyphs)
{
    TGlyphTableWriter writer;
    for (const TGlyph& glyph : glyphs)
        EXPECT_TRUE(writer.AddGlyph(glyph)) << writer.GetError();
    return writer.Build().value();
}

// The metrics of the built-in table: "W" reaches 17566 above the baseline, the deepest ASCII ink
// other than "_" is 5152 below it.
std::vector<std::uint8_t> MetricsTable()
{
    // A space has no ink, so the square gives way to the single byte 8, which the loader accepts
    // as a whole program.
    TGlyph space = Glyph(' ', 0, 0, 6829);
    space.outline = {8};
    return Build({space, Glyph('W', -17566, 0), Glyph('_', 0, 9000), Glyph('g', -12000, 5152),
                  Glyph(0xC5, -22071, 0), Glyph(0x2122, -17000, 7000)});
}

TEST(TMiniVecFontTest, LineMetricsFollowTheRecords)
{
    const TMiniVecFont font(MetricsTable());
    ASSERT_EQ(font.GetCount(), 6);
    EXPECT_FLOAT_EQ(font.GetAscent(), 137.234375f);
    // The value is the 5152 / 128 of 'g'; counting the others would give 70.3125 for "_" or
    // 54.6875 for 0x2122.
    EXPECT_FLOAT_EQ(font.GetDescent(), 40.25f); // "_" and glyphs past 127 do not count

    // Size 20: 0.3606 quarter pixels per unit, the baseline 61.5 quarter pixels below the top.
    const float ink = font.GetAscent() + font.GetDescent();
    const float scale = 4 * 20 * TMiniVecFont::InkShare / ink;
    EXPECT_NEAR(scale, 0.3606f, 0.0001f);
    EXPECT_NEAR((font.GetAscent() + TMiniVecFont::TopMargin * ink / TMiniVecFont::InkShare) * scale, 61.49f,
                0.01f);

    // The room above the baseline is the ascent plus the top margin, about 170.51 units, and this
    // glyph needs 22071 / 128 = 172.43, so it shrinks by 170.51 / 172.43.
    EXPECT_NEAR(font.GetFitFactor(font.FindGlyph(0xC5)), 0.9889f, 0.0001f); // taller than the line box
    EXPECT_NEAR(font.GetFitFactor(font.FindGlyph(0x2122)), 1.0f / (54.6875f / (40.25f + 0.05f * ink / 0.8f)),
                0.0001f); // deeper than the line box
    EXPECT_EQ(font.GetFitFactor(font.FindGlyph('W')), 1.0f);

    const int space = font.FindGlyph(' ');
    EXPECT_EQ(space, 0);
    EXPECT_FLOAT_EQ(font.GetAdvance(space), 53.3515625f);
    ASSERT_NE(font.GetOutline(space), nullptr);
    EXPECT_EQ(*font.GetOutline(space), 8);
    const int w = font.FindGlyph('W');
    EXPECT_FLOAT_EQ(font.GetLeftBearing(w), 0.5f);
    EXPECT_FLOAT_EQ(font.GetRightExtent(w), 10.5f);
    EXPECT_EQ(std::vector<std::uint8_t>(font.GetOutline(w), font.GetOutline(w) + Square().size()), Square());
}

TEST(TMiniVecFontTest, SearchAndAccessorsOutsideTheTable)
{
    const TMiniVecFont font(MetricsTable());
    // Misses before the first record, in the gap between ' ' and 'W', just after the last record
    // and at the top of the range.
    for (const std::uint32_t codePoint : {0u, 65u, 0x2123u, 0xFFFFFFFFu})
        EXPECT_EQ(font.FindGlyph(codePoint), -1) << codePoint;
    EXPECT_EQ(font.FindGlyph(0x2122), 5);
    EXPECT_EQ(font.FindGlyph('_'), 2);
    // A failed FindGlyph returns -1, so its result can go straight into the accessors; 6 is the
    // first index past the table.
    for (const int index : {-1, 6, 1000})
    {
        EXPECT_EQ(font.GetLeftBearing(index), 0.0f);
        EXPECT_EQ(font.GetRightExtent(index), 0.0f);
        EXPECT_EQ(font.GetAdvance(index), 0.0f);
        EXPECT_EQ(font.GetFitFactor(index), 1.0f);
        EXPECT_EQ(font.GetOutline(index), nullptr);
    }
}

TEST(TMiniVecFontTest, WithoutWTheTallestAsciiInkGivesTheAscent)
{
    const TMiniVecFont font(Build({Glyph('a', -9000, 0), Glyph('b', -12800, 640), Glyph(0xC5, -20000, 0)}));
    EXPECT_FLOAT_EQ(font.GetAscent(), 100.0f);
    EXPECT_FLOAT_EQ(font.GetDescent(), 5.0f);
    const TMiniVecFont blank(Build({Glyph(' ', 0, 0)}));
    EXPECT_EQ(blank.GetFitFactor(0), 1.0f); // no ink: nothing to fit, and no division by zero
}

// Each broken table loads with no glyphs and says why in the log.
TEST(TMiniVecFontTest, BrokenTablesAreRefused)
{
    // The closure copies its offset and bytes because it runs after patch has returned. Offset
    // plus byte count must stay within the table, as std::copy overwrites in place and does not
    // grow it.
    const auto patch = [](std::size_t at, std::vector<std::uint8_t> bytes)
    {
        return [at, bytes](std::vector<std::uint8_t>& table)
        { std::copy(bytes.begin(), bytes.end(), table.begin() + static_cast<std::ptrdiff_t>(at)); };
    };
    // A 12-byte header is followed by 18 bytes per record, so the first outline begins at 48 and
    // the second record at 30.
    const std::size_t outline0 = 12 + 18 * 2; // the first glyph's program follows two records
    const std::size_t record1 = 12 + 18;
    const struct
    {
        const char* name;
        std::function<void(std::vector<std::uint8_t>&)> damage;
        const char* logged;
    } cases[] = {
        {"wrong magic", patch(0, {'M', 'V', 'C', '3'}), "no MVC4 magic"},
        {"empty file", [](auto& t) { t.clear(); }, "no MVC4 magic"},
        {"cut in the header", [](auto& t) { t.resize(10); }, "truncated in its header"},
        {"count past the records", patch(4, {200, 0}), "truncated"},
        {"count of 65535", patch(4, {0xFF, 0xFF}), "truncated"},
        {"records out of order", patch(record1, {'0', 0, 0, 0}), "out of order"},
        {"repeated code point", patch(record1, {'A', 0, 0, 0}), "out of order"},
        {"outline offset past the end", patch(record1 + 14, {0xFF, 0xFF, 0xFF, 0x7F}), "bad outline"},
        {"outline without an end", [](auto& t) { t.pop_back(); }, "bad outline"},
        {"operands past the end", [](auto& t) { t.back() = 6; }, "bad outline"},
        {"unknown command", patch(outline0, {9}), "bad outline"},
        {"command 0", patch(outline0, {0}), "bad outline"},
        {"two groups", patch(outline0, {1, 1}), "bad outline"},
    };
    for (const auto& c : cases)
    {
        // A fresh capture per case keeps one table's message from satisfying the check for the
        // next.
        LogCapture log;
        // Valid until damaged: the code points ascend, so writing '0' or a second 'A' over the 'W'
        // breaks the strict order.
        std::vector<std::uint8_t> table = Build({Glyph('A', -1280, 0), Glyph('W', -1280, 0)});
        c.damage(table);
        const TMiniVecFont font(std::move(table));
        EXPECT_EQ(font.GetCount(), 0) << c.name;
        EXPECT_EQ(font.FindGlyph('W'), -1) << c.name;
        EXPECT_EQ(font.GetOutline(0), nullptr) << c.name;
        EXPECT_EQ(font.GetAscent(), 0.0f) << c.name;
        EXPECT_TRUE(log.Contains(std::string("TMiniVecFont: ")) && log.Contains(c.logged)) << c.name << "\n"
                                                                                           << log.Text();
    }
}

TEST(TMiniVecFontTest, OneGroupAndOwnColoursAreAccepted)
{
    TGlyph glyph = Glyph('A', -1280, 0);
    glyph.outline = {7, 255, 0, 0, 1, 2, 1, 4, 0, 0, 0, 0, 5, 0, 1, 0, 1, 8};
    const TMiniVecFont font(Build({glyph}));
    EXPECT_EQ(font.GetCount(), 1);
}

} // namespace
} // namespace HV50
