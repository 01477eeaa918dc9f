#include "core/render/TKvMiniVecDraw.h"

#include "core/base/Settings.h"
#include "core/base/TColor32.h"
#include "core/render/TMiniVecFont.h"
#include "core/render/TextureGetters.h"
#include "tests/core/render/TextureFixture.h"
#include "tools/glyphtable/TGlyphTableWriter.h"
#include "tools/glyphtable/TOutlineBuilder.h"

#include <cstring>
#include <limits>

namespace HV50
{
namespace
{

// A rectangle in quarter pixels.
struct TQuarterRect
{
    int left, top, right, bottom;
};

// Adds a closed rectangle; with `pieces` each side is split into that many line commands.
void AddRect(TOutlineBuilder& outline, const TQuarterRect& r, int pieces = 1)
{
    const auto at = [](int v) { return static_cast<std::int16_t>(v * 128); };
    const int corners[5][2] = {
        {r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}, {r.left, r.top}};
    outline.MoveTo(at(r.left), at(r.top));
    for (int side = 0; side < 4; ++side)
        for (int k = 1; k <= pieces; ++k)
        {
            const int x = corners[side][0] + (corners[side + 1][0] - corners[side][0]) * k / pieces;
            const int y = corners[side][1] + (corners[side + 1][1] - corners[side][1]) * k / pieces;
            outline.LineTo(at(x), at(y));
        }
}

std::vector<std::uint8_t> RectProgram(const std::vector<TQuarterRect>& rects, int pieces = 1)
{
    TOutlineBuilder outline;
    outline.SetFillA(1);
    for (const TQuarterRect& r : rects)
        AddRect(outline, r, pieces);
    return outline.End();
}

// The alpha a pixel gets from white at full opacity: coverage c of 16 uses 16c/256 of the alpha.
int CoverageAlpha(int coverage)
{
    return coverage == 0 ? 0 : coverage >= 16 ? 255 : 16 * coverage * 255 >> 8;
}

// Expected coverage (0 to 16) of each pixel: a quarter cell counts when its middle lies inside an
// odd number of the rectangles (the even-odd rule), in absolute quarter pixels.
std::vector<int> ExpectedCoverage(int width, int height, const std::vector<TQuarterRect>& rects)
{
    std::vector<int> coverages;
    for (int py = 0; py < height; ++py)
        for (int px = 0; px < width; ++px)
        {
            int coverage = 0;
            for (int qy = 4 * py; qy < 4 * py + 4; ++qy)
                for (int qx = 4 * px; qx < 4 * px + 4; ++qx)
                {
                    int inside = 0;
                    for (const TQuarterRect& r : rects)
                        inside += qx >= r.left && qx < r.right && qy >= r.top && qy < r.bottom;
                    coverage += inside % 2;
                }
            coverages.push_back(coverage);
        }
    return coverages;
}

// Expected grey levels of white drawn over black.
std::vector<int> ExpectedGreys(int width, int height, const std::vector<TQuarterRect>& rects)
{
    std::vector<int> greys = ExpectedCoverage(width, height, rects);
    for (int& grey : greys)
        grey = CoverageAlpha(grey);
    return greys;
}

std::vector<TQuarterRect> Moved(std::vector<TQuarterRect> rects, int dx, int dy)
{
    for (TQuarterRect& r : rects)
        r = {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
    return rects;
}

class TKvMiniVecDrawTest : public TextureFixture
{
protected:
    void TearDown() override
    {
        TKvMiniVecDraw::DestroyInstance();
        TextureFixture::TearDown();
    }

    TKvMiniVecDraw& Rasteriser()
    {
        TKvMiniVecDraw& draw = TKvMiniVecDraw::GetInstance();
        draw.SetScale(1, 1); // one glyph unit is one quarter pixel
        draw.SetColour(1, TColor(1, 1, 1, 1), 1.0f);
        return draw;
    }

    std::shared_ptr<TTexture> Canvas()
    {
        auto canvas = CreateBlankTexture(Width, Height, true, TSurfaceTexture::KindPlain);
        EXPECT_NE(canvas, nullptr);
        return canvas;
    }

    // Draws the outline into a cleared canvas through the CPU blend and reads the red channel.
    std::vector<int> DrawToCanvas(const std::uint8_t* program, float x, float y, int penX = 0, int penY = 0)
    {
        const std::shared_ptr<TTexture> canvas = Canvas();
        TKvMiniVecDraw& draw = TKvMiniVecDraw::GetInstance();
        draw.Begin(x, y, canvas);
        draw.DrawOutline(program, penX, penY);
        draw.Finish();
        std::vector<int> reds;
        for (const std::uint32_t pixel : ReadPixels(*canvas))
        {
            EXPECT_EQ(pixel >> 24, 0u) << "the destination alpha is kept";
            reds.push_back(static_cast<int>(pixel >> 16 & 0xFF));
        }
        return reds;
    }

    void ExpectGreys(const std::vector<int>& actual, const std::vector<int>& expected, int tolerance,
                     const std::string& name)
    {
        ASSERT_EQ(actual.size(), expected.size()) << name;
        int wrong = 0;
        for (std::size_t i = 0; i < actual.size(); ++i)
            if (std::abs(actual[i] - expected[i]) > tolerance && wrong++ < 6)
                ADD_FAILURE() << name << ": pixel (" << i % Width << ", " << i / Width << ") is " << actual[i]
                              << ", expected " << expected[i];
    }
};

const std::vector<std::pair<const char*, std::vector<TQuarterRect>>> CoverageCases = {
    {"whole pixels", {{0, 0, 16, 12}}},
    {"half pixels", {{2, 2, 18, 18}}},
    {"a quarter over", {{1, 3, 7, 13}}},
    {"a hole", {{0, 0, 24, 24}, {8, 8, 16, 16}}},
};

// The OpenGL device: the lines go through the renderer into a render target, placed by the line
// offsets that calibration measured on this device.
class TKvMiniVecDrawGLTest : public TKvMiniVecDrawTest
{
protected:
    void SetUp() override { Start(true); }

    std::vector<int> DrawOnDevice(const std::uint8_t* program, float x, float y, int penX = 0, int penY = 0)
    {
        const std::shared_ptr<TTexture> target =
            CreateBlankTexture(Width, Height, true, TSurfaceTexture::KindRenderTarget);
        EXPECT_NE(target, nullptr);
        EXPECT_TRUE(renderer->BeginRenderTarget(target));
        renderer->FillRect(TRect(0, 0, Width, Height), TColor(0, 0, 0, 1));
        EXPECT_TRUE(renderer->Begin2d());
        TKvMiniVecDraw& draw = TKvMiniVecDraw::GetInstance();
        draw.Begin(x, y, nullptr);
        draw.DrawOutline(program, penX, penY);
        draw.Finish();
        renderer->End2d();
        renderer->EndRenderTarget();
        std::vector<int> reds;
        for (const std::uint32_t pixel : ReadPixels(*target))
            reds.push_back(static_cast<int>(pixel >> 16 & 0xFF));
        return reds;
    }
};

TEST_F(TKvMiniVecDrawGLTest, GlyphsCoverTheirPixelsOnTheDevice)
{
    Rasteriser();
    for (const auto& [name, rects] : CoverageCases)
    {
        const std::vector<std::uint8_t> program = RectProgram(rects);
        // Origin (5, 3) plus a pen of (1, 2) quarter pixels.
        ExpectGreys(DrawOnDevice(program.data(), 5, 3, 1, 2),
                    ExpectedGreys(Width, Height, Moved(rects, 21, 14)), 2, name);
    }
}

TEST_F(TKvMiniVecDrawTest, GlyphsBlendIntoATargetTexture)
{
    Rasteriser();
    for (const auto& [name, rects] : CoverageCases)
    {
        const std::vector<std::uint8_t> program = RectProgram(rects);
        ExpectGreys(DrawToCanvas(program.data(), 5, 3, 1, 2),
                    ExpectedGreys(Width, Height, Moved(rects, 21, 14)), 0, name);
        // A fractional origin is a pen offset in quarter pixels: (2.5, 1.75) is (10, 7).
        ExpectGreys(DrawToCanvas(program.data(), 2.5f, 1.75f),
                    ExpectedGreys(Width, Height, Moved(rects, 10, 7)), 0,
                    std::string(name) + " at a fractional origin");
    }
}

// Each channel of a covered pixel becomes (source × alpha + target × (255 − alpha)) / 255 with
// the coverage's share of the colour's alpha, the target keeping its alpha; glyphs reaching past
// every edge of the texture blend what lies inside it.
TEST_F(TKvMiniVecDrawTest, GlyphsBlendOverTheTargetsPixels)
{
    TKvMiniVecDraw& draw = Rasteriser();
    const TColor colour(0.2f, 0.6f, 1.0f, 0.7f);
    draw.SetColour(1, colour, 1.0f);
    const TColor32 source(colour);
    const std::uint32_t under[] = {0x40C08020u, 0xFF000000u, 0x00FFFFFFu, 0x80123456u};
    const std::vector<std::pair<const char*, std::vector<TQuarterRect>>> cases = {
        {"inside", {{2, 2, 18, 18}, {5, 7, 13, 11}}},
        {"past the left and top", {{-30, -21, 17, 14}}},
        {"past the right and bottom", {{4 * Width - 9, 4 * Height - 6, 4 * Width + 40, 4 * Height + 33}}},
        {"past every edge", {{-10, -10, 4 * Width + 10, 4 * Height + 10}, {40, 30, 50, 42}}},
    };
    for (const std::uint32_t background : under)
        for (const auto& [name, rects] : cases)
        {
            const std::shared_ptr<TTexture> canvas = Canvas();
            std::uint32_t* pixels = nullptr;
            std::int32_t pitch = 0;
            ASSERT_TRUE(canvas->Lock(pixels, pitch, TTexture::LockWriteOnly));
            for (int y = 0; y < Height; ++y)
                std::fill_n(pixels + y * pitch, Width, background);
            canvas->Unlock();
            draw.Begin(0, 0, canvas);
            draw.DrawOutline(RectProgram(rects).data(), 0, 0);
            draw.Finish();
            const std::vector<int> coverage = ExpectedCoverage(Width, Height, rects);
            const std::vector<std::uint32_t> drawn = ReadPixels(*canvas);
            int wrong = 0;
            for (std::size_t i = 0; i < drawn.size(); ++i)
            {
                const std::uint32_t alpha =
                    static_cast<std::uint32_t>(16 * coverage[i]) * (source.argb >> 24) >> 8;
                std::uint32_t expected = background & 0xFF000000u;
                for (const int shift : {16, 8, 0})
                    expected |= ((source.argb >> shift & 0xFF) * alpha +
                                 (background >> shift & 0xFF) * (255 - alpha)) /
                                    255
                                << shift;
                if (drawn[i] != expected && wrong++ < 4)
                    ADD_FAILURE() << name << " over " << std::hex << background << ": pixel " << std::dec << i
                                  << " is " << std::hex << drawn[i] << ", expected " << expected;
            }
        }
}

// A row longer than a strip holds (255 pixels) is blended whole, rasterised and replayed.
TEST_F(TKvMiniVecDrawTest, LongRowsBlendWhole)
{
    TKvMiniVecDraw& draw = Rasteriser();
    draw.SetScale(16, 1); // a glyph unit is 4 pixels across
    const std::vector<std::uint8_t> bar = RectProgram({{1, 4, 148, 12}});
    for (const char* pass : {"rasterised", "replayed"})
    {
        const std::shared_ptr<TTexture> canvas = CreateBlankTexture(600, 4, true, TSurfaceTexture::KindPlain);
        ASSERT_NE(canvas, nullptr);
        draw.Begin(0, 0, canvas);
        draw.DrawOutline(bar.data(), 0, 0);
        draw.Finish();
        const std::vector<std::uint32_t> pixels = ReadPixels(*canvas);
        ASSERT_EQ(pixels.size(), 2400u);
        for (int x = 0; x < 600; ++x)
        {
            const std::uint32_t expected = x >= 4 && x < 592 ? 0xFFFFFFu : 0u;
            ASSERT_EQ(pixels[static_cast<std::size_t>(600 + x)] & 0xFFFFFF, expected)
                << pass << ", row 1, x " << x;
            ASSERT_EQ(pixels[static_cast<std::size_t>(1800 + x)] & 0xFFFFFF, 0u)
                << pass << ", row 3, x " << x;
        }
    }
    EXPECT_EQ(draw.GetCachedOutlineCount(), 1u);
}

// A glyph of a table is cached under the table and its index, never under its address: a table
// made after another was freed (perhaps at the same address, with other outlines) draws its own.
TEST_F(TKvMiniVecDrawTest, GlyphsAreCachedPerTable)
{
    TKvMiniVecDraw& draw = Rasteriser();
    const auto table = [](const std::vector<TQuarterRect>& rects)
    {
        TGlyphTableWriter writer;
        TGlyphTableWriter::TGlyph glyph;
        glyph.codePoint = 'a';
        glyph.advance = 8 * 128;
        glyph.outline = RectProgram(rects);
        EXPECT_TRUE(writer.AddGlyph(glyph));
        return std::make_unique<TMiniVecFont>(writer.Build().value_or(std::vector<std::uint8_t>{}));
    };
    const auto drawGlyph = [&](const TMiniVecFont& font)
    {
        const std::shared_ptr<TTexture> canvas = Canvas();
        draw.Begin(0, 0, canvas);
        draw.DrawGlyph(font, font.FindGlyph('a'), 0, 0);
        draw.Finish();
        std::vector<int> reds;
        for (const std::uint32_t pixel : ReadPixels(*canvas))
            reds.push_back(static_cast<int>(pixel >> 16 & 0xFF));
        return reds;
    };
    auto first = table({{0, 0, 8, 8}});
    ASSERT_EQ(first->GetCount(), 1);
    EXPECT_EQ(drawGlyph(*first), ExpectedGreys(Width, Height, {{0, 0, 8, 8}}));
    EXPECT_EQ(drawGlyph(*first), ExpectedGreys(Width, Height, {{0, 0, 8, 8}}));
    EXPECT_EQ(draw.GetCachedOutlineCount(), 1u);
    first.reset();
    const auto second = table({{16, 4, 24, 12}});
    EXPECT_EQ(drawGlyph(*second), ExpectedGreys(Width, Height, {{16, 4, 24, 12}}));
    EXPECT_EQ(draw.GetCachedOutlineCount(), 2u);
}

TEST_F(TKvMiniVecDrawTest, CalibrationWithNothingLitFallsBackToSmallBatches)
{
    SetSetting("debugtextcalibration", "1");
    // The recording device draws nothing into the calibration texture: every cell stays empty.
    TKvMiniVecDraw& draw = TKvMiniVecDraw::GetInstance();
    EXPECT_EQ(draw.GetBatchCapacity(), 64);
    EXPECT_EQ(draw.GetLineOffsetStartX(), -0.75f);
    EXPECT_EQ(draw.GetLineOffsetEndX(), -0.75f);
    EXPECT_EQ(draw.GetLineOffsetY(), 0.25f);
    const std::string text = log.Text();
    std::size_t passes = 0;
    for (std::size_t at = text.find("TEXT CALIBRATION pass 1"); at != std::string::npos;
         at = text.find("TEXT CALIBRATION pass 1", at + 1))
        ++passes;
    EXPECT_EQ(passes, 2u);
    EXPECT_TRUE(log.Contains("TEXT CALIBRATION PIXELS x1: -0.250000 x2: 0.750000 y: 0.750000: 00000000"))
        << text;
    EXPECT_FALSE(log.Contains("TEXT CALIBRATION SUCCESS"));
}

TEST_F(TKvMiniVecDrawTest, RepeatedRasterisationsReplayFromTheCache)
{
    TKvMiniVecDraw& draw = Rasteriser();
    const std::vector<std::uint8_t> program = RectProgram({{1, 1, 11, 9}});
    const std::vector<int> first = DrawToCanvas(program.data(), 4, 4);
    EXPECT_EQ(draw.GetCachedOutlineCount(), 1u);
    EXPECT_EQ(DrawToCanvas(program.data(), 4, 4), first);
    EXPECT_EQ(draw.GetCachedOutlineCount(), 1u);
    // The same phase elsewhere replays too, and lands moved by whole pixels.
    EXPECT_EQ(DrawToCanvas(program.data(), 6, 5), ExpectedGreys(Width, Height, {{25, 21, 35, 29}}));
    EXPECT_EQ(draw.GetCachedOutlineCount(), 1u);
    // A quarter pixel further is another phase, another scale another rasterisation.
    EXPECT_EQ(DrawToCanvas(program.data(), 4, 4, 1, 0), ExpectedGreys(Width, Height, {{18, 17, 28, 25}}));
    EXPECT_EQ(draw.GetCachedOutlineCount(), 2u);
    draw.SetScale(2, 2);
    EXPECT_EQ(DrawToCanvas(program.data(), 4, 4), ExpectedGreys(Width, Height, {{18, 18, 38, 34}}));
    EXPECT_EQ(draw.GetCachedOutlineCount(), 3u);
    // Replayed spans take the colours in force now.
    draw.SetScale(1, 1);
    draw.SetColour(1, TColor(1, 1, 1, 1), 0.0f);
    EXPECT_EQ(DrawToCanvas(program.data(), 4, 4), std::vector<int>(Width * Height, 0));
    EXPECT_EQ(draw.GetCachedOutlineCount(), 3u);
}

TEST_F(TKvMiniVecDrawTest, AReusedBufferIsNotMistakenForItsOldOutline)
{
    Rasteriser();
    const std::vector<std::uint8_t> left = RectProgram({{0, 0, 8, 8}});
    const std::vector<std::uint8_t> right = RectProgram({{16, 0, 24, 8}});
    std::vector<std::uint8_t> buffer = left;
    EXPECT_EQ(DrawToCanvas(buffer.data(), 0, 0), ExpectedGreys(Width, Height, {{0, 0, 8, 8}}));
    std::memcpy(buffer.data(), right.data(), right.size());
    EXPECT_EQ(DrawToCanvas(buffer.data(), 0, 0), ExpectedGreys(Width, Height, {{16, 0, 24, 8}}));
    std::memcpy(buffer.data(), left.data(), left.size());
    EXPECT_EQ(DrawToCanvas(buffer.data(), 0, 0), ExpectedGreys(Width, Height, {{0, 0, 8, 8}}));
}

TEST_F(TKvMiniVecDrawTest, OutlinesOfManyEdgesDrawAsTheirShape)
{
    Rasteriser();
    const std::vector<TQuarterRect> rects = {{2, 2, 42, 30}, {10, 10, 30, 20}};
    // 2 × 4 × 100 edges, past the first edge storage of 512.
    EXPECT_EQ(DrawToCanvas(RectProgram(rects, 100).data(), 1, 1),
              ExpectedGreys(Width, Height, Moved(rects, 4, 4)));
}

TEST_F(TKvMiniVecDrawTest, StrokesRingTheOutline)
{
    TKvMiniVecDraw& draw = Rasteriser();
    const std::vector<std::uint8_t> program = RectProgram({{16, 16, 32, 32}});
    const std::vector<int> plain = DrawToCanvas(program.data(), 8, 4);

    // Without the outline stroke the bold stroke is not drawn either.
    draw.SetStrokes(0, 2);
    EXPECT_EQ(DrawToCanvas(program.data(), 8, 4), plain);

    // An outline stroke of 2 pixels in red with the text invisible: a ring 2 pixels wide on each
    // side of the edges, the inside left as it was.
    draw.SetStrokes(2, 0);
    draw.SetColour(1, TColor(1, 1, 1, 1), 0.0f);
    draw.SetColour(255, TColor(1, 0, 0, 1), 1.0f);
    const std::vector<int> ring = DrawToCanvas(program.data(), 8, 4);
    const auto at = [&](int x, int y) { return ring[static_cast<std::size_t>(y * Width + x)]; };
    // The square covers pixels (12..15, 8..11).
    for (const auto& [x, y] :
         std::vector<std::pair<int, int>>{{10, 9}, {11, 10}, {16, 9}, {17, 10}, {13, 6}, {14, 13}})
        EXPECT_EQ(at(x, y), 255) << x << ", " << y;
    for (const auto& [x, y] :
         std::vector<std::pair<int, int>>{{13, 9}, {14, 10}, {8, 9}, {20, 10}, {13, 3}, {14, 16}})
        EXPECT_EQ(at(x, y), 0) << x << ", " << y;
}

TEST_F(TKvMiniVecDrawTest, AnOutlineMayBringItsOwnColours)
{
    TKvMiniVecDraw& draw = Rasteriser();
    TOutlineBuilder outline;
    outline.DefineColour(255, 0, 0);
    outline.SetFillA(1);
    AddRect(outline, {0, 0, 8, 8});
    const std::vector<std::uint8_t> program = outline.End();
    const std::shared_ptr<TTexture> canvas = Canvas();
    draw.Begin(1, 1, canvas);
    draw.DrawOutline(program.data(), 0, 0);
    draw.Finish();
    const std::vector<std::uint32_t> pixels = ReadPixels(*canvas);
    EXPECT_EQ(pixels[static_cast<std::size_t>(Width + 1)] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(pixels[static_cast<std::size_t>(2 * Width + 2)] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(pixels[static_cast<std::size_t>(3 * Width + 3)] & 0xFFFFFF, 0u);
}

// Outlines that draw nothing or reach far: no hang, no access outside the rasteriser's storage,
// and the next outline draws as usual.
TEST_F(TKvMiniVecDrawTest, AbandonedAndFarReachingOutlinesLeaveTheRasteriserWorking)
{
    TKvMiniVecDraw& draw = Rasteriser();
    std::vector<std::uint8_t> manyColours;
    for (int i = 0; i < 256; ++i)
        manyColours.insert(manyColours.end(), {7, 1, 2, 3});
    const std::vector<std::uint8_t> square = RectProgram({{0, 0, 8, 8}});
    std::vector<std::uint8_t> far = {2,    1,    4,    0x00, 0x80, 0x00, 0x80, 5,   0xFF,
                                     0x7F, 0xFF, 0x7F, 5,    0x00, 0x80, 0xFF, 0x7F};
    far.insert(far.end(), {5, 0x00, 0x80, 0x00, 0x80, 8});
    manyColours.push_back(8);
    const struct
    {
        const char* name;
        std::vector<std::uint8_t> program;
        float scale;
        bool drawsNothing;
    } cases[] = {
        {"space", {8}, 1, true},
        {"unknown command", {2, 1, 4, 0, 0, 0, 0, 9, 5, 0, 4, 0, 4, 8}, 1, true},
        {"two groups", {1, 2, 1, 4, 0, 0, 0, 0, 5, 0, 8, 0, 8, 1, 5, 0, 0, 0, 8, 8}, 1, true},
        {"256 colours", manyColours, 1, true},
        {"fill past the palette", {7, 1, 2, 3, 1, 2, 255, 8}, 1, true},
        {"a triangle past every edge", far, 60, false},
        {"a triangle past every edge, tiny", far, 1e-3f, false},
        {"infinite scale", far, std::numeric_limits<float>::infinity(), false},
    };
    for (const auto& c : cases)
    {
        draw.SetScale(c.scale, c.scale);
        const std::vector<int> greys = DrawToCanvas(c.program.data(), 16, 12);
        if (c.drawsNothing)
        {
            EXPECT_EQ(greys, std::vector<int>(Width * Height, 0)) << c.name;
        }
        draw.SetScale(1, 1);
        draw.SetColour(1, TColor(1, 1, 1, 1), 1.0f); // an outline's own colours take over entry 1
        EXPECT_EQ(DrawToCanvas(square.data(), 2, 2), ExpectedGreys(Width, Height, {{8, 8, 16, 16}}))
            << c.name;
    }
}

} // namespace
} // namespace HV50
