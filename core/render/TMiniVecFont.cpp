/*
 * Turns the raw bytes of a glyph table into checked glyph lookups, metrics and outline pointers.
 * The constructor validates the whole table first, then fills the direct index for low code
 * points, then computes the metrics, which need that index to find "W". When parsing fails the
 * count drops to 0, so searches return -1 and the per-glyph getters give their defaults. Outlines
 * are handed out as pointers into m_data and are valid only while the table object lives.
 */
#include "core/render/TMiniVecFont.h"

#include "core/base/Log.h"
#include "core/base/TString.h"
#include "core/base/TStringFormatter.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace HV50
{

namespace
{

constexpr std::size_t HeaderSize = 12;
constexpr std::size_t RecordSize = 18;
constexpr float UnitsPerValue = 1.0f / 128.0f;

// Record fields.
constexpr int XMinField = 4;
constexpr int XMaxField = 6;
constexpr int YMinField = 8;
constexpr int YMaxField = 10;
constexpr int AdvanceField = 12;
constexpr int OutlineField = 14;

// Assembles the value byte by byte, because 18-byte records leave many of their u32 fields off a
// 4-byte boundary. It also gives the same result on any host byte order.
std::uint32_t ReadU32(const std::uint8_t* bytes)
{
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

// Operand bytes of each command 1..8.
constexpr int OperandBytes[9] = {-1, 0, 1, 1, 4, 4, 8, 3, 0};

} // namespace

TMiniVecFont::TMiniVecFont(std::vector<std::uint8_t> data) : m_data(std::move(data))
{
    // The atomic counter keeps serials distinct even if tables are made on several threads. The
    // first serial is 1, which leaves 0 free for cache keys of outlines known by their bytes.
    static std::atomic<std::uint64_t> serials{0};
    m_serial = ++serials;
    m_firstGlyphs.fill(-1);
    if (!Parse())
    {
        // Parse may have stored the count and some code points before it failed, so both are
        // reset.
        m_count = 0;
        m_codePoints.clear();
        return;
    }
    // Code points ascend, so the loop can stop at the first one that is 256 or more. A record's
    // index never exceeds its code point, so the values stored here are at most 255 and fit 16
    // bits.
    for (int i = 0; i < m_count && m_codePoints[static_cast<std::size_t>(i)] < m_firstGlyphs.size(); ++i)
        m_firstGlyphs[m_codePoints[static_cast<std::size_t>(i)]] = static_cast<std::int16_t>(i);
    ComputeMetrics();
}

bool TMiniVecFont::Parse()
{
    if (m_data.size() < 4 || std::memcmp(m_data.data(), "MVC4", 4) != 0)
    {
        Log("TMiniVecFont: not a glyph table (no MVC4 magic)");
        return false;
    }
    if (m_data.size() < HeaderSize)
    {
        Log(TString("TMiniVecFont: glyph table truncated in its header (%d bytes)") %
            static_cast<int>(m_data.size()));
        return false;
    }
    m_count = m_data[4] | m_data[5] << 8;
    // For example, 100 records need 12 + 18 × 100 = 1812 bytes. This check must precede the loop,
    // which reads records without testing bounds.
    const std::size_t recordsEnd = HeaderSize + RecordSize * static_cast<std::size_t>(m_count);
    if (recordsEnd > m_data.size())
    {
        Log(TStringFormatter::Format(
            "TMiniVecFont: glyph table truncated: %d records need %d bytes, the file has %d", m_count,
            static_cast<int>(recordsEnd), static_cast<int>(m_data.size())));
        return false;
    }
    m_codePoints.resize(static_cast<std::size_t>(m_count));
    for (int i = 0; i < m_count; ++i)
    {
        const std::uint8_t* record = m_data.data() + HeaderSize + RecordSize * static_cast<std::size_t>(i);
        m_codePoints[static_cast<std::size_t>(i)] = ReadU32(record);
        // The search needs strictly ascending code points.
        if (i > 0 &&
            m_codePoints[static_cast<std::size_t>(i)] <= m_codePoints[static_cast<std::size_t>(i) - 1])
        {
            Log(TStringFormatter::Format(
                "TMiniVecFont: glyph records out of order at record %d (code point %u)", i,
                m_codePoints[static_cast<std::size_t>(i)]));
            return false;
        }
        // An offset at or past the end of the file is rejected too, since CheckOutline then never
        // enters its loop.
        const std::uint32_t offset = ReadU32(record + OutlineField);
        if (!CheckOutline(offset))
        {
            Log(TStringFormatter::Format("TMiniVecFont: bad outline for code point %u at offset %u",
                                         m_codePoints[static_cast<std::size_t>(i)], offset));
            return false;
        }
    }
    return true;
}

// Walks one program the way the rasteriser will: every command known, its operands inside the
// buffer, at most one group command, and an end command before the buffer ends.
bool TMiniVecFont::CheckOutline(std::uint32_t offset) const
{
    std::size_t position = offset;
    int groups = 0;
    while (position < m_data.size())
    {
        const std::uint8_t command = m_data[position];
        // Must come before the OperandBytes lookup, as it keeps the index within 1 to 8.
        if (command < 1 || command > 8)
            return false;
        if (command == 8)
            return true;
        if (command == 1 && ++groups > 1)
            return false;
        // A curve (command 6) advances by 1 + 8 = 9 bytes. Operands cut off by the end of the
        // buffer push the position past it, which ends the loop and fails the outline.
        position += 1 + static_cast<std::size_t>(OperandBytes[command]);
    }
    return false;
}

void TMiniVecFont::ComputeMetrics()
{
    const int w = FindGlyph('W');
    float tallestAscii = 0.0f;
    for (int i = 0; i < m_count && m_codePoints[static_cast<std::size_t>(i)] <= 127; ++i)
    {
        // Y points down, so ink above the baseline has a negative yMin: -96 becomes a height of 96
        // / 128 = 0.75.
        tallestAscii = std::max(tallestAscii, -RecordField(i, YMinField) * UnitsPerValue);
        if (m_codePoints[static_cast<std::size_t>(i)] != '_')
            m_descent = std::max(m_descent, RecordField(i, YMaxField) * UnitsPerValue);
    }
    // A table without "W" takes the tallest ASCII ink instead.
    m_ascent = w >= 0 ? -RecordField(w, YMinField) * UnitsPerValue : tallestAscii;

    // Filled before the early return below, so that GetFitFactor has an entry for every record.
    m_fitFactors.assign(static_cast<std::size_t>(m_count), 1.0f);
    const float ink = m_ascent + m_descent;
    if (ink <= 0.0f)
        return; // no line box to fit into
    // The ink takes up InkShare of the font size, so ink / InkShare is that size in glyph units.
    // With an ascent of 0.7 and a descent of 0.1 the size is 1, which leaves 0.85 above the
    // baseline and 0.15 below.
    const float above = m_ascent + TopMargin * ink / InkShare;
    const float below = m_descent + BottomMargin * ink / InkShare;
    for (int i = 0; i < m_count; ++i)
    {
        const float top = -RecordField(i, YMinField) * UnitsPerValue / above;
        const float bottom = RecordField(i, YMaxField) * UnitsPerValue / below;
        // The side that overflows more decides: ink reaching 1.25 times the room above gets 1 /
        // 1.25 = 0.8.
        if (top > 1.0f || bottom > 1.0f)
            m_fitFactors[static_cast<std::size_t>(i)] = 1.0f / std::max(top, bottom);
    }
}

int TMiniVecFont::FindGlyph(std::uint32_t codePoint) const
{
    // Absent code points below 256 are answered here with -1, so the binary search runs only for
    // higher ones.
    if (codePoint < m_firstGlyphs.size())
        return m_firstGlyphs[codePoint];
    int lo = 0;
    int hi = m_count - 1;
    while (lo <= hi)
    {
        const int mid = (lo + hi) / 2;
        const std::uint32_t found = m_codePoints[static_cast<std::size_t>(mid)];
        if (found == codePoint)
            return mid;
        if (codePoint < found)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return -1;
}

// Does not test the index, so callers must pass a valid record. The cast restores the sign: bytes
// 80 FF (hex) read as -128, which is -1 glyph unit.
std::int16_t TMiniVecFont::RecordField(int index, int fieldOffset) const
{
    const std::uint8_t* field = m_data.data() + HeaderSize + RecordSize * static_cast<std::size_t>(index) +
                                static_cast<std::size_t>(fieldOffset);
    return static_cast<std::int16_t>(field[0] | field[1] << 8);
}

// Accepts the -1 that FindGlyph returns for an absent glyph.
float TMiniVecFont::GetLeftBearing(int index) const
{
    return index >= 0 && index < m_count ? RecordField(index, XMinField) * UnitsPerValue : 0.0f;
}

float TMiniVecFont::GetRightExtent(int index) const
{
    return index >= 0 && index < m_count ? RecordField(index, XMaxField) * UnitsPerValue : 0.0f;
}

float TMiniVecFont::GetAdvance(int index) const
{
    return index >= 0 && index < m_count ? RecordField(index, AdvanceField) * UnitsPerValue : 0.0f;
}

float TMiniVecFont::GetFitFactor(int index) const
{
    return index >= 0 && index < m_count ? m_fitFactors[static_cast<std::size_t>(index)] : 1.0f;
}

const std::uint8_t* TMiniVecFont::GetOutline(int index) const
{
    if (index < 0 || index >= m_count)
        return nullptr;
    const std::uint8_t* record = m_data.data() + HeaderSize + RecordSize * static_cast<std::size_t>(index);
    // Parse has already walked this program to its end command, so following its commands stays
    // inside m_data.
    return m_data.data() + ReadU32(record + OutlineField);
}

} // namespace HV50
