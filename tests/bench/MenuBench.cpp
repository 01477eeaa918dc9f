// Frames per second of the demo's main menu, the game running in this process as its main runs
// it, headless, on the demo's assets linked beside the benchmark, beside the fill-rate limit measured in the same run on the same device: as many
// full-screen layers as the menu has layers, drawn alone, nothing else on the frame. Goal: the
// menu within 20% of that limit (ratio at least 0.8).
//
//   cd tests/bench && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ./MenuBench

#include "core/render/TRenderer.h"
#include "core/render/TTexture.h"
#include "core/render/TextureGetters.h"
#include "game/app/GameCallbacks.h"
#include "platform/EngineMain.h"
#include "platform/TPlatform.h"
#include "tests/bench/GameInProcess.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>

namespace HV50
{
namespace
{

// The menu's animated layers and its particle layer.
constexpr int kMenuLayers = 5;
constexpr int kWarmUpFrames = 30;
constexpr int kMeasuredFrames = 200;

using Clock = std::chrono::steady_clock;

struct Run
{
    int frame = 0;
    Clock::time_point menuStart;
    double menuSeconds = 0;
    Clock::time_point layersStart;
    double layersSeconds = 0;
    std::shared_ptr<TTexture> layer;
};
Run* g_run = nullptr;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void DrawLayersAlone()
{
    TRenderer& renderer = TRenderer::GetInstance();
    if (!renderer.BeginDraw())
        return;
    if (renderer.Begin2d())
    {
        for (int i = 0; i < kMenuLayers; ++i)
            g_run->layer->DrawAt(512.0f, 384.0f, 1.0f, 1.0f, 0.0f, 0);
        renderer.End2d();
    }
    renderer.EndDraw();
}

// Menu frames first, then the layers alone, each after a warm-up.
void Draw()
{
    Run& run = *g_run;
    const int frame = run.frame++;
    if (frame < kWarmUpFrames + kMeasuredFrames)
    {
        if (frame == kWarmUpFrames)
            run.menuStart = Clock::now();
        GameDraw();
        return;
    }
    if (frame == kWarmUpFrames + kMeasuredFrames)
    {
        run.menuSeconds = SecondsSince(run.menuStart);
        run.layer = GetTexture("pictures/menu_backdrop.png");
    }
    const int layerFrame = frame - kWarmUpFrames - kMeasuredFrames;
    if (layerFrame == kWarmUpFrames)
        run.layersStart = Clock::now();
    if (layerFrame == kWarmUpFrames + kMeasuredFrames)
    {
        run.layersSeconds = SecondsSince(run.layersStart);
        TPlatform::Exit(0);
        return;
    }
    if (run.layer)
        DrawLayersAlone();
}

void BM_MainMenuBesideFillRateLimit(benchmark::State& state)
{
    const std::filesystem::path data = PrepareGameInProcess("hv50-menu-bench");
    for (auto _ : state)
    {
        Run run;
        g_run = &run;
        std::string commandLine = "vellumar";
        const int code =
            EngineMain(commandLine.data(), &GameInit, &GameMessage, &Draw, &GameUpdate, &GameShutdown, true);
        g_run = nullptr;
        if (code != 0 || run.layersSeconds <= 0 || !run.layer)
        {
            state.SkipWithError("the game did not run the menu and the layers to their end");
            break;
        }
        const double menuFps = kMeasuredFrames / run.menuSeconds;
        const double limitFps = kMeasuredFrames / run.layersSeconds;
        state.counters["menu_fps"] = menuFps;
        state.counters["limit_fps"] = limitFps;
        state.counters["ratio"] = menuFps / limitFps;
    }
    std::filesystem::remove_all(data);
}
BENCHMARK(BM_MainMenuBesideFillRateLimit)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

} // namespace
} // namespace HV50

BENCHMARK_MAIN();
