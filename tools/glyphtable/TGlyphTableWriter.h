#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace HV50
{

// Writes an MVC4 glyph table: the magic "MVC4", the glyph count, six zero bytes, one 18-byte
// record per glyph sorted by code point (code point; xMin, xMax, yMin, yMax, advance; outline
// offset), then the outline programs in record order. Little-endian throughout; metrics in
// 1/128 glyph units, y down.
class TGlyphTableWriter
{
public:
    struct TGlyph
    {
        std::uint32_t codePoint = 0;
        std::int16_t xMin = 0;
        std::int16_t xMax = 0;
        std::int16_t yMin = 0; // top of the ink, negative above the baseline
        std::int16_t yMax = 0; // bottom of the ink
        std::int16_t advance = 0;
        std::vector<std::uint8_t> outline; // a whole program, end command included
    };

    // A code point already added is refused.
    bool AddGlyph(TGlyph glyph);
    std::size_t GetGlyphCount() const { return m_glyphs.size(); }

    // The table bytes, or nothing when it holds more than 65,535 glyphs or its outlines do not
    // fit 32-bit offsets.
    std::optional<std::vector<std::uint8_t>> Build() const;

    // Writes the table to a temporary file beside the target and renames it into place.
    bool WriteTo(const std::string& path) const;

    // Why the last refused call failed.
    const std::string& GetError() const { return m_error; }

private:
    bool Fail(std::string message) const;

    std::vector<TGlyph> m_glyphs; // sorted by code point
    mutable std::string m_error;
};

} // namespace HV50
