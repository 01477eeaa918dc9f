/*
 * Draws glyph and shape outlines, stored as small byte programs, with anti-aliasing of four by
 * four samples per pixel. Interpret turns a program into edges, ScanConvert sweeps them in quarter
 * rows, and FlushPixelRow turns each finished pixel row into runs of equal coverage, which are
 * drawn at once and recorded as spans. Later draws with the same program and drawing state find
 * the recording through FindKey and go through Replay instead. Runs are blended into a locked
 * texture or batched as renderer lines, whose vertex offsets CalibrateText measures on the device.
 * Begin must come before the drawing calls, and Finish flushes the batch and releases the lock.
 */
#include "core/render/TKvMiniVecDraw.h"

#include "compat/D3DTypes.h"
#include "core/base/Log.h"
#include "core/base/Settings.h"
#include "core/base/TColor32.h"
#include "core/base/TString.h"
#include "core/base/TStringFormatter.h"
#include "core/render/T2dEffect.h"
#include "core/render/TMiniVecFont.h"
#include "core/render/TRenderer.h"
#include "core/render/TRendererState.h"
#include "core/render/TSurfaceTexture.h"
#include "core/render/TTexture.h"
#include "core/render/TextureGetters.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace HV50
{

namespace
{

// Assigned before CalibrateText runs, so a GetInstance call made during calibration gets this
// object and does not build a second one.
TKvMiniVecDraw* g_instance = nullptr;

// Base alphas of the four shades of each palette entry. SetPacked scales them by the colour's own
// alpha, so the last shade of an opaque colour gets 128 * 255 >> 8 = 127.
constexpr int EdgeAlphas[4] = {17, 40, 73, 128};
// Operand bytes that follow each command, indexed by the command byte. Interpret, ProgramLength
// and HoldsProgram all step through programs with this table, so a changed operand size must also
// be changed in the comparisons of HoldsProgram.
constexpr int OperandBytes[9] = {0, 0, 1, 1, 4, 4, 8, 3, 0};
// Edge x values are kept well inside int range before rounding.
constexpr float CoordinateLimit = 1.0e6f;

// Stroke band templates: unit offsets, the first half around the segment's start, the second
// around its end, each half sweeping a semicircle.
struct TOffset
{
    // AddStrokeBand measures u along the segment and v across it, both in units of the stroke
    // radius.
    float u, v;
};
constexpr TOffset Band6[] = {{0, 1}, {-1, 0}, {0, -1}, {0, -1}, {1, 0}, {0, 1}};
constexpr TOffset Band10[] = {{0, 1},  {-0.7071f, 0.7071f}, {-1, 0}, {-0.7071f, -0.7071f}, {0, -1},
                              {0, -1}, {0.7071f, -0.7071f}, {1, 0},  {0.7071f, 0.7071f},   {0, 1}};
constexpr TOffset Band14[] = {
    {0, 1},  {-0.5f, 0.866f}, {-0.866f, 0.5f}, {-1, 0}, {-0.866f, -0.5f}, {-0.5f, -0.866f}, {0, -1},
    {0, -1}, {0.5f, -0.866f}, {0.866f, -0.5f}, {1, 0},  {0.866f, 0.5f},   {0.5f, 0.866f},   {0, 1}};

// Low byte first; the cast restores the sign. Bytes 0x80, 0xFF combine to 0xFF80, which is -128,
// and Interpret's division by 128 makes that -1.0 outline units.
std::int16_t ReadS16(const std::uint8_t* bytes)
{
    return static_cast<std::int16_t>(bytes[0] | bytes[1] << 8);
}

std::uint32_t WithAlpha(std::uint32_t argb, int alpha)
{
    return (argb & 0x00FFFFFFu) | static_cast<std::uint32_t>(alpha) << 24;
}

// The bytes of a program up to and including its end command (or the command that abandons it).
std::size_t ProgramLength(const std::uint8_t* program)
{
    // For the bytes 4, four operands, 8 the position goes from 0 to 5, where 8 ends the walk and
    // the length is 6.
    std::size_t position = 0;
    for (;;)
    {
        const std::uint8_t command = program[position];
        if (command < 1 || command > 7)
            return position + 1;
        position += 1 + static_cast<std::size_t>(OperandBytes[command]);
    }
}

// Whether the program starts with the stored bytes (a whole program up to its end command).
// Walks command by command: where the program's command byte matches, its operands and the
// command after them lie inside the program too, so nothing past the program's end is read.
bool HoldsProgram(const std::vector<std::uint8_t>& stored, const std::uint8_t* program)
{
    const std::uint8_t* expected = stored.data();
    for (std::size_t at = 0;;)
    {
        const std::uint8_t command = expected[at];
        if (program[at] != command)
            return false;
        const std::uint8_t* a = program + at + 1;
        const std::uint8_t* b = expected + at + 1;
        switch (command)
        {
        case 1:
            break;
        case 2:
        case 3:
            if (*a != *b)
                return false;
            break;
        case 4:
        case 5:
            if (std::memcmp(a, b, 4) != 0)
                return false;
            break;
        case 6:
            if (std::memcmp(a, b, 8) != 0)
                return false;
            break;
        case 7:
            if (std::memcmp(a, b, 3) != 0)
                return false;
            break;
        default:
            return true; // the stored end, or the command that abandoned the outline
        }
        at += 1 + static_cast<std::size_t>(OperandBytes[command]);
    }
}

// The colour channels of a pixel in 16-bit lanes of a 64-bit word, alpha left out.
std::uint64_t SpreadChannels(std::uint32_t argb)
{
    // Blue stays in bits 0 to 7, green moves to 16 to 23 and red to 32 to 39. The eight free bits
    // above each channel let it be multiplied by up to 255 without a carry into its neighbour.
    return (argb & 0xFFull) | (argb & 0xFF00ull) << 8 | (argb & 0xFF0000ull) << 16;
}

// Each channel becomes (source × alpha + target × (255 − alpha)) / 255, the target's alpha stays.
// All channels are worked on at once in 16-bit lanes, where the division by 255 is the exact
// (v + 1 + v / 256) / 256 (v is at most 255 × 255); alphas 255 and 0 give the source and the
// target exactly.
template <typename TColour> inline void BlendPixel(std::uint32_t& pixel, const TColour& colour)
{
#if defined(__SSE2__)
    const __m128i source = _mm_cvtsi64_si128(static_cast<long long>(colour.source));
    const __m128i keep = _mm_cvtsi64_si128(static_cast<long long>(colour.keep));
    // The target's alpha lands in the fourth lane, where keep is 255 and source is 0, so it passes
    // through the sum and the division unchanged.
    const __m128i target = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(pixel)), _mm_setzero_si128());
    // For a channel of 200 at alpha 128 over a target of 100, the sum is 200 * 128 + 100 * 127 =
    // 38300. The next step gives (38300 + 1 + 149) >> 8 = 150, the whole part of 38300 / 255.
    const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(target, keep), source);
    const __m128i lanes =
        _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(sum, _mm_set1_epi16(1)), _mm_srli_epi16(sum, 8)), 8);
    pixel = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(lanes, lanes)));
#else
    constexpr std::uint64_t LaneBytes = 0x000000FF00FF00FFull;
    constexpr std::uint64_t LaneOnes = 0x0000000100010001ull;
    // One multiplication scales the three lanes together: each product is at most 255 * 255 =
    // 65025 and stays in its 16 bits. The low byte of keep is enough, as the three colour lanes
    // hold the same factor.
    const std::uint64_t sum = colour.source + SpreadChannels(pixel) * (colour.keep & 0xFF);
    const std::uint64_t lanes = (sum + LaneOnes + (sum >> 8 & LaneBytes)) >> 8 & LaneBytes;
    pixel = (pixel & 0xFF000000u) | static_cast<std::uint32_t>(lanes & 0xFF) |
            static_cast<std::uint32_t>(lanes >> 8 & 0xFF00) |
            static_cast<std::uint32_t>(lanes >> 16 & 0xFF0000);
#endif
}

// The bits of two floats side by side.
std::uint64_t PairBits(float low, float high)
{
    std::uint32_t a = 0, b = 0;
    std::memcpy(&a, &low, sizeof a);
    std::memcpy(&b, &high, sizeof b);
    return a | static_cast<std::uint64_t>(b) << 32;
}

bool SameState(float a, float b)
{
    // The bitwise test also tells 0.0 from -0.0, so these two get separate cache entries.
    return std::memcmp(&a, &b, sizeof a) == 0; // bitwise, so that NaN keys stay distinct and findable
}

// The cache bucket of a drawing state: every field of the key but the program's bytes, mixed
// by independent multiplications.
std::size_t HashState(const auto& key)
{
    // The quarter-pixel offsets are 0 to 3 and take two bits each, with italic in the fifth bit.
    // The program's bytes stay out of the hash, so different outlines held in one reused buffer
    // fall into the same bucket, where FindKey tells them apart.
    const std::uint64_t flags = key.subX | key.subY << 2 | (key.italic ? 16u : 0u);
    const std::uint64_t a =
        (reinterpret_cast<std::uintptr_t>(key.program) + key.table) * 0x9E3779B97F4A7C15ull;
    const std::uint64_t b = (PairBits(key.scaleX, key.scaleY) ^ flags) * 0xC2B2AE3D27D4EB4Full;
    const std::uint64_t c =
        (PairBits(key.stroke0, key.stroke1) ^ PairBits(key.cosine, key.sine) << 1) * 0x165667B19E3779F9ull;
    const std::uint64_t hash = a ^ b ^ c;
    // Folds the upper half into the lower, so that the high bits of the products still count in
    // the modulo of the bucket choice and where std::size_t has 32 bits.
    return static_cast<std::size_t>(hash ^ hash >> 32);
}

} // namespace

TKvMiniVecDraw::TBlendColour::TBlendColour(std::uint32_t argb)
{
    // The source is multiplied by alpha once here, which leaves BlendPixel one multiplication per
    // pixel. The top 16 bits of keep hold 255 whatever the alpha is, which preserves the target's
    // alpha.
    const std::uint64_t alpha = argb >> 24;
    source = SpreadChannels(argb) * alpha;
    keep = (255 - alpha) * 0x0000000100010001ull | 0x00FF000000000000ull;
}

TKvMiniVecDraw& TKvMiniVecDraw::GetInstance()
{
    if (g_instance == nullptr)
    {
        g_instance = new TKvMiniVecDraw();
        g_instance->CalibrateText();
    }
    return *g_instance;
}

void TKvMiniVecDraw::DestroyInstance()
{
    delete g_instance;
    g_instance = nullptr;
}

TKvMiniVecDraw::TKvMiniVecDraw()
{
    m_edges.reserve(512);
    m_rowBuckets.assign(4096, -1);
    // Maps palette indices to the coverage tables used by the scan. 255 is the outline stroke and
    // 254 the bold stroke, index 1 has a table of its own, and the remaining indices, 0 among
    // them, share mode 2. Indices of one mode share one table, so the last SetPacked for any of
    // them sets what that mode draws.
    m_colourMode.fill(2);
    m_colourMode[255] = 0;
    m_colourMode[254] = 1;
    m_colourMode[1] = 3;
    m_currentEdgeColours = &m_palette[0];
    for (TVertexRhwColorUv& vertex : m_batch)
    {
        // AddLine writes x, y and colour only, so the constant fields are set here once and hold
        // for each later batch.
        vertex.z = 0.1f;
        vertex.rhw = 0.5f;
    }
}

TKvMiniVecDraw::~TKvMiniVecDraw()
{
    Finish();
}

void TKvMiniVecDraw::SetScale(float x, float y)
{
    // The scale is in quarter pixels per outline unit, since AddEdge takes its products as quarter
    // pixels: 4 draws one unit as one pixel.
    m_scaleX = x;
    m_scaleY = y;
}

void TKvMiniVecDraw::SetRotation(float cosine, float sine)
{
    m_cosine = cosine;
    m_sine = sine;
}

void TKvMiniVecDraw::SetStrokes(float outline, float bold)
{
    // Radii in pixels. The positions matter: the first is drawn on layer 0 with palette index 255,
    // the second on layer 1 with index 254.
    m_strokes = {outline, bold};
}

void TKvMiniVecDraw::SetItalic(bool italic)
{
    m_italic = italic;
}

void TKvMiniVecDraw::SetColour(int index, const TColor& colour, float opacity)
{
    SetPacked(index, TColor32(colour).argb, opacity);
}

void TKvMiniVecDraw::SetPacked(int index, std::uint32_t argb, float opacity)
{
    if (index < 0 || index >= PaletteSize)
        return;
    const float scaled = static_cast<float>(argb >> 24) * opacity;
    // The comparison is false for NaN too, so a NaN or negative opacity gives 0 rather than an
    // undefined conversion, and an opacity above 1 stops at 255.
    const int m = scaled > 0.0f ? static_cast<int>(std::min(scaled, 255.0f)) : 0;
    for (int k = 0; k < 4; ++k)
        m_palette[static_cast<std::size_t>(index)][static_cast<std::size_t>(k)] =
            WithAlpha(argb, EdgeAlphas[k] * m >> 8);
    auto& coverage =
        m_coverageColours[static_cast<std::size_t>(m_colourMode[static_cast<std::size_t>(index)])];
    auto& blend = m_blendColours[static_cast<std::size_t>(m_colourMode[static_cast<std::size_t>(index)])];
    for (std::size_t i = 0; i < CoverageLevels; ++i)
    {
        // Entry i stands for i + 1 covered samples of 16. With m = 255, entry 7 gets 128 * 255 >>
        // 8 = 127 and entry 15 gets 256 * 255 >> 8 = 255. These are the tables that Replay reads,
        // so a cached outline appears in the colours set at the time of the replay.
        coverage[i] = WithAlpha(argb, (i < 16 ? 16 * static_cast<int>(i + 1) : 255) * m >> 8);
        blend[i] = TBlendColour(coverage[i]);
    }
}

bool TKvMiniVecDraw::Begin(float x, float y, const std::shared_ptr<TTexture>& target)
{
    // Splits the position into whole pixels and leftover quarters: 10.6 gives 10 and 42 % 4 = 2.
    // Below zero both parts are negative and still add up, as -1.3 gives -1 and -1, which is -5
    // quarters.
    m_originX = static_cast<int>(x);
    m_originY = static_cast<int>(y);
    m_subX = static_cast<int>(4.0f * x) % 4;
    m_subY = static_cast<int>(4.0f * y) % 4;
    if (target == nullptr)
        TRenderer::GetInstance().GetDefault2dEffect()->SetTexture(nullptr);
    // Repeated calls with the same target keep the lock, so many texts can share one. On a change,
    // Finish has to come before the assignment because it unlocks through the old m_target. If
    // Lock fails, m_lockedBits stays null and runs go to the renderer as lines.
    if (target != m_target)
    {
        Finish();
        m_target = target;
        std::uint32_t* bits = nullptr;
        std::int32_t pitch = 0;
        if (m_target != nullptr && m_target->Lock(bits, pitch, TTexture::LockReadWrite))
        {
            m_lockedBits = bits;
            m_lockedWidth = static_cast<int>(m_target->GetWidth());
            m_lockedHeight = static_cast<int>(m_target->GetHeight());
            // Counted in 32-bit pixels, not bytes, as it is added directly to a std::uint32_t
            // pointer.
            m_lockedPitch = pitch;
        }
    }
    return true;
}

void TKvMiniVecDraw::Finish()
{
    // Pending lines go out first, and m_target is still needed for Unlock, so it is released last.
    // With m_target empty, the next Begin with the same texture locks it again.
    FlushBatch();
    if (m_lockedBits != nullptr)
    {
        m_target->Unlock();
        m_lockedBits = nullptr;
    }
    m_target.reset();
}

// ---- Outlines ----

void TKvMiniVecDraw::DrawOutline(const std::uint8_t* program, int penX, int penY)
{
    // Table 0 marks a caller's buffer whose content may change: the key then keeps a copy of the
    // bytes, and FindKey compares them.
    Draw(program, 0, penX, penY);
}

void TKvMiniVecDraw::DrawGlyph(const TMiniVecFont& font, int index, int penX, int penY)
{
    // With a nonzero serial the outline is recognised by its address and that serial alone. The
    // bytes behind them must therefore stay the same while the serial does, or old spans would be
    // replayed.
    Draw(font.GetOutline(index), font.GetSerial(), penX, penY);
}

void TKvMiniVecDraw::Draw(const std::uint8_t* program, std::uint64_t table, int penX, int penY)
{
    if (program == nullptr)
        return;
    // Pen positions are in quarter pixels. A px of 11 is pixel 2 plus 3 quarters: the pixel part
    // only moves the result, while the quarters change the coverage and so belong to the key.
    const int px = penX + m_subX;
    const int py = penY + m_subY;
    m_glyphPixelX = px >> 2;

    const TCacheKey key = MakeKey(program, table, px, py);
    if (const TCacheKey* found = FindKey(key))
    {
        Replay(*found, py);
        return;
    }
    std::vector<TCacheKey>& bucket = m_cacheBuckets[key.hash % CacheBuckets];
    bucket.push_back(key);
    if (table == 0)
        bucket.back().bytes.assign(program, program + ProgramLength(program));
    // Opens the new block before the position is recorded, so that block and index name the very
    // slot that the next AppendSpan fills.
    if (m_spanIndex == SpanBlockSize)
    {
        m_spanBlocks.push_back(std::make_unique<TSpanBlock>());
        m_spanIndex = 0;
    }
    bucket.back().block = m_spanBlocks.size() - 1;
    bucket.back().index = m_spanIndex;

    // Sample rows reach bucketsInUse / 2 quarter rows above and below the glyph's origin.
    const float rows = std::isfinite(m_scaleY) ? std::min(std::fabs(m_scaleY) + 1.0f, 64.0f) : 1.0f;
    // A vertical scale of 4 gives 5 * 1024 = 5120 buckets, or 2560 rows to either side. The 16-bit
    // coordinates divided by 128 reach 256 units, which is 1024 rows at that scale, so an
    // unrotated outline leaves ample room for strokes. The cap of 64 bounds the memory for huge
    // scales.
    m_bucketsInUse = static_cast<int>(rows) * 1024;
    if (static_cast<int>(m_rowBuckets.size()) < m_bucketsInUse)
        m_rowBuckets.assign(static_cast<std::size_t>(m_bucketsInUse), -1);
    m_bucketOffset = m_bucketsInUse / 2;

    // An outline that Interpret rejects draws nothing, but its edges have already been filed in
    // the row buckets and must be taken out before the next scan.
    if (Interpret(program))
        ScanConvert(px, py);
    else
        DropEdges();
    // Written for rejected and empty outlines as well. IndexSpans and Replay stop at nothing else,
    // and a rejected program is then found in the cache as an empty drawing instead of being
    // interpreted again.
    AppendSpan({0, 0, 0, EndOfSpans, 0});
    IndexSpans(bucket.back());
}

TKvMiniVecDraw::TCacheKey TKvMiniVecDraw::MakeKey(const std::uint8_t* program, std::uint64_t table, int px,
                                                  int py) const
{
    TCacheKey key;
    key.program = program;
    key.table = table;
    key.subX = static_cast<std::uint8_t>(px & 3);
    key.subY = static_cast<std::uint8_t>(py & 3);
    key.scaleX = m_scaleX;
    key.scaleY = m_scaleY;
    key.stroke0 = m_strokes[0];
    key.stroke1 = m_strokes[1];
    key.italic = m_italic;
    key.cosine = m_cosine;
    key.sine = m_sine;
    // Last, because HashState reads the fields set above.
    key.hash = HashState(key);
    return key;
}

// The newest matching key, so that a buffer reused for another outline finds its own spans.
const TKvMiniVecDraw::TCacheKey* TKvMiniVecDraw::FindKey(const TCacheKey& key) const
{
    const std::vector<TCacheKey>& bucket = m_cacheBuckets[key.hash % CacheBuckets];
    for (auto it = bucket.rbegin(); it != bucket.rend(); ++it)
    {
        // The hash goes first, as it rules out most other entries of the bucket with one
        // comparison. The fields are still compared one by one, since unequal keys can share a
        // hash.
        if (it->hash != key.hash || it->program != key.program || it->table != key.table ||
            it->subX != key.subX || it->subY != key.subY || !SameState(it->scaleX, key.scaleX) ||
            !SameState(it->scaleY, key.scaleY) || !SameState(it->stroke0, key.stroke0) ||
            !SameState(it->stroke1, key.stroke1) || it->italic != key.italic ||
            !SameState(it->cosine, key.cosine) || !SameState(it->sine, key.sine))
            continue;
        // HoldsProgram reads the caller's buffer, so it runs only for table 0 and after the rest
        // of the key has matched.
        if (key.table != 0 || HoldsProgram(it->bytes, key.program))
            return &*it;
    }
    return nullptr;
}

std::size_t TKvMiniVecDraw::GetCachedOutlineCount() const
{
    std::size_t count = 0;
    for (const std::vector<TCacheKey>& bucket : m_cacheBuckets)
        count += bucket.size();
    return count;
}

bool TKvMiniVecDraw::Interpret(const std::uint8_t* program)
{
    m_edges.clear();
    // Filling starts on layer 2, above the stroke layers 0 and 1. Command 1 moves on to layer 3,
    // which covers layer 2 in the scan.
    m_layer = 2;
    m_colourCount = 0;
    SetPacked(0, 0, 1.0f);
    m_groupBase = 0;
    m_fillA = m_fillB = 0;
    m_minRow = 99999;
    m_maxRow = -99999;
    m_currentX = m_currentY = 0.0f;

    const std::uint8_t* at = program;
    for (;;)
    {
        const std::uint8_t command = *at;
        const std::uint8_t* operands = at + 1;
        switch (command)
        {
        case 1:
            if (m_layer == 3)
                return false; // the scan keeps no state past layer 3
            m_layer = 3;
            // Fill numbers after this command count from the colours defined so far: with two
            // colours defined, operand 1 means palette index 3, the next one that command 7
            // defines.
            m_groupBase = m_colourCount;
            m_fillA = m_fillB = 0;
            break;
        case 2:
        case 3:
        {
            // Operand 0 means no fill on that side and must not be shifted by the group base.
            const int fill = operands[0] == 0 ? 0 : operands[0] + m_groupBase;
            if (fill >= PaletteSize)
                return false;
            (command == 2 ? m_fillA : m_fillB) = fill;
            break;
        }
        case 4:
            m_currentX = ReadS16(operands) / 128.0f;
            m_currentY = ReadS16(operands + 2) / 128.0f;
            break;
        case 5:
            AddSegment(m_currentX, m_currentY, ReadS16(operands) / 128.0f, ReadS16(operands + 2) / 128.0f);
            break;
        case 6:
        {
            // The start point is saved because AddSegment moves the current point with each of the
            // three chords.
            const float x0 = m_currentX, y0 = m_currentY;
            const float cx = ReadS16(operands) / 128.0f, cy = ReadS16(operands + 2) / 128.0f;
            const float x1 = ReadS16(operands + 4) / 128.0f, y1 = ReadS16(operands + 6) / 128.0f;
            // Approximates the quadratic curve by chords ending at t = 1/3, 2/3 and 1. For x0 = 0,
            // cx = 9, x1 = 0 the ends are 6 - 2 = 4, 12 - 8 = 4 and 18 - 18 = 0, so the last chord
            // meets the curve's end point.
            for (const float t : {1.0f / 3.0f, 2.0f / 3.0f, 1.0f})
                AddSegment(m_currentX, m_currentY, x0 + 2 * t * (cx - x0) + t * t * (x0 - 2 * cx + x1),
                           y0 + 2 * t * (cy - y0) + t * t * (y0 - 2 * cy + y1));
            break;
        }
        case 7:
            // Counts up first, so the first colour of a program gets index 1 and index 0 keeps
            // meaning no fill. The operands are red, green and blue, and the colour is made
            // opaque.
            if (++m_colourCount >= PaletteSize)
                return false;
            SetPacked(m_colourCount, 0xFF000000u | operands[0] << 16 | operands[1] << 8 | operands[2], 1.0f);
            break;
        case 8:
            return true;
        default:
            return false;
        }
        at += 1 + OperandBytes[command];
    }
}

void TKvMiniVecDraw::AddSegment(float x0, float y0, float x1, float y1)
{
    // The loop stops at the first zero radius, so the second stroke is added only when the first
    // is nonzero too. The bands go to layers 0 and 1 whatever fill layer is current.
    for (int i = 0; i < 2 && m_strokes[static_cast<std::size_t>(i)] != 0.0f; ++i)
        AddStrokeBand(x0, y0, x1, y1, m_strokes[static_cast<std::size_t>(i)], i);
    AddEdge(x0, y0, x1, y1, m_layer);
    m_currentX = x1;
    m_currentY = y1;
}

// A closed polygon 2 × radius pixels wide around the segment, with semicircular caps.
void TKvMiniVecDraw::AddStrokeBand(float x0, float y0, float x1, float y1, float radius, int layer)
{
    const float length = std::hypot(x1 - x0, y1 - y0);
    // Written as a negation so that a NaN length is turned away together with zero, before the
    // divisions below.
    if (!(length > 0.0f))
        return; // no direction
    // Converts the radius from pixels to outline units, because AddEdge multiplies by the scale
    // again: radius 2 at scale 4 is 2 units here and 8 quarter pixels there.
    const float tx = 4.0f * radius / m_scaleX * (x1 - x0) / length;
    const float ty = 4.0f * radius / m_scaleY * (y1 - y0) / length;
    // Wider strokes get rounder caps: 6 corners up to radius 2, 10 up to radius 4, and 14 above
    // that.
    const TOffset* band = radius > 4 ? Band14 : radius > 2 ? Band10 : Band6;
    const int count = radius > 4 ? 14 : radius > 2 ? 10 : 6;
    float points[14][2];
    for (int k = 0; k < count; ++k)
    {
        const float x = k < count / 2 ? x0 : x1;
        const float y = k < count / 2 ? y0 : y1;
        points[k][0] = x + tx * band[k].u + ty * band[k].v;
        points[k][1] = y - tx * band[k].v + ty * band[k].u;
    }
    for (int k = 0; k < count; ++k)
    {
        // The last corner connects back to the first. Without that edge the winding count would
        // not return to 0, and the stroke would run on to the right.
        const int next = (k + 1) % count;
        AddEdge(points[k][0], points[k][1], points[next][0], points[next][1], layer);
    }
}

// Transforms an edge into quarter pixels and files it under the first sample row it crosses.
// Sample row E stands for the quarter row [E, E + 1) and is taken at its middle, so an edge counts
// on the rows whose middles lie in [y0, y1).
void TKvMiniVecDraw::AddEdge(float x0, float y0, float x1, float y1, int layer)
{
    // The order matters: the slant works in outline units before scaling, and the rotation comes
    // after scaling, where both axes are in quarter pixels, so unequal scales do not skew it. A
    // point 3 units above the baseline, at y = -3, moves 1 unit to the right.
    if (m_italic)
    {
        x0 -= y0 / 3.0f;
        x1 -= y1 / 3.0f;
    }
    x0 *= m_scaleX;
    x1 *= m_scaleX;
    y0 *= m_scaleY;
    y1 *= m_scaleY;
    if (m_sine != 0.0f)
    {
        const float rx0 = x0 * m_cosine - y0 * m_sine, ry0 = x0 * m_sine + y0 * m_cosine;
        const float rx1 = x1 * m_cosine - y1 * m_sine, ry1 = x1 * m_sine + y1 * m_cosine;
        x0 = rx0, y0 = ry0, x1 = rx1, y1 = ry1;
    }
    // Edges are stored running downwards. The original direction survives in swapped, which gives
    // stroke edges their winding sign.
    const bool swapped = y1 < y0;
    if (swapped)
    {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    // Horizontal edges cross no row middle and would divide by zero in the slope. The negated
    // comparison also rejects NaN.
    if (!(y1 > y0) || !std::isfinite(x0) || !std::isfinite(x1) || !std::isfinite(y1 - y0))
        return;

    // Rows outside the bucket array are clipped off.
    const double lowest = -m_bucketOffset;
    const double highest = m_bucketsInUse - 1 - m_bucketOffset;
    // An edge from y0 = 2.3 to y1 = 5.5 covers rows 2 to 4, whose middles are 2.5 to 4.5. The edge
    // that continues from 5.5 starts at row 5, so a shared corner is counted once and the fill
    // does not leak along the row.
    const double first = std::max(std::ceil(static_cast<double>(y0) - 0.5), lowest);
    const double last = std::min(std::ceil(static_cast<double>(y1) - 0.5) - 1.0, highest);
    if (last < first)
        return;

    TEdge edge;
    edge.slope = (x1 - x0) / (y1 - y0);
    // The x at the middle of the first row, not at the end point, since ScanConvert samples there
    // and then adds one slope per row.
    edge.x =
        std::clamp(x0 + edge.slope * static_cast<float>(first + 0.5 - y0), -CoordinateLimit, CoordinateLimit);
    edge.firstRow = static_cast<int>(first);
    edge.lastRow = static_cast<int>(last);
    edge.layer = layer;
    // On fill layers this is a palette index, taken from the first fill if it is set and otherwise
    // from the second. On stroke layers it is a winding step of 1 or -1.
    edge.fill = layer >= 2 ? (m_fillA != 0 ? m_fillA : m_fillB) : (swapped ? 1 : -1);
    const int bucket = edge.firstRow + m_bucketOffset;
    // Pushes the edge onto the front of its bucket's list. The links are indices into m_edges
    // rather than pointers, so they survive the vector's growth.
    edge.nextInBucket = m_rowBuckets[static_cast<std::size_t>(bucket)];
    m_rowBuckets[static_cast<std::size_t>(bucket)] = static_cast<int>(m_edges.size());
    m_edges.push_back(edge);
    m_minRow = std::min(m_minRow, bucket);
    m_maxRow = std::max(m_maxRow, edge.lastRow + m_bucketOffset);
}

void TKvMiniVecDraw::DropEdges()
{
    // Resets just the buckets in use instead of the whole array. Each list head must be -1 again
    // before the next outline, or it would refer to edges that are gone.
    for (const TEdge& edge : m_edges)
        m_rowBuckets[static_cast<std::size_t>(edge.firstRow + m_bucketOffset)] = -1;
    m_edges.clear();
}

void TKvMiniVecDraw::ScanConvert(int px, int py)
{
    m_currentMode = m_colourMode[0];
    int currentColour = 0;
    // An open span with equal ends is empty and is not emitted. Neighbouring pieces of one colour
    // are joined by moving spanEnd before anything reaches EmitSpan.
    int spanStart = -999, spanEnd = -999;
    const auto emitOpenSpan = [&]
    {
        if (spanEnd > spanStart)
            EmitSpan(spanStart, spanEnd);
        spanStart = spanEnd;
    };

    std::vector<int> active;
    for (int r = m_minRow; r <= m_maxRow; ++r)
    {
        const int row = r - m_bucketOffset;
        // The quarter row counted from m_originY. With py = 5, row -2 becomes 3, the last quarter
        // of pixel row 0, so that pixel row is flushed right after it.
        const int q = row + py;
        m_currentPixelRow = (q >> 2) + m_originY;

        // Finished edges leave before the others advance, and new ones join after that, because
        // AddEdge has already placed a new edge at the middle of this row.
        std::erase_if(active, [&](int e) { return m_edges[static_cast<std::size_t>(e)].lastRow < row; });
        for (const int e : active)
            m_edges[static_cast<std::size_t>(e)].x += m_edges[static_cast<std::size_t>(e)].slope;
        // The head is a reference, so walking the list also leaves the bucket at -1, ready for the
        // next outline.
        for (int& head = m_rowBuckets[static_cast<std::size_t>(r)]; head != -1;)
        {
            TEdge& edge = m_edges[static_cast<std::size_t>(head)];
            // Adds the quarter-pixel part of the pen once per edge; the whole pixels come in later
            // through m_glyphPixelX.
            edge.x += static_cast<float>(px & 3);
            active.push_back(head);
            head = edge.nextInBucket;
        }
        // Nearly in order from the row before: insertion sort.
        for (std::size_t i = 1; i < active.size(); ++i)
            for (std::size_t j = i; j > 0 && m_edges[static_cast<std::size_t>(active[j])].x <
                                                 m_edges[static_cast<std::size_t>(active[j - 1])].x;
                 --j)
                std::swap(active[j], active[j - 1]);

        int layerColour[4] = {};
        int winding[2] = {};
        for (const int e : active)
        {
            const TEdge& edge = m_edges[static_cast<std::size_t>(e)];
            const int x =
                static_cast<int>(std::lround(std::clamp(edge.x, -CoordinateLimit, CoordinateLimit)));
            // The state before this edge is applied tells what lies to its left. For edges at 4
            // and 12 with fill 1, the first finds nothing and opens a span at 4, the second finds
            // colour 1 and extends it to 12, and the end of the row emits [4, 12).
            int top = 0;
            for (int layer = 3; layer >= 0 && top == 0; --layer)
                top = layerColour[layer];
            if (top != 0)
            {
                if (top != currentColour)
                {
                    emitOpenSpan();
                    currentColour = top;
                    m_currentMode = m_colourMode[static_cast<std::size_t>(top)];
                }
                spanEnd = x;
            }
            else
            {
                emitOpenSpan();
                spanStart = spanEnd = x;
            }
            // Fill layers follow the even-odd rule, stroke layers the non-zero rule; fills lie
            // over the bold stroke (254), which lies over the outline stroke (255).
            if (edge.layer >= 2)
                layerColour[edge.layer] = layerColour[edge.layer] == edge.fill ? 0 : edge.fill;
            else
            {
                // Overlapping stroke bands add up here, so the stroke stays solid where segments
                // meet and ends when the sum is back at 0.
                winding[edge.layer] += edge.fill;
                layerColour[edge.layer] = winding[edge.layer] != 0 ? 255 - edge.layer : 0;
            }
        }
        emitOpenSpan();
        if ((q & 3) == 3)
            FlushPixelRow(py);
    }
    // The outline may end within a pixel row. Modes without new coverage are skipped, so a row
    // that was just flushed is not drawn twice.
    FlushPixelRow(py);
    m_edges.clear();
}

// Adds the quarter columns [start, end) of the current quarter row to the coverage deltas of the
// current mode; summing a row's deltas gives each pixel's coverage (0 to 16).
void TKvMiniVecDraw::EmitSpan(int start, int end)
{
    const int s = std::max((start + 4 * GlyphColumn) >> 2, 0);
    const int c = end + 4 * GlyphColumn;
    if (c < 0 || s >= DeltaColumns)
        return;
    const int e = std::min(c >> 2, DeltaColumns - 1);
    // A clipped end still balances the row: the deltas always sum to 0.
    auto& deltas = m_coverageDeltas[static_cast<std::size_t>(m_currentMode)];
    const auto add = [&deltas](int column, int value)
    {
        deltas[static_cast<std::size_t>(column)] =
            static_cast<std::int8_t>(deltas[static_cast<std::size_t>(column)] + value);
    };
    // A span from 6 to 13 covers 2, 4 and 1 quarters of pixels 1 to 3. Here s = 1 gets 2, column 2
    // gets 2, e = 3 gets -3 and column 4 gets -1, and the running sum is 2, 4, 1, 0. Four quarter
    // rows of this add up to at most 16 for spans that do not overlap.
    add(s, 4 - (start & 3));
    add(s + 1, start & 3);
    add(e, (c & 3) - 4);
    add(e + 1, -(c & 3));
    m_minColumn = std::min(m_minColumn, s);
    m_maxColumn = std::max(m_maxColumn, e);
    m_rowDirty[static_cast<std::size_t>(m_currentMode)] = true;
}

// Turns the accumulated deltas of each mode into runs of equal coverage: one line each.
void TKvMiniVecDraw::FlushPixelRow(int py)
{
    for (int mode = 0; mode < ModeCount; ++mode)
    {
        if (!m_rowDirty[static_cast<std::size_t>(mode)])
            continue;
        m_rowDirty[static_cast<std::size_t>(mode)] = false;
        auto& deltas = m_coverageDeltas[static_cast<std::size_t>(mode)];
        int total = -1; // coverage - 1
        int segmentStart = m_minColumn;
        // Goes one column past m_maxColumn, because EmitSpan may put its closing delta there. The
        // deltas are cleared as they are read, which leaves the array zeroed for the next row.
        for (int column = m_minColumn; column <= m_maxColumn + 1; ++column)
        {
            const int delta = deltas[static_cast<std::size_t>(column)];
            if (delta == 0)
                continue;
            deltas[static_cast<std::size_t>(column)] = 0;
            if (total >= 0)
            {
                const int level = std::min(total, CoverageLevels - 1);
                const int base = m_originX + m_glyphPixelX - GlyphColumn;
                AddRun(base + segmentStart, base + column, m_currentPixelRow,
                       m_coverageColours[static_cast<std::size_t>(mode)][static_cast<std::size_t>(level)]);
                // Stored relative to the glyph's own pixel and to the pen's pixel row, so that
                // Replay can place the same spans at another position with the same quarter
                // offsets.
                AppendSpan({static_cast<std::int16_t>(segmentStart - GlyphColumn),
                            static_cast<std::int16_t>(column - GlyphColumn),
                            static_cast<std::int16_t>(m_currentPixelRow - m_originY - (py >> 2)),
                            static_cast<std::uint8_t>(level), static_cast<std::uint8_t>(mode)});
            }
            segmentStart = column;
            total += delta;
        }
    }
    // Reset after the loop, since the modes share one column range. The reversed extremes let the
    // next EmitSpan set both ends.
    m_minColumn = DeltaColumns - 1;
    m_maxColumn = 0;
}

// ---- Spans and lines ----

void TKvMiniVecDraw::AppendSpan(const TSpan& span)
{
    if (m_spanIndex == SpanBlockSize)
    {
        // Blocks are added and earlier spans stay in place, so the block and index pairs kept in
        // the keys remain valid.
        m_spanBlocks.push_back(std::make_unique<TSpanBlock>());
        m_spanIndex = 0;
    }
    (*m_spanBlocks.back())[m_spanIndex++] = span;
}

// Finds the pixels the spans reach and joins them into strips.
void TKvMiniVecDraw::IndexSpans(TCacheKey& key)
{
    key.firstStrip = m_strips.size();
    key.firstLevel = m_stripLevels.size();
    for (std::size_t block = key.block, index = key.index;; ++index)
    {
        if (index == SpanBlockSize)
        {
            ++block;
            index = 0;
        }
        const TSpan& span = (*m_spanBlocks[block])[index];
        if (span.coverage == EndOfSpans)
            break;
        // No strip exists yet for the first span, so it sets the bounds instead of being compared
        // with them. maxX lies one past the last pixel while maxY is the last row itself, which is
        // why Replay tests one with <= and the other with <.
        const bool first = m_strips.size() == key.firstStrip;
        key.minX = first ? span.x0 : std::min<int>(key.minX, span.x0);
        key.maxX = first ? span.x1 : std::max<int>(key.maxX, span.x1);
        key.minY = first ? span.y : std::min<int>(key.minY, span.y);
        key.maxY = first ? span.y : std::max<int>(key.maxY, span.y);
        for (int x = span.x0; x < span.x1; ++x)
        {
            TStrip* strip = m_strips.size() == key.firstStrip ? nullptr : &m_strips.back();
            // Coverage may vary within a strip, but row and mode may not. Spans [1, 2), [2, 3) and
            // [3, 4) with levels 1, 3 and 0 become one strip at x = 1 with count 3. The count has
            // eight bits, so a longer run continues in a new strip.
            if (strip == nullptr || strip->y != span.y || strip->mode != span.mode ||
                strip->x + strip->count != x || strip->count == UINT8_MAX)
                strip = &m_strips.emplace_back(TStrip{static_cast<std::int16_t>(x), span.y, 0, span.mode});
            ++strip->count;
            m_stripLevels.push_back(span.coverage);
        }
    }
    key.stripCount = m_strips.size() - key.firstStrip;
}

void TKvMiniVecDraw::Replay(const TCacheKey& key, int py)
{
    const int base = m_originX + m_glyphPixelX;
    const int row = m_originY + (py >> 2);
    // When the whole drawing lies inside the locked texture, one test replaces the clipping of
    // each run. Otherwise the spans go through AddRun, which clips to the texture or batches
    // lines.
    if (m_lockedBits != nullptr && base + key.minX >= 0 && base + key.maxX <= m_lockedWidth &&
        row + key.minY >= 0 && row + key.maxY < m_lockedHeight)
    {
        BlendStrips(key, base, row);
        return;
    }
    std::size_t block = key.block;
    std::size_t index = key.index;
    for (;;)
    {
        if (index == SpanBlockSize)
        {
            ++block;
            index = 0;
        }
        const TSpan& span = (*m_spanBlocks[block])[index++];
        if (span.coverage == EndOfSpans)
            return;
        AddRun(base + span.x0, base + span.x1, row + span.y, m_coverageColours[span.mode][span.coverage]);
    }
}

// The strips of a rasterisation known to lie inside the locked target, with the glyph's pixel
// origin at (x, y).
void TKvMiniVecDraw::BlendStrips(const TCacheKey& key, int x, int y)
{
    const std::ptrdiff_t pitch = m_lockedPitch;
    std::uint32_t* const origin = m_lockedBits + y * pitch + x;
    // The levels lie in the order of the strips, one per pixel, so this pointer simply runs on
    // from strip to strip.
    const std::uint8_t* level = m_stripLevels.data() + key.firstLevel;
    const TStrip* const end = m_strips.data() + key.firstStrip + key.stripCount;
    for (const TStrip* strip = m_strips.data() + key.firstStrip; strip != end; ++strip)
    {
        std::uint32_t* pixels = origin + strip->y * pitch + strip->x;
        const TBlendColour* colours = m_blendColours[strip->mode].data();
        for (int i = 0; i < strip->count; ++i)
            BlendPixel(pixels[i], colours[*level++]);
    }
}

void TKvMiniVecDraw::AddRun(int x0, int x1, int y, std::uint32_t colour)
{
    if (m_lockedBits != nullptr)
        BlendRun(x0, x1, y, colour);
    else
        AddLine(static_cast<float>(x0), static_cast<float>(x1), static_cast<float>(y), colour);
}

// A run of pixels [x0, x1) in pixel row y.
void TKvMiniVecDraw::AddLine(float x0, float x1, float y, std::uint32_t colour)
{
    TVertexRhwColorUv* vertices = &m_batch[static_cast<std::size_t>(m_batchCount)];
    vertices[0].x = x0 + m_lineOffsetStartX;
    vertices[1].x = x1 + m_lineOffsetEndX;
    vertices[0].y = vertices[1].y = y + m_lineOffsetY;
    vertices[0].colour = vertices[1].colour = colour;
    // Lines take two vertices each, so the count stays even. Flushing as soon as the capacity is
    // reached leaves room for the next pair.
    m_batchCount += 2;
    if (m_batchCount >= m_batchCapacity)
        FlushBatch();
}

void TKvMiniVecDraw::FlushBatch()
{
    if (m_batchCount == 0)
        return;
    TRenderer::GetInstance().DrawVertices(D3DPT_LINELIST,
                                          TVertexArray::CreateRhwColorUv(m_batch.data(), m_batchCount));
    m_batchCount = 0;
}

void TKvMiniVecDraw::BlendRun(int x0, int x1, int y, std::uint32_t colour)
{
    // BlendPixel does no bounds check, so the run is cut to the texture here. A run wholly outside
    // ends with left >= right and is skipped.
    const int left = std::max(x0, 0);
    const int right = std::min(x1, m_lockedWidth);
    if (y >= 0 && y < m_lockedHeight && left < right)
    {
        const TBlendColour blend(colour);
        std::uint32_t* pixels = m_lockedBits + static_cast<std::ptrdiff_t>(y) * m_lockedPitch;
        for (int x = left; x < right; ++x)
            BlendPixel(pixels[x], blend);
    }
}

// ---- Calibration ----

void TKvMiniVecDraw::SetCalibrationOffsets(int cell)
{
    // Bits 0 to 2 of the cell choose the end offset, bits 3 and 4 the start offset and the bits
    // above them the vertical one, in steps of a quarter pixel. Cell 41 gives -0.75, -0.75 and
    // 0.25, the same values that CalibrateText falls back to.
    m_lineOffsetStartX = static_cast<float>((cell >> 3) & 3) * 0.25f - 1.0f;
    m_lineOffsetEndX = static_cast<float>(cell & 7) * 0.25f - 1.0f;
    m_lineOffsetY = static_cast<float>(cell / 32) * 0.25f;
}

// Cell t draws pixel (1 + 4t, 1) and pixel (2 + 4t, 2), each as one full-pixel line with the
// offsets of that cell.
bool TKvMiniVecDraw::DrawCalibrationCells(const std::shared_ptr<TTexture>& texture)
{
    TRenderer& renderer = TRenderer::GetInstance();
    if (!renderer.BeginRenderTarget(texture))
        return false;
    renderer.FillRect(TRect(0, 0, 800, 4), TColor(0, 0, 0, 1));
    const bool in2d = renderer.Begin2d();
    SetColour(0, TColor(1, 1, 1, 1), 1.0f);
    m_currentEdgeColours = &m_palette[0];
    // A null target releases a texture locked earlier and sends the runs to the renderer, whose
    // line drawing is what gets measured. The zero origin leaves no quarter offsets.
    Begin(0.0f, 0.0f, nullptr);
    for (int t = 0; t < 128; ++t)
    {
        // AddLine applies the offsets as it stores the vertices, so lines of many cells can share
        // a batch and still keep their own.
        SetCalibrationOffsets(t);
        const auto column = static_cast<float>(1 + 4 * t);
        AddLine(column, column + 1, 1.0f, (*m_currentEdgeColours)[3]);
        AddLine(column + 1, column + 2, 2.0f, (*m_currentEdgeColours)[3]);
    }
    // The batch has to go out while the calibration texture is still the render target, so this
    // comes before End2d and EndRenderTarget.
    Finish();
    if (in2d)
        renderer.End2d();
    renderer.EndRenderTarget();
    return true;
}

void TKvMiniVecDraw::CalibrateText()
{
    // Keeps a nested call from starting a second calibration. Each way out clears the flag again.
    if (m_calibrating)
        return;
    m_calibrating = true;
    const bool debug = GetSettingBool("debugtextcalibration");
    const std::shared_ptr<TTexture> texture =
        CreateBlankTexture(800, 512, true, TSurfaceTexture::KindRenderTarget);
    if (texture == nullptr)
    {
        m_calibrating = false;
        return;
    }
    if (!DrawCalibrationCells(texture))
    {
        Log("TKvMiniVecDraw::CalibrateText: cannot draw into the calibration texture");
        m_calibrating = false;
        return;
    }
    if (debug)
        Log("TEXT CALIBRATION pass 1");

    int best = -1;
    std::uint32_t bestSum = 0;
    int empty = 0;
    std::uint32_t* pixels = nullptr;
    std::int32_t pitch = 0;
    // The cells lie in rows 0 to 3: only those come back from the device.
    if (texture->LockRows(pixels, pitch, 0, 4))
    {
        for (int cell = 0; cell < 128; ++cell)
        {
            const int c = 1 + 4 * cell;
            // Probes 1 and 5 are the two pixels the cell should light. The other six surround them
            // and reveal a line that is too long, shifted or drawn in the wrong row.
            const int probes[8][2] = {{c - 1, 1}, {c, 1},     {c + 1, 1}, {c, 0},
                                      {c, 2},     {c + 1, 2}, {c + 2, 2}, {c + 1, 3}};
            std::uint32_t rgb[8];
            bool anyLit = false;
            for (int k = 0; k < 8; ++k)
            {
                rgb[k] = pixels[probes[k][1] * pitch + probes[k][0]] & 0x00FFFFFFu;
                anyLit = anyLit || rgb[k] != 0;
            }
            SetCalibrationOffsets(cell);
            if (debug)
            {
                const TFormatArg args[] = {m_lineOffsetStartX,
                                           m_lineOffsetEndX,
                                           m_lineOffsetY,
                                           rgb[0],
                                           rgb[1],
                                           rgb[2],
                                           rgb[3],
                                           rgb[4],
                                           rgb[5],
                                           rgb[6],
                                           rgb[7]};
                Log(TStringFormatter::FormatArgs(
                    "TEXT CALIBRATION PIXELS x1: %f x2: %f y: %f: %08x %08x %08x %08x %08x %08x %08x %08x",
                    args, 11));
            }
            if (!anyLit)
            {
                ++empty;
                continue;
            }
            const bool onlyTheTwo = rgb[1] != 0 && rgb[5] != 0 && rgb[0] == 0 && rgb[2] == 0 && rgb[3] == 0 &&
                                    rgb[4] == 0 && rgb[6] == 0 && rgb[7] == 0;
            if (!onlyTheTwo)
                continue;
            if (debug)
                Log(TStringFormatter::Format("TEXT CALIBRATION SUCCESS: %f %f %f", m_lineOffsetStartX,
                                             m_lineOffsetEndX, m_lineOffsetY));
            // Of the cells that light exactly the two pixels, the brightest wins. The comparison
            // is strict, so the lowest cell number is kept on a tie.
            if (best < 0 || rgb[1] + rgb[5] > bestSum)
            {
                best = cell;
                bestSum = rgb[1] + rgb[5];
            }
        }
        texture->Unlock();
    }

    if (best >= 0)
        SetCalibrationOffsets(best);
    else
    {
        // Used when no cell passed, which includes a failed LockRows. In that case empty is still
        // 0, so there is no second attempt.
        m_lineOffsetStartX = -0.75f;
        m_lineOffsetEndX = -0.75f;
        m_lineOffsetY = 0.25f;
        // More than 75 of the 128 cells blank points to lost lines rather than bad offsets. The
        // capacity test limits this to one retry, as the nested call already finds 64.
        if (empty > 75 && m_batchCapacity != 64)
        {
            // Some devices drop lines from large batches: try again with small ones.
            m_batchCapacity = 64;
            // Cleared so that the nested call gets past the guard at its top. That call does the
            // final fill, so this one returns at once.
            m_calibrating = false;
            CalibrateText();
            return;
        }
    }
    const TRendererState& state = TRenderer::GetInstance().GetState();
    TRenderer::GetInstance().FillRect(TRect(0, 0, state.virtualWidth, state.virtualHeight), TColor());
    m_calibrating = false;
}

} // namespace HV50
