// glyphtable FONT.ttf OUTPUT.mvec RANGES
// Converts the glyphs of a TrueType font into an MVC4 glyph table. RANGES lists the code points
// to take as comma-separated numbers and FIRST-LAST ranges ("32-126,161-255,710"); every one gets
// a record, those the font lacks one with nothing to draw. The table is written beside OUTPUT and
// renamed into place.

#include "tools/glyphtable/TGlyphTableWriter.h"
#include "tools/glyphtable/TTrueTypeConverter.h"

#include <cstdint>
#include <iostream>
#include <optional>
#include <set>
#include <sstream>
#include <string>

namespace
{

// A whole decimal number up to the last code point, or nothing.
std::optional<std::uint32_t> ParseCodePoint(const std::string& text)
{
    if (text.empty() || text.size() > 7 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const unsigned long value = std::stoul(text);
    return value <= 0x10FFFF ? std::optional<std::uint32_t>(static_cast<std::uint32_t>(value)) : std::nullopt;
}

std::optional<std::set<std::uint32_t>> ParseRanges(const std::string& text)
{
    std::set<std::uint32_t> codePoints;
    std::istringstream items(text);
    for (std::string item; std::getline(items, item, ',');)
    {
        const std::size_t dash = item.find('-');
        const std::optional<std::uint32_t> first = ParseCodePoint(item.substr(0, dash));
        const std::optional<std::uint32_t> last =
            dash == std::string::npos ? first : ParseCodePoint(item.substr(dash + 1));
        if (!first || !last || *last < *first)
            return std::nullopt;
        for (std::uint32_t c = *first; c <= *last; ++c)
            codePoints.insert(c);
    }
    return codePoints;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
    {
        std::cerr << "usage: glyphtable FONT.ttf OUTPUT.mvec RANGES\n";
        return 2;
    }
    const std::optional<std::set<std::uint32_t>> codePoints = ParseRanges(argv[3]);
    if (!codePoints || codePoints->empty())
    {
        std::cerr << "glyphtable: bad code point ranges \"" << argv[3] << "\"\n";
        return 2;
    }

    HV50::TTrueTypeConverter converter;
    if (!converter.Open(argv[1]))
    {
        std::cerr << "glyphtable: " << converter.GetError() << "\n";
        return 1;
    }
    HV50::TGlyphTableWriter writer;
    for (const std::uint32_t codePoint : *codePoints)
    {
        HV50::TGlyphTableWriter::TGlyph glyph;
        const HV50::TTrueTypeConverter::Result result = converter.Convert(codePoint, glyph);
        if (result == HV50::TTrueTypeConverter::Result::Failed ||
            (result == HV50::TTrueTypeConverter::Result::Missing && !converter.Blank(codePoint, glyph)))
        {
            std::cerr << "glyphtable: " << converter.GetError() << "\n";
            return 1;
        }
        writer.AddGlyph(std::move(glyph));
    }
    if (!writer.WriteTo(argv[2]))
    {
        std::cerr << "glyphtable: " << writer.GetError() << "\n";
        return 1;
    }
    return 0;
}
