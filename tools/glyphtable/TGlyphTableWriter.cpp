/*
 * Keeps glyphs sorted as they are added and serialises them in two passes: fixed-size records with
 * running outline offsets, then the outlines themselves. WriteTo calls Build and puts the bytes on
 * disk. Refusals store their reason through Fail; a later success does not clear it, so the error
 * text is meaningful only right after a failed call.
 */
#include "tools/glyphtable/TGlyphTableWriter.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>

namespace HV50
{

namespace
{

void PutU16(std::vector<std::uint8_t>& out, std::uint16_t value)
{
    out.insert(out.end(), {static_cast<std::uint8_t>(value & 0xFF), static_cast<std::uint8_t>(value >> 8)});
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    PutU16(out, static_cast<std::uint16_t>(value & 0xFFFF));
    PutU16(out, static_cast<std::uint16_t>(value >> 16));
}

void PutS16(std::vector<std::uint8_t>& out, std::int16_t value)
{
    PutU16(out, static_cast<std::uint16_t>(value));
}

} // namespace

bool TGlyphTableWriter::AddGlyph(TGlyph glyph)
{
    // One search serves both needs: the place found is either the duplicate or where the new glyph
    // belongs. With 65 and 67 present, 66 finds 67 and goes in before it.
    const auto at =
        std::lower_bound(m_glyphs.begin(), m_glyphs.end(), glyph.codePoint,
                         [](const TGlyph& g, std::uint32_t codePoint) { return g.codePoint < codePoint; });
    if (at != m_glyphs.end() && at->codePoint == glyph.codePoint)
        return Fail("code point " + std::to_string(glyph.codePoint) + " added twice");
    m_glyphs.insert(at, std::move(glyph));
    return true;
}

std::optional<std::vector<std::uint8_t>> TGlyphTableWriter::Build() const
{
    if (m_glyphs.size() > std::numeric_limits<std::uint16_t>::max())
    {
        Fail("too many glyphs for one table: " + std::to_string(m_glyphs.size()));
        return std::nullopt;
    }
    std::vector<std::uint8_t> out = {'M', 'V', 'C', '4'};
    PutU16(out, static_cast<std::uint16_t>(m_glyphs.size()));
    // Magic and count take 6 bytes; zeros fill the header up to 12.
    out.resize(12, 0);
    // Offsets count from the start of the table: with two glyphs the first outline starts at 12 +
    // 36 = 48, and if it is 10 bytes long the second starts at 58. The sum is 64-bit so that the
    // check below can see it pass the 32-bit limit.
    std::uint64_t offset = 12 + 18 * m_glyphs.size();
    for (const TGlyph& glyph : m_glyphs)
    {
        if (offset > std::numeric_limits<std::uint32_t>::max())
        {
            Fail("outlines past 4 GiB");
            return std::nullopt;
        }
        PutU32(out, glyph.codePoint);
        // Five metrics of 2 bytes between two 4-byte fields make the 18 bytes the offsets rely on;
        // a change here must change that figure too.
        for (const std::int16_t metric : {glyph.xMin, glyph.xMax, glyph.yMin, glyph.yMax, glyph.advance})
            PutS16(out, metric);
        PutU32(out, static_cast<std::uint32_t>(offset));
        offset += glyph.outline.size();
    }
    for (const TGlyph& glyph : m_glyphs)
        out.insert(out.end(), glyph.outline.begin(), glyph.outline.end());
    return out;
}

bool TGlyphTableWriter::WriteTo(const std::string& path) const
{
    const std::optional<std::vector<std::uint8_t>> bytes = Build();
    if (!bytes)
        return false;
    const std::string temporary = path + ".tmp";
    {
        // The inner scope closes the file before the rename. The explicit flush brings out write
        // errors while they can still be reported, and a failed open shows there as well.
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
        if (!file.flush())
        {
            std::remove(temporary.c_str());
            return Fail("cannot write " + temporary);
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error)
    {
        std::remove(temporary.c_str());
        return Fail("cannot rename " + temporary + " to " + path + ": " + error.message());
    }
    return true;
}

bool TGlyphTableWriter::Fail(std::string message) const
{
    m_error = std::move(message);
    return false;
}

} // namespace HV50
