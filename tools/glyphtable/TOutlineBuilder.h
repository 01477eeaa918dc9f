#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace HV50
{

// Builds one glyph outline program of an MVC4 glyph table, command by command. Coordinates are
// signed 16-bit values in 1/128 glyph units, y down.
class TOutlineBuilder
{
public:
    void BeginGroup() { m_bytes.push_back(1); }
    void SetFillA(std::uint8_t index) { Add({2, index}); }
    void SetFillB(std::uint8_t index) { Add({3, index}); }
    void MoveTo(std::int16_t x, std::int16_t y);
    void LineTo(std::int16_t x, std::int16_t y);
    void CurveTo(std::int16_t cx, std::int16_t cy, std::int16_t x, std::int16_t y);
    void DefineColour(std::uint8_t r, std::uint8_t g, std::uint8_t b) { Add({7, r, g, b}); }

    // The program so far with the end command appended.
    std::vector<std::uint8_t> End() const;

private:
    // Byte by byte: GCC 12 misreads a range insert into an empty vector as an overflow.
    void Add(std::initializer_list<std::uint8_t> bytes)
    {
        for (const std::uint8_t byte : bytes)
            m_bytes.push_back(byte);
    }

    void AddPoint(std::int16_t x, std::int16_t y);

    std::vector<std::uint8_t> m_bytes;
};

} // namespace HV50
