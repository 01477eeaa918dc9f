/*
 * Encodes drawing commands in call order as a command byte followed by its operands, with
 * coordinates stored low byte first.
 */
#include "tools/glyphtable/TOutlineBuilder.h"

namespace HV50
{

void TOutlineBuilder::MoveTo(std::int16_t x, std::int16_t y)
{
    m_bytes.push_back(4);
    AddPoint(x, y);
}

void TOutlineBuilder::LineTo(std::int16_t x, std::int16_t y)
{
    m_bytes.push_back(5);
    AddPoint(x, y);
}

void TOutlineBuilder::CurveTo(std::int16_t cx, std::int16_t cy, std::int16_t x, std::int16_t y)
{
    m_bytes.push_back(6);
    AddPoint(cx, cy);
    AddPoint(x, y);
}

std::vector<std::uint8_t> TOutlineBuilder::End() const
{
    // The end command goes on a copy, so the builder can still be extended afterwards.
    std::vector<std::uint8_t> program = m_bytes;
    program.push_back(8);
    return program;
}

void TOutlineBuilder::AddPoint(std::int16_t x, std::int16_t y)
{
    for (const std::int16_t value : {x, y})
    {
        // Negative values keep their two's complement bits: -2 becomes 0xFFFE, stored as FE FF.
        const auto bits = static_cast<std::uint16_t>(value);
        Add({static_cast<std::uint8_t>(bits & 0xFF), static_cast<std::uint8_t>(bits >> 8)});
    }
}

} // namespace HV50
