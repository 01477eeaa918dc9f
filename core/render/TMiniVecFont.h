#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace HV50
{

// A glyph table in the MVC4 format, loaded whole from a file's bytes.
//
// Layout, little-endian: "MVC4", a 16-bit glyph count N, six unused bytes, N records of 18
// bytes sorted by code point (code point u32; xMin, xMax, yMin, yMax, advance s16; outline
// offset u32 from the start of the file), then the outline programs. Metrics and coordinates
// are in 1/128 glyph units, y down, origin at the pen on the baseline.
//
// Outline programs are byte codes (operands after the command byte; coordinates s16):
//   1 begin a shape group (a new layer; fills count from the colours defined so far)
//   2 i / 3 i  fill A / fill B := i (0 = none)     4 x y  move to
//   5 x y  line to     6 cx cy x y  quadratic curve to     7 r g b  define the next colour
//   8 end
//
// The bytes come from outside, so the whole table is checked before it is used: a table with
// a wrong magic, records past the end, unsorted or repeated code points, or an outline program
// that leaves the buffer, uses an unknown command, opens a second group or has no end command,
// loads with no glyphs and logs why. Every outline handed out therefore ends inside the buffer.
class TMiniVecFont
{
public:
    // Layout of every run: the line box puts 0.15 of the font size above the ink's ascent and
    // 0.05 below its descent.
    static constexpr float TopMargin = 0.15f;
    static constexpr float BottomMargin = 0.05f;
    static constexpr float InkShare = 1.0f - TopMargin - BottomMargin;

    // Takes the whole file.
    explicit TMiniVecFont(std::vector<std::uint8_t> data);

    TMiniVecFont(const TMiniVecFont&) = delete;
    TMiniVecFont& operator=(const TMiniVecFont&) = delete;

    int GetCount() const { return m_count; }
    // The record index of a code point, or -1.
    int FindGlyph(std::uint32_t codePoint) const;

    // In glyph units: the ink height of "W" above the baseline, and the deepest ink below it
    // among the code points 0-127 other than "_" (never below 0).
    float GetAscent() const { return m_ascent; }
    float GetDescent() const { return m_descent; }

    // Per record, in glyph units; 0 for an index outside the table.
    float GetLeftBearing(int index) const;
    float GetRightExtent(int index) const;
    float GetAdvance(int index) const;
    // The vertical squeeze that keeps the glyph inside its line box; 1 outside the table.
    float GetFitFactor(int index) const;
    // The glyph's outline program; null outside the table.
    const std::uint8_t* GetOutline(int index) const;
    // A number no other table of this process has: with a glyph's index it names an outline
    // for good, as a table's bytes never change.
    std::uint64_t GetSerial() const { return m_serial; }

private:
    bool Parse();
    bool CheckOutline(std::uint32_t offset) const;
    void ComputeMetrics();
    std::int16_t RecordField(int index, int fieldOffset) const;

    std::vector<std::uint8_t> m_data;
    std::uint64_t m_serial = 0;
    int m_count = 0;
    std::vector<std::uint32_t> m_codePoints;
    std::array<std::int16_t, 256> m_firstGlyphs; // record index by code point below 256, or -1
    std::vector<float> m_fitFactors;
    float m_ascent = 0.0f;
    float m_descent = 0.0f;
};

} // namespace HV50
