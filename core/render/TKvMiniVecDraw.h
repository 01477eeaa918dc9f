#pragma once

#include "core/base/TColor.h"
#include "core/render/TVertexArray.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace HV50
{

class TMiniVecFont;
class TTexture;

// The software rasteriser of vector outlines (the outline programs of TMiniVecFont). An outline
// becomes anti-aliased coverage on a 4 × 4 grid per pixel and reaches the renderer as batches of
// horizontal line primitives, one per run of pixels with equal coverage and colour; with a
// target texture the runs are blended into its locked pixels instead. Each rasterisation is
// cached as span records keyed by the outline and the drawing state, so repeated text only
// replays spans (joined into strips of pixels where they land inside a target).
//
// Units: outline coordinates are 1/128 glyph units; scales turn glyph units into quarter pixels;
// pens are quarter pixels; origins are pixels.
//
// Palette: 256 entries. Entry 1 is the text colour, 255 the outline stroke and 254 the bold
// stroke; an outline's own colours (command 7) are entries 1, 2, ... in order. Entries share
// four colour modes (255 mode 0, 254 mode 1, 1 mode 3, all others mode 2); a mode draws with the
// coverage colours of the entry last defined in it.
//
// Main thread only; drawing to the screen must happen inside the renderer's 2D block. Outline
// programs are trusted to end with their end command (TMiniVecFont checks every program it
// hands out); an unknown command, a second group or more than 255 colours abandons the outline.
class TKvMiniVecDraw
{
public:
    static TKvMiniVecDraw& GetInstance(); // made and calibrated on first use
    static void DestroyInstance();

    virtual ~TKvMiniVecDraw();
    TKvMiniVecDraw(const TKvMiniVecDraw&) = delete;
    TKvMiniVecDraw& operator=(const TKvMiniVecDraw&) = delete;

    // Quarter pixels per glyph unit.
    void SetScale(float x, float y);
    void SetRotation(float cosine, float sine);
    // Stroke radii in pixels (0 = none): the outline stroke, and the bold stroke, which is drawn
    // only while the outline stroke is set.
    void SetStrokes(float outline, float bold);
    // Shears x by a third of y.
    void SetItalic(bool italic);

    // Defines a palette entry: the colour with its alpha times opacity.
    void SetColour(int index, const TColor& colour, float opacity);

    // Sets the origin (pixels) and the target: null draws through the renderer (untextured),
    // a texture is locked for writing until Finish or the next Begin with another target.
    bool Begin(float x, float y, const std::shared_ptr<TTexture>& target);
    // Rasterises an outline at the origin plus the pen (quarter pixels), or replays it.
    void DrawOutline(const std::uint8_t* program, int penX, int penY);
    // DrawOutline of a glyph of a table. Its cache key is the table's serial and the glyph, so
    // a replay needs no look at the outline's bytes.
    void DrawGlyph(const TMiniVecFont& font, int index, int penX, int penY);
    // Draws what is batched and releases the target.
    void Finish();

    // Measures which pixels the device lights for a line primitive and sets the line offsets
    // so that a run covers exactly its pixels. Needs the renderer outside a drawing block.
    void CalibrateText();

    int GetBatchCapacity() const { return m_batchCapacity; }
    float GetLineOffsetStartX() const { return m_lineOffsetStartX; }
    float GetLineOffsetEndX() const { return m_lineOffsetEndX; }
    float GetLineOffsetY() const { return m_lineOffsetY; }
    // Distinct rasterisations held by the span cache.
    std::size_t GetCachedOutlineCount() const;

private:
    static constexpr int PaletteSize = 256;
    static constexpr int ModeCount = 4;
    static constexpr int CoverageLevels = 32;
    static constexpr int DeltaColumns = 3200; // 1600 pixels each side of the glyph's pixel
    static constexpr int GlyphColumn = 1600;
    static constexpr int BatchVertices = 256;
    static constexpr int CacheBuckets = 2039;
    static constexpr int SpanBlockSize = 8192;
    static constexpr std::uint8_t EndOfSpans = 255;

    struct TEdge
    {
        float x = 0.0f;     // at the current sample row, quarter pixels
        float slope = 0.0f; // dx per quarter row
        int firstRow = 0;   // sample rows in outline space, both inclusive
        int lastRow = 0;
        int nextInBucket = -1;
        int fill = 0;  // palette entry; on stroke layers the winding sign
        int layer = 0; // 0, 1 strokes; 2, 3 fill groups
    };

    // A coverage colour ready for blending, in the 16-bit lanes blue, green, red, alpha: its
    // channels times its alpha (alpha lane 0), and the share of the target that stays (255 − its
    // alpha; 255 in the alpha lane, which keeps the target's alpha).
    struct TBlendColour
    {
        TBlendColour() = default;
        explicit TBlendColour(std::uint32_t argb);
        std::uint64_t source = 0;
        std::uint64_t keep = 0x00FF00FF00FF00FFull;
    };

    struct TSpan
    {
        std::int16_t x0, x1; // pixels from the glyph's pixel origin, x1 exclusive
        std::int16_t y;
        std::uint8_t coverage; // coverage colour index, or EndOfSpans
        std::uint8_t mode;
    };
    using TSpanBlock = std::array<TSpan, SpanBlockSize>;

    // Spans that follow each other in one pixel row and mode, joined for blending into a
    // target: `count` pixels from x, each with its coverage level in m_stripLevels.
    struct TStrip
    {
        std::int16_t x, y;
        std::uint8_t count, mode;
    };

    struct TCacheKey
    {
        const std::uint8_t* program = nullptr;
        std::uint64_t table = 0; // the glyph table's serial; 0 for an outline known by its bytes
        std::uint8_t subX = 0, subY = 0;
        float scaleX = 0, scaleY = 0, stroke0 = 0, stroke1 = 0;
        bool italic = false;
        float cosine = 0, sine = 0;
        // The program's bytes: a buffer reused for another outline must not replay this one.
        std::vector<std::uint8_t> bytes;
        std::size_t hash = 0;             // of the fields above but the bytes: picks the bucket
        std::size_t block = 0, index = 0; // where the spans start
        // The pixels the spans reach: x in [minX, maxX), y in [minY, maxY].
        int minX = 0, maxX = 0, minY = 0, maxY = 0;
        std::size_t firstStrip = 0, stripCount = 0, firstLevel = 0; // the spans joined into strips
    };

    TKvMiniVecDraw();

    void SetPacked(int index, std::uint32_t argb, float opacity);
    void Draw(const std::uint8_t* program, std::uint64_t table, int penX, int penY);
    TCacheKey MakeKey(const std::uint8_t* program, std::uint64_t table, int px, int py) const;
    const TCacheKey* FindKey(const TCacheKey& key) const;

    // Interpreting and scanning one outline; false when it was abandoned.
    bool Interpret(const std::uint8_t* program);
    void AddSegment(float x0, float y0, float x1, float y1);
    void AddStrokeBand(float x0, float y0, float x1, float y1, float radius, int layer);
    void AddEdge(float x0, float y0, float x1, float y1, int layer);
    void DropEdges();
    void ScanConvert(int px, int py);
    void EmitSpan(int start, int end);
    void FlushPixelRow(int py);

    void AppendSpan(const TSpan& span);
    void IndexSpans(TCacheKey& key);
    void Replay(const TCacheKey& key, int py);
    void BlendStrips(const TCacheKey& key, int x, int y);
    // A run of pixels [x0, x1) in pixel row y: blended into the locked target, or batched as a
    // line for the renderer.
    void AddRun(int x0, int x1, int y, std::uint32_t colour);
    void BlendRun(int x0, int x1, int y, std::uint32_t colour);
    void AddLine(float x0, float x1, float y, std::uint32_t colour);
    void FlushBatch();

    // Calibration steps.
    bool DrawCalibrationCells(const std::shared_ptr<TTexture>& texture);
    void SetCalibrationOffsets(int cell);

    // Batching.
    int m_batchCapacity = BatchVertices;
    std::array<TVertexRhwColorUv, BatchVertices> m_batch{};
    int m_batchCount = 0;

    // Palette and colour modes.
    std::array<std::array<std::uint32_t, 4>, PaletteSize> m_palette{};
    std::array<std::array<std::uint32_t, CoverageLevels>, ModeCount> m_coverageColours{};
    std::array<std::array<TBlendColour, CoverageLevels>, ModeCount> m_blendColours{};
    std::array<int, PaletteSize> m_colourMode{};
    const std::array<std::uint32_t, 4>* m_currentEdgeColours = nullptr;
    int m_currentMode = 2;

    // The outline being interpreted.
    std::vector<TEdge> m_edges;
    std::vector<int> m_rowBuckets; // first edge per sample row, -1 when none
    int m_bucketsInUse = 0;
    int m_bucketOffset = 0;
    int m_minRow = 0, m_maxRow = 0; // bucket indices holding edges
    int m_layer = 2;
    int m_colourCount = 0;
    int m_groupBase = 0;
    int m_fillA = 0, m_fillB = 0;
    float m_currentX = 0.0f, m_currentY = 0.0f;

    // Drawing state.
    int m_originX = 0, m_originY = 0;
    int m_subX = 0, m_subY = 0;
    int m_glyphPixelX = 0;
    float m_scaleX = 1.0f, m_scaleY = 1.0f;
    float m_cosine = 1.0f, m_sine = 0.0f;
    std::array<float, 2> m_strokes{};
    bool m_italic = false;

    // Coverage accumulation: per mode one row of deltas, one spare column past the end.
    std::array<std::array<std::int8_t, DeltaColumns + 1>, ModeCount> m_coverageDeltas{};
    std::array<bool, ModeCount> m_rowDirty{};
    int m_minColumn = DeltaColumns - 1, m_maxColumn = 0;
    int m_currentPixelRow = 0;

    // Span cache.
    std::array<std::vector<TCacheKey>, CacheBuckets> m_cacheBuckets;
    std::vector<std::unique_ptr<TSpanBlock>> m_spanBlocks;
    std::size_t m_spanIndex = SpanBlockSize; // write position in the last block
    std::vector<TStrip> m_strips;
    std::vector<std::uint8_t> m_stripLevels;

    // Line offsets found by calibration.
    bool m_calibrating = false;
    float m_lineOffsetStartX = 0.25f, m_lineOffsetEndX = 0.25f, m_lineOffsetY = 0.25f;

    // The locked target.
    std::shared_ptr<TTexture> m_target;
    std::uint32_t* m_lockedBits = nullptr;
    int m_lockedWidth = 0, m_lockedHeight = 0, m_lockedPitch = 0; // pitch in pixels
};

} // namespace HV50
