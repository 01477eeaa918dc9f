#pragma once

#include "tools/glyphtable/TGlyphTableWriter.h"

#include <cstdint>
#include <string>

namespace HV50
{

// Reads glyph outlines from a TrueType font with FreeType and turns them into MVC4 glyph
// records: one em becomes 128 glyph units (16,384 in the table's 1/128 units), y points down,
// every contour is closed and drawn with fill 1 (the text colour), and the font's quadratic
// curves become curve commands, halved until each is flat enough to look round after the
// rasteriser splits it into three straight segments.
class TTrueTypeConverter
{
public:
    static constexpr double TableUnitsPerEm = 128.0 * 128.0;

    enum class Result
    {
        Converted,
        Missing, // the font has no glyph for the code point
        Failed,  // see GetError
    };

    TTrueTypeConverter() = default;
    ~TTrueTypeConverter();
    TTrueTypeConverter(const TTrueTypeConverter&) = delete;
    TTrueTypeConverter& operator=(const TTrueTypeConverter&) = delete;

    bool Open(const std::string& fontPath);
    Result Convert(std::uint32_t codePoint, TGlyphTableWriter::TGlyph& glyph);
    // A record with nothing to draw for a code point the font lacks, so that the table still has
    // the character: as wide as the font's mark for a missing character (its glyph 0), or, for an
    // invisible format character, which takes no room wherever it is drawn, of no width. False,
    // see GetError, when the font cannot give the width.
    bool Blank(std::uint32_t codePoint, TGlyphTableWriter::TGlyph& glyph);

    const std::string& GetError() const { return m_error; }

private:
    // Loads the glyph's outline unscaled; the code point only names it in the error.
    bool LoadGlyph(unsigned glyphIndex, std::uint32_t codePoint);
    // The loaded glyph's advance in table units, when it fits the 16-bit range.
    bool Advance(std::uint32_t codePoint, std::int16_t& advance);
    bool Fail(std::string message);

    void* m_library = nullptr; // FT_Library
    void* m_face = nullptr;    // FT_Face
    std::string m_error;
};

} // namespace HV50
