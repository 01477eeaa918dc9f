// SpriteBench's workload (32 × 32 soft discs at alpha 0.8, 1024 × 768) drawn through the sprite
// tree on the OpenGL device: every sprite a child of one root, the same sprites under a tree of
// depth 3, and sprites showing the frames of one animated texture. Reports sprites per second,
// device draw calls per frame (counted on the recording device, which batches identically) and
// the time of one pixel hit test. Every frame ends with glFinish, as SpriteBench's do.
//
//   SDL_VIDEODRIVER=offscreen ./SpriteTreeBench

#include "core/anim/TAnimatedTexture.h"
#include "core/base/TRandom.h"
#include "core/base/TThreadNumber.h"
#include "core/render/TRenderer.h"
#include "core/render/TRenderer2dScope.h"
#include "core/render/TSurfaceTexture.h"
#include "core/render/TextureGetters.h"
#include "core/sprite/TSprite.h"
#include "tests/bench/BenchDevice.h"
#include "tests/core/anim/FrameSprite.h"

#include <GL/gl.h>
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace HV50
{
namespace
{

constexpr int ScreenWidth = BenchScreenWidth;
constexpr int ScreenHeight = BenchScreenHeight;
constexpr int SpriteSize = 32;
constexpr int SheetFrames = 4;

enum class Shape
{
    Flat,
    Tree,
    Animated,
};

// The soft disc of SpriteBench, tinted by the frame number, in `frames` cells side by side.
std::shared_ptr<TTexture> MakeDiscs(int frames)
{
    const auto texture =
        CreateBlankTexture(SpriteSize * frames, SpriteSize, true, TSurfaceTexture::KindPlain);
    std::uint32_t* pixels = nullptr;
    std::int32_t pitch = 0;
    if (texture == nullptr || !texture->Lock(pixels, pitch, TTexture::LockWriteOnly))
        return nullptr;
    for (int y = 0; y < SpriteSize; ++y)
        for (int x = 0; x < SpriteSize * frames; ++x)
        {
            const int cx = x % SpriteSize;
            const float d = std::hypot(cx - 15.5f, y - 15.5f) / 16.0f;
            const auto alpha = static_cast<std::uint32_t>(255.0f * std::fmax(0.0f, 1.0f - d));
            pixels[y * pitch + x] = alpha << 24 | static_cast<std::uint32_t>(cx * 8) << 16 |
                                    static_cast<std::uint32_t>(y * 8) << 8 |
                                    static_cast<std::uint32_t>(0x80 + 30 * (x / SpriteSize));
        }
    texture->Unlock();
    return texture;
}

// Sprites at SpriteBench's positions. The tree nests 8 groups of 8 subgroups, each group moved so
// that every sprite lands where the flat tree puts it.
std::shared_ptr<TSprite> BuildTree(int count, Shape shape, const std::shared_ptr<TTexture>& disc,
                                   const std::shared_ptr<TAnimatedTexture>& animation)
{
    TRandom random;
    random.Seed(1234);
    auto root = TSprite::Create(0, nullptr);
    std::vector<std::shared_ptr<TSprite>> parents{root};
    std::vector<TVec2> offsets{{0.0f, 0.0f}};
    if (shape == Shape::Tree)
    {
        parents.clear();
        offsets.clear();
        for (int g = 0; g < 8; ++g)
        {
            auto group = TSprite::Create(0, nullptr);
            DrawSpecInit(group->GetSpec(), TVec2(g * 10.0f, 0.0f), 1.0f, 1.0f, 0);
            root->AddChild(group, true);
            for (int s = 0; s < 8; ++s)
            {
                auto sub = TSprite::Create(0, nullptr);
                DrawSpecInit(sub->GetSpec(), TVec2(0.0f, s * 10.0f), 1.0f, 1.0f, 0);
                group->AddChild(sub, true);
                parents.push_back(sub);
                offsets.emplace_back(g * 10.0f, s * 10.0f);
            }
        }
    }
    for (int i = 0; i < count; ++i)
    {
        const float x = static_cast<float>(RandomRange(random, 0, ScreenWidth - SpriteSize));
        const float y = static_cast<float>(RandomRange(random, 0, ScreenHeight - SpriteSize));
        const std::size_t p = static_cast<std::size_t>(i) % parents.size();
        std::shared_ptr<TSprite> sprite = shape == Shape::Animated
                                              ? std::make_shared<FrameSprite>(animation, i % SheetFrames)
                                              : TSprite::Create(0, disc);
        // Top-left corner at (x, y), as SpriteBench draws: a plain picture is centred on its
        // position, a frame hangs from its registration point (its top-left corner).
        const float half = shape == Shape::Animated ? 0.0f : SpriteSize / 2.0f;
        DrawSpecInit(sprite->GetSpec(), TVec2(x - offsets[p].x + half, y - offsets[p].y + half), 0.8f, 1.0f,
                     0);
        parents[p]->AddChild(sprite, true);
    }
    return root;
}

struct TBench
{
    BenchAssets assets;
    std::shared_ptr<TTexture> disc;
    std::shared_ptr<TAnimatedTexture> animation;
};

bool Start(TBench& bench)
{
    if (!bench.assets.Start("sprite tree benchmark", "/tmp/hv50-spritetree-XXXXXX"))
        return false;
    bench.disc = MakeDiscs(1);
    const auto sheet = MakeDiscs(SheetFrames);
    bench.animation =
        sheet != nullptr ? bench.assets.LoadAnimation(*sheet, "discs", SheetFrames, SpriteSize) : nullptr;
    return bench.disc != nullptr && bench.animation != nullptr;
}

void Stop(TBench& bench)
{
    bench.animation.reset();
    bench.disc.reset();
    bench.assets.Stop();
}

void DrawFrame(TSprite& root)
{
    DrawBenchFrame(
        [&root]
        {
            TRenderer2dScope scope;
            TDrawSpec spec;
            DrawSpecInit(spec, TVec2(0.0f, 0.0f), 1.0f, 1.0f, 0);
            root.Draw(spec, -1);
        });
}

// Device draw calls of one frame.
std::int64_t CountDrawCalls(int count, Shape shape)
{
    return CountOnRecordingDevice(
        [count, shape](D3DRecordingDevice*& recorder)
        {
            std::int64_t calls = -1;
            TBench bench;
            if (Start(bench))
            {
                const auto root = BuildTree(count, shape, bench.disc, bench.animation);
                DrawFrame(*root); // uploads
                recorder->ClearCalls();
                DrawFrame(*root);
                calls = CountRecordedDrawCalls(*recorder);
            }
            Stop(bench);
            return calls;
        });
}

void BM_SpriteTree(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const auto shape = static_cast<Shape>(state.range(1));
    const std::int64_t drawCalls = CountDrawCalls(count, shape);
    TBench bench;
    if (!Start(bench))
    {
        state.SkipWithError("no OpenGL device");
        Stop(bench);
        return;
    }
    {
        const auto root = BuildTree(count, shape, bench.disc, bench.animation);
        DrawFrame(*root); // uploads the textures and warms the driver
        for (auto _ : state)
        {
            DrawFrame(*root);
            glFinish(); // the rasteriser's work counts in the frame that caused it, as in SpriteBench
        }
        state.counters["sprites_per_second"] =
            benchmark::Counter(static_cast<double>(state.iterations()) * count, benchmark::Counter::kIsRate);
        state.counters["draw_calls_per_frame"] = static_cast<double>(drawCalls);
    }
    Stop(bench);
}
BENCHMARK(BM_SpriteTree)
    ->ArgNames({"sprites", "shape"}) // shape 0 flat, 1 tree of depth 3, 2 animated frames
    ->ArgsProduct({{1000, 5000, 20000, 60000}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// One pixel hit test of a disc: rendering one sprite into the small target and reading it back.
void BM_PixelHitTest(benchmark::State& state)
{
    TBench bench;
    if (!Start(bench))
    {
        state.SkipWithError("no OpenGL device");
        Stop(bench);
        return;
    }
    {
        const auto sprite = TSprite::Create(0, bench.disc);
        DrawSpecInit(sprite->GetSpec(), TVec2(100.0f, 100.0f), 1.0f, 1.0f, 0);
        TDrawSpec parent;
        DrawSpecInit(parent, TVec2(0.0f, 0.0f), 1.0f, 1.0f, 0);
        bool hit = false;
        for (auto _ : state)
            hit = sprite->HitTest(TPoint(100, 100), parent, 128, -1); // reading back waits for the GPU
        if (!hit)
            state.SkipWithError("the centre of the disc did not hit");
    }
    Stop(bench);
}
BENCHMARK(BM_PixelHitTest)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
} // namespace HV50

int main(int argc, char** argv)
{
    HV50::InitThreadNumber();
    return HV50::RunGlBenchmarks(argc, argv);
}
