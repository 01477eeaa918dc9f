#pragma once

// A glyph table made for text tests, written to a temporary file named by an engine path. Every
// glyph is 80 glyph units wide with a box of ink 8 to 72 across and 96 above the baseline, so at
// font size 16 (ascent 96 + descent 32 = 128 units, 0.4 quarter pixels per unit) a character is
// 8 pixels wide and the first one of a line is shifted by one pixel. The soft hyphen is half as
// wide; the space has no ink. Letters outside a-z, "<" and "\" are missing.

#include "core/render/TFontCache.h"
#include "tests/core/render/ImageFixtures.h"
#include "tools/glyphtable/TGlyphTableWriter.h"
#include "tools/glyphtable/TOutlineBuilder.h"

#include <gtest/gtest.h>
#include <string>

namespace HV50
{

class TextFont
{
public:
    static constexpr int Unit = 128; // outline values per glyph unit

    TextFont() { name = WriteFont("test.mvec"); }
    ~TextFont() { TFontCache::GetInstance().Clear(); }
    TextFont(const TextFont&) = delete;
    TextFont& operator=(const TextFont&) = delete;

    static TGlyphTableWriter::TGlyph Glyph(std::uint32_t codePoint, int advance, bool ink)
    {
        TGlyphTableWriter::TGlyph glyph;
        glyph.codePoint = codePoint;
        glyph.advance = static_cast<std::int16_t>(advance * Unit);
        TOutlineBuilder outline;
        if (ink)
        {
            outline.SetFillA(1);
            outline.MoveTo(8 * Unit, -96 * Unit);
            outline.LineTo(72 * Unit, -96 * Unit);
            outline.LineTo(72 * Unit, 0);
            outline.LineTo(8 * Unit, 0);
            outline.LineTo(8 * Unit, -96 * Unit);
            glyph.xMin = 8 * Unit;
            glyph.xMax = 72 * Unit;
            glyph.yMin = -96 * Unit;
        }
        glyph.yMax = 32 * Unit; // every glyph reaches the descent line
        glyph.outline = outline.End();
        return glyph;
    }

    std::string WriteFont(const std::string& fileName)
    {
        TGlyphTableWriter writer;
        EXPECT_TRUE(writer.AddGlyph(Glyph(' ', 80, false)));
        for (const char32_t c : std::u32string(U"<W\\"))
            EXPECT_TRUE(writer.AddGlyph(Glyph(c, 80, true)));
        for (char32_t c = 'a'; c <= 'z'; ++c)
            EXPECT_TRUE(writer.AddGlyph(Glyph(c, 80, true)));
        EXPECT_TRUE(writer.AddGlyph(Glyph(0xAD, 40, true)));
        const std::string path = folder.Path(fileName);
        EXPECT_TRUE(writer.WriteTo(path.substr(2)));
        return path;
    }

    TPictureFolder folder;
    std::string name; // the table's engine path
};

} // namespace HV50
