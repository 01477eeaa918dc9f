// A 2,000-character paragraph drawn into a 1024 × 512 texture, warm: once with the engine's
// text graphic (built-in DejaVu Sans glyph table, vector rasteriser, span cache) and once with
// FreeType from DejaVu Sans at the same em size, its glyph bitmaps cached and blended into a
// pixel buffer of the same size. Both report characters per second; the engine's side also
// reports a checksum of the pixels one draw leaves on a black texture, so that a change to the
// rasteriser can be checked to leave the picture as it was.
//
//   SDL_VIDEODRIVER=offscreen ./TextBench

#include "compat/DeviceFramework.h"
#include "core/assets/TAssetManager.h"
#include "core/base/TColor32.h"
#include "core/base/TThreadNumber.h"
#include "core/render/BuiltInFont.h"
#include "core/render/TDxTextureData.h"
#include "core/render/TFontCache.h"
#include "core/render/TKvMiniVecDraw.h"
#include "core/render/TRenderer.h"
#include "core/render/TSurfaceTexture.h"
#include "core/render/TTextGraphic.h"
#include "core/render/TTexture.h"
#include "core/render/TextureGetters.h"
#include "tests/bench/BenchDevice.h"

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <memory>
#include <string>
#include <vector>

namespace HV50
{
namespace
{

// Both sides draw at this size: the engine's texture and back buffer, and the pixel vector of the
// FreeType side.
constexpr int TargetWidth = 1024;
constexpr int TargetHeight = 512;
constexpr int FontSize = 16; // the engine's font size: the line box in pixels
// Laid out as 0xAARRGGBB. The FreeType side reads the three colour bytes and leaves this alpha
// byte unused.
constexpr std::uint32_t TextColour = 0xFF20E060u;
// If this file cannot be opened, the FreeType benchmark is skipped with an error and the engine's
// still runs.
constexpr const char* FontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// 2,000 characters of prose, printable ASCII.
std::string Paragraph()
{
    const std::string sentences =
        "The quick brown fox jumps over the lazy dog, while five boxing wizards jump quickly. "
        "Pack my box with five dozen liquor jugs! How vexingly quick daft zebras jump; "
        "Sphinx of black quartz, judge my vow (1234567890). ";
    std::string text;
    // Whole copies are added until the text is long enough, then the surplus is cut: the sentences
    // are 214 characters, so ten copies make 2,140 and the last 140 go.
    while (text.size() < 2000)
        text += sentences;
    text.resize(2000);
    return text;
}

// The pixel width of one em at the engine's font size with the built-in table.
double EmPixels()
{
    // The FreeType benchmark calls this without an EngineSetup, so the lookup has to work with no
    // device or asset manager present.
    const auto font = TFontCache::GetInstance().GetFont(kBuiltInFontName);
    // Ascent plus descent, in table units, fills FontSize * InkShare pixels. That gives the pixels
    // per table unit, and 128 units make one em.
    return 128.0 * FontSize * TMiniVecFont::InkShare / (font->GetAscent() + font->GetDescent());
}

// ---- The engine ----

struct EngineSetup
{
    // Held by pointer so that the destructor can release it at its own place in the order, before
    // the renderer.
    std::unique_ptr<TAssetManager> manager;
    // Stays false when the constructor returns early. The object still counts as constructed then,
    // so the destructor runs after a failed set-up too.
    bool ok = false;

    EngineSetup()
    {
        InitThreadNumber();
        DeviceFramework& framework = DeviceFramework::Instance();
        if (!framework.CreateWindow("text benchmark", nullptr))
            return;
        DeviceSettings settings;
        settings.backBufferWidth = TargetWidth;
        settings.backBufferHeight = TargetHeight;
        if (framework.CreateDeviceFromSettings(settings) != D3D_OK ||
            !TDxTextureData::SelectFormats(*framework.GetDevice(), 0, 1, D3DFMT_X8R8G8B8))
            return;
        TRenderer& renderer = TRenderer::GetInstance();
        renderer.GetDeviceView().SetScreenSize(TargetWidth, TargetHeight);
        renderer.SetOption("width", "1024");
        renderer.SetOption("height", "512");
        renderer.SetOption("initcache", "");
        manager = std::make_unique<TAssetManager>();
        TSurfaceTexture::RegisterAssetKind();
        TKvMiniVecDraw::GetInstance(); // calibrates outside a drawing block
        ok = true;
    }
    // Takes things down in the reverse of the order they were set up, with the device framework
    // last because the others were built on top of it.
    ~EngineSetup()
    {
        TKvMiniVecDraw::DestroyInstance();
        TFontCache::GetInstance().Clear();
        manager.reset();
        TRenderer::DestroyInstance();
        DeviceFramework::Instance().Shutdown();
    }
};

// Fills the texture with opaque black. The pitch counts pixels, not bytes, since it is added to a
// 32-bit pointer. If the lock fails the texture keeps its contents.
void ClearTexture(TTexture& texture)
{
    std::uint32_t* pixels = nullptr;
    std::int32_t pitch = 0;
    if (!texture.Lock(pixels, pitch, TTexture::LockWriteOnly))
        return;
    for (std::uint32_t y = 0; y < texture.GetHeight(); ++y)
        std::fill_n(pixels + static_cast<std::ptrdiff_t>(y) * pitch, texture.GetWidth(), 0xFF000000u);
    texture.Unlock();
}

// FNV-1a over the texture's pixels.
std::uint32_t Checksum(TTexture& texture)
{
    std::uint32_t* pixels = nullptr;
    std::int32_t pitch = 0;
    std::uint32_t hash = 2166136261u;
    if (!texture.Lock(pixels, pitch, TTexture::LockReadOnly))
        return 0;
    // Only the visible width of each row is hashed, so padding up to the pitch cannot change the
    // result. The bytes are taken by shifting, lowest first, which makes the sum independent of
    // the machine's byte order. The multiplication wraps at 32 bits, as the hash requires.
    for (std::uint32_t y = 0; y < texture.GetHeight(); ++y)
        for (std::uint32_t x = 0; x < texture.GetWidth(); ++x)
            for (int shift = 0; shift < 32; shift += 8)
                hash = (hash ^ (pixels[static_cast<std::ptrdiff_t>(y) * pitch + x] >> shift & 0xFFu)) *
                       16777619u;
    texture.Unlock();
    return hash;
}

void BM_EngineText(benchmark::State& state)
{
    // Declared first so that it is destroyed last: the texture and the text graphic below must be
    // gone before the device is shut down.
    EngineSetup setup;
    const std::shared_ptr<TTexture> target =
        setup.ok ? CreateBlankTexture(TargetWidth, TargetHeight, true, TSurfaceTexture::KindPlain) : nullptr;
    if (target == nullptr)
    {
        state.SkipWithError("no device or texture");
        return;
    }
    const std::string text = Paragraph();
    // The wrap width leaves a margin of 8 pixels on both sides: text starts at x = 8 and may reach
    // 8 + 1008 = 1016 of 1024.
    const auto graphic = TTextGraphic::Create(text.c_str(), TargetWidth - 16, TargetHeight, 0, "", FontSize,
                                              TColor(TColor32(TextColour)));
    const float position[2] = {8.0f, 4.0f};
    ClearTexture(*target);
    graphic->Draw(position, UINT_MAX, 1.0f, 1.0f, target); // fills the span cache
    // Taken after exactly one draw on black. The timed loop draws over the same texture without
    // clearing it, so a later checksum could depend on the number of iterations.
    const std::uint32_t checksum = Checksum(*target);
    std::fprintf(stderr, "engine text pixel checksum %08x\n", checksum);
    // A double holds every 32-bit value exactly, so the counter loses no digits of the checksum.
    state.counters["pixel_checksum"] = static_cast<double>(checksum);
    state.counters["lines"] = graphic->GetLineCount();
    for (auto _ : state)
        graphic->Draw(position, UINT_MAX, 1.0f, 1.0f, target);
    state.counters["chars_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(text.size()),
                           benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EngineText)->Unit(benchmark::kMicrosecond);

// ---- FreeType with a glyph cache ----

struct CachedGlyph
{
    // Set at the first request even if loading fails. A failed character then stays an empty glyph
    // with no advance and is not tried again.
    bool loaded = false;
    // In whole pixels: left runs from the pen to the bitmap's first column, top from the baseline
    // up to its first row.
    int left = 0, top = 0, width = 0, rows = 0;
    long advance = 0; // 26.6
    // One byte per pixel, rows packed without padding, so row r starts at r * width.
    std::vector<std::uint8_t> coverage;
};

class FreeTypeText
{
public:
    // A failure at any step leaves m_ok false. Draw reads the face's metrics unchecked, so callers
    // must ask IsOk first.
    FreeTypeText()
    {
        if (FT_Init_FreeType(&m_library) != 0 || FT_New_Face(m_library, FontPath, 0, &m_face) != 0)
            return;
        // FreeType sizes in 26.6 points at 72 dpi: one point is one pixel.
        m_ok = FT_Set_Char_Size(m_face, 0, static_cast<FT_F26Dot6>(EmPixels() * 64.0 + 0.5), 72, 72) == 0;
    }
    // The face belongs to the library and has to be released before it. Either may be missing
    // after a failed constructor.
    ~FreeTypeText()
    {
        if (m_face != nullptr)
            FT_Done_Face(m_face);
        if (m_library != nullptr)
            FT_Done_FreeType(m_library);
    }
    // A copy would release the same FreeType handles a second time.
    FreeTypeText(const FreeTypeText&) = delete;
    FreeTypeText& operator=(const FreeTypeText&) = delete;

    bool IsOk() const { return m_ok; }

    // Lays the text out in lines of at most `width` pixels, breaking at spaces, and blends each
    // glyph's cached coverage in the colour into the pixels.
    void Draw(const std::string& text, int x, int y, int width, std::uint32_t* pixels, int pitch, int height)
    {
        // Pen positions and metrics are all in 1/64 pixel: x = 8 becomes 512, and the right edge
        // (8 + 1008) becomes 65024.
        const long lineHeight = m_face->size->metrics.height;
        long penY = (static_cast<long>(y) << 6) + m_face->size->metrics.ascender;
        long penX = static_cast<long>(x) << 6;
        const long right = static_cast<long>(x + width) << 6;
        std::size_t i = 0;
        while (i < text.size())
        {
            std::size_t wordEnd = text.find(' ', i);
            // A word takes its trailing space with it, so the space counts when deciding whether
            // the word fits.
            wordEnd = wordEnd == std::string::npos ? text.size() : wordEnd + 1;
            long wordWidth = 0;
            for (std::size_t k = i; k < wordEnd; ++k)
                wordWidth += Glyph(static_cast<unsigned char>(text[k])).advance;
            // The second condition stops a word wider than the line from wrapping at the line's
            // start, which would only leave an empty line. Such a word runs on and Blend clips it.
            if (penX + wordWidth > right && penX > static_cast<long>(x) << 6)
            {
                penX = static_cast<long>(x) << 6;
                penY += lineHeight;
            }
            for (; i < wordEnd; ++i)
            {
                const CachedGlyph& glyph = Glyph(static_cast<unsigned char>(text[i]));
                // Adding 32 rounds the pen to the nearest pixel: 552 (8.625 pixels) becomes 584 >>
                // 6 = 9. The pen itself keeps its fraction, so rounding errors do not add up along
                // a line.
                Blend(glyph, static_cast<int>((penX + 32) >> 6), static_cast<int>(penY >> 6), pixels, pitch,
                      height, width + x);
                penX += glyph.advance;
            }
        }
    }

private:
    // The unsigned index keeps characters above 127 inside the 256 entries. The returned reference
    // stays valid as long as this object lives.
    const CachedGlyph& Glyph(unsigned char c)
    {
        CachedGlyph& glyph = m_cache[c];
        if (glyph.loaded)
            return glyph;
        glyph.loaded = true;
        if (FT_Load_Char(m_face, c, FT_LOAD_RENDER) != 0)
            return glyph;
        const FT_GlyphSlot slot = m_face->glyph;
        glyph.left = slot->bitmap_left;
        glyph.top = slot->bitmap_top;
        glyph.width = static_cast<int>(slot->bitmap.width);
        glyph.rows = static_cast<int>(slot->bitmap.rows);
        glyph.advance = slot->advance.x;
        for (int row = 0; row < glyph.rows; ++row)
        {
            const std::uint8_t* source =
                slot->bitmap.buffer + static_cast<std::ptrdiff_t>(row) * slot->bitmap.pitch;
            // FreeType reuses the glyph slot at the next load, so the coverage must be copied. It
            // goes row by row because the source pitch may differ from the width.
            glyph.coverage.insert(glyph.coverage.end(), source, source + glyph.width);
        }
        return glyph;
    }

    static void Blend(const CachedGlyph& glyph, int penX, int baseline, std::uint32_t* pixels, int pitch,
                      int height, int width)
    {
        for (int row = 0; row < glyph.rows; ++row)
        {
            // Rows count downwards from the glyph's top: with the baseline at 19 and top 12, row 0
            // lands on y = 7.
            const int y = baseline - glyph.top + row;
            if (y < 0 || y >= height)
                continue;
            std::uint32_t* line = pixels + static_cast<std::ptrdiff_t>(y) * pitch;
            const std::uint8_t* coverage =
                glyph.coverage.data() + static_cast<std::ptrdiff_t>(row) * glyph.width;
            for (int column = 0; column < glyph.width; ++column)
            {
                const int x = penX + glyph.left + column;
                const std::uint32_t alpha = coverage[column];
                if (x < 0 || x >= width || alpha == 0)
                    continue;
                // The destination keeps its own alpha; only the colour channels are mixed.
                std::uint32_t blended = line[x] & 0xFF000000u;
                for (const int shift : {16, 8, 0})
                {
                    const std::uint32_t source = TextColour >> shift & 0xFFu;
                    const std::uint32_t destination = line[x] >> shift & 0xFFu;
                    // Coverage 128 over black turns green 0xE0 into 224 * 128 / 255 = 112.
                    // Coverage 255 gives the text colour exactly.
                    blended |= (source * alpha + destination * (255 - alpha)) / 255 << shift;
                }
                line[x] = blended;
            }
        }
    }

    FT_Library m_library = nullptr;
    FT_Face m_face = nullptr;
    bool m_ok = false;
    CachedGlyph m_cache[256];
};

void BM_FreeTypeCachedText(benchmark::State& state)
{
    FreeTypeText freeType;
    if (!freeType.IsOk())
    {
        state.SkipWithError("FreeType cannot open DejaVu Sans");
        return;
    }
    const std::string text = Paragraph();
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(TargetWidth) * TargetHeight, 0xFF000000u);
    freeType.Draw(text, 8, 4, TargetWidth - 16, pixels.data(), TargetWidth, TargetHeight); // fills the cache
    for (auto _ : state)
    {
        // The pixels are not cleared between draws. The work stays the same, since clipping and
        // the test for zero coverage do not look at the destination.
        freeType.Draw(text, 8, 4, TargetWidth - 16, pixels.data(), TargetWidth, TargetHeight);
        benchmark::DoNotOptimize(pixels.data());
    }
    // Each iteration draws the whole text, so the total is iterations times 2,000, which the
    // library divides by the measured time.
    state.counters["chars_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(text.size()),
                           benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FreeTypeCachedText)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace HV50

int main(int argc, char** argv)
{
    return HV50::RunGlBenchmarks(argc, argv);
}
