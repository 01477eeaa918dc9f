// Textured 32 × 32 alpha-blended quads per frame at 1024 × 768 through the renderer on the
// OpenGL device. Reports quads per second and the device draw calls of one frame (counted on the
// recording device, which batches identically). The peer in the same run is a bare SDL + OpenGL
// sprite batch: the same quads from one vertex array, filtered linearly, as a Lua framework's
// sprite batch draws them. Every frame ends with glFinish, so that the software rasteriser's
// work is counted in the frame that caused it.
//
//   SDL_VIDEODRIVER=offscreen ./SpriteBench

#include "compat/D3DRecordingDevice.h"
#include "compat/DeviceFramework.h"
#include "core/base/TRandom.h"
#include "core/render/QuadBuilder.h"
#include "core/render/T2dEffect.h"
#include "core/render/TRenderer.h"
#include "core/render/TTexture.h"
#include "tests/bench/BareGlSprites.h"
#include "tests/bench/BareGlWindow.h"
#include "tests/bench/BenchDevice.h"
#include "tests/bench/BenchTexture.h"

#include <GL/gl.h>
#include <SDL2/SDL.h>
#include <array>
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <vector>

namespace HV50
{
namespace
{

constexpr int ScreenWidth = BenchScreenWidth;
constexpr int ScreenHeight = BenchScreenHeight;
constexpr int SpriteSize = 32;

// A soft-edged disc, so blending does real work: 0xAARRGGBB.
std::uint32_t SpriteTexel(int x, int y)
{
    const float d = std::hypot(static_cast<float>(x) - 15.5f, static_cast<float>(y) - 15.5f) / 16.0f;
    const auto alpha = static_cast<std::uint32_t>(255.0f * std::fmax(0.0f, 1.0f - d));
    return alpha << 24 | static_cast<std::uint32_t>(x * 8) << 16 | static_cast<std::uint32_t>(y * 8) << 8 |
           0x80;
}

// The sprite picture in device storage.
std::shared_ptr<TTexture> MakeSpriteTexture()
{
    return std::make_shared<BenchTexture>(*DeviceFramework::Instance().GetDevice(), SpriteSize, SpriteSize,
                                          SpriteTexel);
}

struct Sprite
{
    float x, y;
};

std::vector<Sprite> Scatter(int count)
{
    TRandom random;
    random.Seed(1234);
    std::vector<Sprite> sprites(static_cast<size_t>(count));
    for (Sprite& s : sprites)
        s = {static_cast<float>(RandomRange(random, 0, ScreenWidth - SpriteSize)),
             static_cast<float>(RandomRange(random, 0, ScreenHeight - SpriteSize))};
    return sprites;
}

// One frame: every sprite is built as a quad and drawn with the default 2D effect.
void DrawFrame(const std::vector<Sprite>& sprites, const std::shared_ptr<TTexture>& texture)
{
    DrawBenchFrame(
        [&]
        {
            TRenderer& renderer = TRenderer::GetInstance();
            renderer.Begin2d();
            const TVec2 uv[2] = {{0, 0}, {1, 1}};
            TVertexColorUv quad[4];
            for (const Sprite& s : sprites)
            {
                const TVec2 corners[4] = {{s.x, s.y},
                                          {s.x + SpriteSize, s.y},
                                          {s.x + SpriteSize, s.y + SpriteSize},
                                          {s.x, s.y + SpriteSize}};
                BuildSpriteQuad(quad, corners, uv, 0.8f, 1.0f, 1.0f, 1.0f);
                renderer.GetDefault2dEffect()->SetTexture(texture);
                renderer.DrawVertices(D3DPT_TRIANGLEFAN, TVertexArray::CreateColorUv2d(quad, 4));
            }
            renderer.End2d();
        });
}

// Device draw calls of one frame of `count` sprites.
int64_t CountDrawCalls(int count)
{
    return CountOnRecordingDevice(
        [count](D3DRecordingDevice*& recorder)
        {
            int64_t calls = -1;
            if (StartBenchDevice("sprite benchmark"))
            {
                const auto texture = MakeSpriteTexture();
                recorder->ClearCalls();
                DrawFrame(Scatter(count), texture);
                calls = static_cast<int64_t>(recorder->CountCalls("DrawPrimitiveUP"));
            }
            StopBenchDevice();
            return calls;
        });
}

// The sprite counts both sides are measured at.
void SpriteCounts(benchmark::internal::Benchmark* registration)
{
    registration->Arg(1000)->Arg(5000)->Arg(20000)->Arg(60000)->Unit(benchmark::kMillisecond)->UseRealTime();
}

void BM_TexturedSprites(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const int64_t drawCalls = CountDrawCalls(count);
    if (!StartBenchDevice("sprite benchmark"))
    {
        state.SkipWithError("no OpenGL device");
        StopBenchDevice();
        return;
    }
    const auto texture = MakeSpriteTexture();
    const std::vector<Sprite> sprites = Scatter(count);
    DrawFrame(sprites, texture); // uploads the texture and warms the driver
    for (auto _ : state)
    {
        DrawFrame(sprites, texture);
        glFinish();
    }
    state.counters["quads_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * count, benchmark::Counter::kIsRate);
    state.counters["draw_calls_per_frame"] = static_cast<double>(drawCalls);
    StopBenchDevice();
}
BENCHMARK(BM_TexturedSprites)->Apply(SpriteCounts);

// The peer: a window and context of its own, the sprites as one array of textured, coloured
// quads under an orthographic projection, blended, filtered linearly.
void BM_BareGlSpriteBatch(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    BareGlWindow window("sprite batch", ScreenWidth, ScreenHeight);
    if (!window.IsOpen())
    {
        state.SkipWithError(SDL_GetError());
        return;
    }
    const GLuint texture = UploadBareGlTexture(SpriteSize, SpriteSize, SpriteTexel);
    std::vector<BareGlVertex> vertices;
    for (const Sprite& s : Scatter(count))
        AddBareGlQuad(vertices, s.x, s.y, s.x + SpriteSize, s.y + SpriteSize, 204);
    SetUpBareGlSprites(ScreenWidth, ScreenHeight, vertices);
    const auto frame = [&]
    {
        glClear(GL_COLOR_BUFFER_BIT);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
        window.Swap();
        glFinish();
    };
    frame();
    for (auto _ : state)
        frame();
    state.counters["quads_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * count, benchmark::Counter::kIsRate);
    glDeleteTextures(1, &texture);
}
BENCHMARK(BM_BareGlSpriteBatch)->Apply(SpriteCounts);

} // namespace
} // namespace HV50

int main(int argc, char** argv)
{
    return HV50::RunGlBenchmarks(
        argc, argv, "LÖVE 11.4's SpriteBatch on this kind of machine (measured apart): 0.39-0.48 M quads/s");
}
