// What the game costs while nobody plays: frames per second and CPU seconds per wall second
// (every thread of the process), and whether the frames were paced, of the idle main menu and of
// an idle level (the harbour under its opening conversation), in a 1024 x 768 window, with the
// demo's settings (one frame per refresh in a window). Goal: at most one frame per display
// refresh, and no more CPU than LÖVE's idle loop with vsync showing a comparable screen
// (tests/bench/peer/idle), run on the same display.
//
//   Xvfb :77 -screen 0 1280x1024x24 &
//   cd tests/bench && DISPLAY=:77 SDL_AUDIODRIVER=dummy ./IdleBench
//   DISPLAY=:77 love <source>/tests/bench/peer/idle

#include "compat/DeviceFramework.h"
#include "core/ui/TModalWindow.h"
#include "core/ui/TWindowManager.h"
#include "game/app/GameCallbacks.h"
#include "platform/EngineMain.h"
#include "platform/TPlatform.h"
#include "tests/bench/GameInProcess.h"

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>

namespace HV50
{
namespace
{

constexpr int kSettleFrames = 120;  // the menu fades in; the level loads and fades in
constexpr int kMeasuredFrames = 300;

double WallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double CpuSeconds()
{
    timespec time{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time);
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) * 1e-9;
}

struct Span
{
    double wall = 0;
    double cpu = 0;
};

struct Run
{
    int frame = 0;
    Span start;
    Span menu;
    Span level;
    bool menuPaced = false;
    bool levelPaced = false;
    bool levelStarted = false;
};
Run* g_run = nullptr;

Span Since(const Span& start)
{
    return {WallSeconds() - start.wall, CpuSeconds() - start.cpu};
}

bool IsPacing()
{
    return DeviceFramework::Instance().GetFramePacer().IsPacing();
}

TWindowManager& Windows()
{
    return *TPlatform::GetInstance()->GetWindowManager();
}

// In a window, beside the peer's window of the same size (the game starts full screen).
void Update(float elapsedSeconds)
{
    if (g_run->frame == 0 && TPlatform::GetInstance()->IsFullScreen())
        TPlatform::GetInstance()->SetFullScreen(false);
    GameUpdate(elapsedSeconds);
}

// The menu settles and is measured; then the harbour opens, settles and is measured.
void Draw()
{
    Run& run = *g_run;
    const int frame = run.frame++;
    GameDraw();
    constexpr int menuEnd = kSettleFrames + kMeasuredFrames;
    constexpr int levelStart = menuEnd + kSettleFrames * 3;
    if (frame == kSettleFrames || frame == levelStart)
        run.start = {WallSeconds(), CpuSeconds()};
    if (frame == menuEnd)
    {
        run.menu = Since(run.start);
        run.menuPaced = IsPacing();
        Windows().DoLuaString(Windows().GetTopModal(), "CreateNewUser('Idle')");
        run.levelStarted =
            Windows().DoLuaString(Windows().GetTopModal(), "StartGame('scripts/levels/harbour.lua')");
    }
    if (frame == levelStart + kMeasuredFrames)
    {
        run.level = Since(run.start);
        run.levelPaced = IsPacing();
        TPlatform::Exit(0);
    }
}

void Report(benchmark::State& state, const char* name, const Span& span, bool paced)
{
    state.counters[std::string(name) + "_fps"] = kMeasuredFrames / span.wall;
    state.counters[std::string(name) + "_cpu_per_wall"] = span.cpu / span.wall;
    state.counters[std::string(name) + "_paced"] = paced ? 1 : 0;
}

void BM_IdleMenuAndLevel(benchmark::State& state)
{
    const std::filesystem::path data = PrepareGameInProcess("hv50-idle-bench");
    for (auto _ : state)
    {
        Run run;
        g_run = &run;
        std::string commandLine = "vellumar";
        const int code =
            EngineMain(commandLine.data(), &GameInit, &GameMessage, &Draw, &Update, &GameShutdown, true);
        g_run = nullptr;
        if (code != 0 || run.level.wall <= 0 || !run.levelStarted)
        {
            state.SkipWithError("the game did not run the menu and the level to their end");
            break;
        }
        Report(state, "menu", run.menu, run.menuPaced);
        Report(state, "level", run.level, run.levelPaced);
        state.counters["refresh_hz"] = 1.0 / DeviceFramework::Instance().GetFramePacer().GetInterval();
    }
    std::filesystem::remove_all(data);
}
BENCHMARK(BM_IdleMenuAndLevel)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

} // namespace
} // namespace HV50

BENCHMARK_MAIN();
