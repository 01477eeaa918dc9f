// Textured 32 × 32 alpha-blended quads per frame at 1024 × 768 through the renderer on the
// OpenGL device. Reports quads per second and the device draw calls of one frame (counted on the
// recording device, which batches identically).
//
//   SDL_VIDEODRIVER=offscreen ./SpriteBench

#include "compat/D3DRecordingDevice.h"
#include "compat/D3DTexture.h"
#include "compat/DeviceFramework.h"
#include "core/base/TRandom.h"
#include "core/render/QuadBuilder.h"
#include "core/render/T2dEffect.h"
#include "core/render/TRenderer.h"
#include "core/render/TTexture.h"

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace HV50
{
namespace
{

constexpr int ScreenWidth = 1024;
constexpr int ScreenHeight = 768;
constexpr int SpriteSize = 32;

// A sprite picture in device storage: a soft-edged disc, so blending does real work.
class SpriteTexture final : public TTexture
{
public:
    explicit SpriteTexture(D3DDevice& device)
    {
        SetLoadState(Loaded);
        if (device.CreateTexture(SpriteSize, SpriteSize, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                 &m_texture) != D3D_OK)
            return;
        D3DLockedRect locked{};
        if (m_texture->LockRect(0, &locked, nullptr, 0) != D3D_OK)
            return;
        for (int y = 0; y < SpriteSize; ++y)
        {
            auto* row =
                reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch);
            for (int x = 0; x < SpriteSize; ++x)
            {
                const float d = std::hypot(x - 15.5f, y - 15.5f) / 16.0f;
                const auto alpha = static_cast<std::uint32_t>(255.0f * std::fmax(0.0f, 1.0f - d));
                row[x] = alpha << 24 | static_cast<std::uint32_t>(x * 8) << 16 |
                         static_cast<std::uint32_t>(y * 8) << 8 | 0x80;
            }
        }
        m_texture->UnlockRect(0);
    }
    ~SpriteTexture() override
    {
        if (m_texture != nullptr)
            m_texture->Release();
    }
    D3DBaseTexture* GetD3DTexture() const override { return m_texture; }

private:
    D3DTexture* m_texture = nullptr;
};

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

bool StartDevice()
{
    DeviceFramework& framework = DeviceFramework::Instance();
    if (!framework.CreateWindow("sprite benchmark", nullptr))
        return false;
    DeviceSettings settings;
    settings.backBufferWidth = ScreenWidth;
    settings.backBufferHeight = ScreenHeight;
    settings.presentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    if (framework.CreateDeviceFromSettings(settings) != D3D_OK)
        return false;
    TRenderer& renderer = TRenderer::GetInstance();
    renderer.GetDeviceView().SetScreenSize(ScreenWidth, ScreenHeight);
    renderer.SetOption("width", "1024");
    renderer.SetOption("height", "768");
    renderer.SetOption("fps", "0");
    renderer.SetOption("initcache", "");
    return true;
}

// One frame: every sprite is built as a quad and drawn with the default 2D effect.
void DrawFrame(const std::vector<Sprite>& sprites, const std::shared_ptr<TTexture>& texture)
{
    TRenderer& renderer = TRenderer::GetInstance();
    if (!renderer.BeginDraw())
        return;
    DeviceFramework::Instance().GetDevice()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF203040u, 1.0f, 0);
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
    renderer.EndDraw();
    DeviceFramework::Instance().GetDevice()->Present();
}

void Stop()
{
    TRenderer::DestroyInstance();
    DeviceFramework::Instance().Shutdown();
}

// Device draw calls of one frame of `count` sprites.
int64_t CountDrawCalls(int count)
{
    D3DRecordingDevice* recorder = nullptr;
    DeviceFramework::Instance().SetDeviceFactory(
        [&recorder](SDL_Window*, std::uint32_t w, std::uint32_t h)
        {
            auto device = std::make_unique<D3DRecordingDevice>(w, h);
            recorder = device.get();
            return device;
        });
    int64_t calls = -1;
    if (StartDevice())
    {
        const auto texture = std::make_shared<SpriteTexture>(*DeviceFramework::Instance().GetDevice());
        recorder->ClearCalls();
        DrawFrame(Scatter(count), texture);
        calls = static_cast<int64_t>(recorder->CountCalls("DrawPrimitiveUP"));
    }
    Stop();
    DeviceFramework::Instance().SetDeviceFactory(nullptr);
    return calls;
}

void BM_TexturedSprites(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const int64_t drawCalls = CountDrawCalls(count);
    if (!StartDevice())
    {
        state.SkipWithError("no OpenGL device");
        Stop();
        return;
    }
    const auto texture = std::make_shared<SpriteTexture>(*DeviceFramework::Instance().GetDevice());
    const std::vector<Sprite> sprites = Scatter(count);
    DrawFrame(sprites, texture); // uploads the texture and warms the driver
    for (auto _ : state)
        DrawFrame(sprites, texture);
    state.counters["quads_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * count, benchmark::Counter::kIsRate);
    state.counters["draw_calls_per_frame"] = static_cast<double>(drawCalls);
    Stop();
}
BENCHMARK(BM_TexturedSprites)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(20000)
    ->Arg(60000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
} // namespace HV50

int main(int argc, char** argv)
{
    if (SDL_Init(SDL_INIT_VIDEO) != 0 || SDL_GL_LoadLibrary(nullptr) != 0)
    {
        std::fprintf(stderr, "SDL video: %s\n", SDL_GetError());
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    SDL_Quit();
    return 0;
}
