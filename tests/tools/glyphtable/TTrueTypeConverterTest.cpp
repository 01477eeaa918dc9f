#include "tools/glyphtable/TTrueTypeConverter.h"

#include "core/render/TMiniVecFont.h"
#include "tools/glyphtable/TGlyphTableWriter.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace HV50
{
namespace
{

// From the fonts-dejavu-core package, which the build needs anyway.
const std::string FontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// DejaVu Sans has 2048 units per em; a table has 16,384 per em.
constexpr int PerFontUnit = 8;

// The printable ASCII glyphs and a few beyond, converted and loaded back.
class TTrueTypeConverterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(converter.Open(FontPath)) << converter.GetError();
        TGlyphTableWriter writer;
        for (std::uint32_t c = 32; c <= 126; ++c)
            Add(writer, c);
        Add(writer, 0xC5);   // Å, taller than the line box
        Add(writer, 0x20AC); // €
        font = std::make_unique<TMiniVecFont>(writer.Build().value());
    }

    void Add(TGlyphTableWriter& writer, std::uint32_t codePoint)
    {
        TGlyphTableWriter::TGlyph glyph;
        ASSERT_EQ(converter.Convert(codePoint, glyph), TTrueTypeConverter::Result::Converted) << codePoint;
        ASSERT_TRUE(writer.AddGlyph(glyph));
    }

    const std::uint8_t* Outline(char32_t c) { return font->GetOutline(font->FindGlyph(c)); }

    TTrueTypeConverter converter;
    std::unique_ptr<TMiniVecFont> font;
};

TEST_F(TTrueTypeConverterTest, MetricsComeFromTheFontInTableUnits)
{
    ASSERT_EQ(font->GetCount(), 97);
    EXPECT_FLOAT_EQ(font->GetAscent(), 1493.0f * PerFontUnit / 128); // cap height of "W"
    EXPECT_GT(font->GetDescent(), 0.0f);
    EXPECT_FLOAT_EQ(font->GetAdvance(font->FindGlyph(' ')), 651.0f * PerFontUnit / 128);
    EXPECT_EQ(std::vector<std::uint8_t>(Outline(' '), Outline(' ') + 1), std::vector<std::uint8_t>{8});
    const int l = font->FindGlyph('l');
    EXPECT_FLOAT_EQ(font->GetLeftBearing(l), 193.0f * PerFontUnit / 128); // the stem of "l": x 193 to 377
    EXPECT_FLOAT_EQ(font->GetRightExtent(l), 377.0f * PerFontUnit / 128);
    EXPECT_LT(font->GetFitFactor(font->FindGlyph(0xC5)), 1.0f);
    EXPECT_EQ(font->GetFitFactor(font->FindGlyph('x')), 1.0f);
}

// Walks every converted outline: filled with the text colour, contours closed, only the commands
// the rasteriser's text path expects, and every on-curve point inside the glyph's ink box.
TEST_F(TTrueTypeConverterTest, OutlinesAreClosedFilledContours)
{
    const auto s16 = [](const std::uint8_t* p) { return static_cast<std::int16_t>(p[0] | p[1] << 8); };
    int curves = 0;
    for (int i = 0; i < font->GetCount(); ++i)
    {
        const std::uint8_t* p = font->GetOutline(i);
        if (*p == 8)
            continue;
        ASSERT_EQ(p[0], 2) << i;
        ASSERT_EQ(p[1], 1) << i;
        p += 2;
        const float left = font->GetLeftBearing(i) * 128, right = font->GetRightExtent(i) * 128;
        int startX = 0, startY = 0, x = 0, y = 0;
        bool open = false;
        for (;;)
        {
            const std::uint8_t command = *p;
            ASSERT_TRUE(command == 4 || command == 5 || command == 6 || command == 8)
                << i << ": " << int(command);
            if (command == 4 || command == 8)
            {
                EXPECT_TRUE(!open || (x == startX && y == startY)) << "open contour in glyph " << i;
                if (command == 8)
                    break;
            }
            const std::uint8_t* end = p + (command == 6 ? 5 : 1);
            x = s16(end);
            y = s16(end + 2);
            EXPECT_TRUE(x >= left && x <= right) << i;
            curves += command == 6;
            if (command == 4)
            {
                startX = x, startY = y;
                open = true;
            }
            p = end + 4;
        }
    }
    EXPECT_GT(curves, 500);
}

TEST_F(TTrueTypeConverterTest, MissingGlyphsAndUnreadableFontsAreTold)
{
    TGlyphTableWriter::TGlyph glyph;
    EXPECT_EQ(converter.Convert(0x0378, glyph), TTrueTypeConverter::Result::Missing); // unassigned
    TTrueTypeConverter none;
    EXPECT_EQ(none.Convert('A', glyph), TTrueTypeConverter::Result::Failed);
    EXPECT_FALSE(none.Open("/nonexistent/font.ttf"));
    EXPECT_NE(none.GetError().find("/nonexistent/font.ttf"), std::string::npos);
}

// A character the font lacks still gets a record: nothing to draw, as wide as the font's mark for a
// missing character, or of no width when it is an invisible format character.
TEST_F(TTrueTypeConverterTest, ABlankRecordStandsForACharacterTheFontLacks)
{
    const struct
    {
        std::uint32_t codePoint;
        int fontAdvance;
    } cases[] = {{0x20B6, 1229}, {0x214F, 1229}, {0x2066, 0}, {0x2065, 0}};
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.codePoint);
        TGlyphTableWriter::TGlyph glyph;
        ASSERT_EQ(converter.Convert(test.codePoint, glyph), TTrueTypeConverter::Result::Missing);
        ASSERT_TRUE(converter.Blank(test.codePoint, glyph)) << converter.GetError();
        EXPECT_EQ(glyph.codePoint, test.codePoint);
        EXPECT_EQ(glyph.advance, test.fontAdvance * PerFontUnit);
        EXPECT_EQ(glyph.outline, std::vector<std::uint8_t>{8});
        EXPECT_EQ(glyph.xMin | glyph.xMax | glyph.yMin | glyph.yMax, 0);
    }
    TGlyphTableWriter::TGlyph glyph;
    TTrueTypeConverter none;
    EXPECT_FALSE(none.Blank(0x20B6, glyph));
    EXPECT_FALSE(none.GetError().empty());
}

TEST(TGlyphTableWriterTest, RecordsAreSortedAndCodePointsUnique)
{
    TGlyphTableWriter writer;
    for (const std::uint32_t c : {0x2122u, 65u, 0x10000u, 32u})
    {
        TGlyphTableWriter::TGlyph glyph;
        glyph.codePoint = c;
        glyph.advance = static_cast<std::int16_t>(c & 0x7FFF);
        glyph.outline = {8};
        ASSERT_TRUE(writer.AddGlyph(glyph));
    }
    TGlyphTableWriter::TGlyph again;
    again.codePoint = 65;
    EXPECT_FALSE(writer.AddGlyph(again));
    EXPECT_NE(writer.GetError().find("65"), std::string::npos);

    const TMiniVecFont font(writer.Build().value());
    ASSERT_EQ(font.GetCount(), 4);
    EXPECT_EQ(font.FindGlyph(32), 0);
    EXPECT_EQ(font.FindGlyph(65), 1);
    EXPECT_EQ(font.FindGlyph(0x2122), 2);
    EXPECT_EQ(font.FindGlyph(0x10000), 3);
    EXPECT_FLOAT_EQ(font.GetAdvance(2), 0x2122 / 128.0f);
}

} // namespace
} // namespace HV50
