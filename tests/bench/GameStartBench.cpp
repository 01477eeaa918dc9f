// Start-up: each program spawned and timed from its start to the end of its first frame (its
// first buffer swap, or headless the engine's glFinish in its place, reported from inside it by
// the SwapTimes library), and to its end at the update that follows that frame (the setting
// quitframes=2; the LÖVE peers quit the same way):
//   - StartFloor: an SDL window, an OpenGL context and one quad, the floor;
//   - enginehello, the smallest program on the engine;
//   - vellumar to its main menu, with a fresh player folder each run;
//   - LÖVE 11.4 (when `love` is on the path): an empty game, and a scene comparable to the menu
//     (the menu's backdrop picture, 60 sprites of a button picture and five lines of text).
// Every program but the floor runs on both audio set-ups: the machine's default (SDL_AUDIODRIVER
// unset: SDL and OpenAL try their drivers in turn) and a driver that plays nothing (SDL's dummy,
// OpenAL Soft's null). The time shown is the first
// frame's; "to_exit_ms" is the whole run. Headless:
//   SDL_VIDEODRIVER=offscreen ./GameStartBench
// In an X window (with or without a window manager): DISPLAY=:N ./GameStartBench

#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{

enum class Audio
{
    Default,
    Dummy
};

struct StartTimes
{
    bool ended = false;           // exited with code 0
    double firstFrameSeconds = 0; // 0 when the program swapped no buffer
    double exitSeconds = 0;
};

double MonotonicSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// LÖVE plays through OpenAL Soft, which has its own switch for a driver that plays nothing.
void UseAudio(Audio audio)
{
    if (audio == Audio::Dummy)
    {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("ALSOFT_DRIVERS", "null", 1);
    }
    else
    {
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("ALSOFT_DRIVERS");
    }
}

// The pipe's end in the program: a number well above those it opens itself.
constexpr int kSwapTimesFd = 517;

// Runs the program to its end, its swaps timed through a pipe.
StartTimes Run(std::vector<std::string> arguments)
{
    StartTimes times;
    int swaps[2];
    if (pipe(swaps) != 0)
        return times;
    setenv("LD_PRELOAD", HV50_SWAP_TIMES, 1);
    setenv("HV50_SWAP_TIMES_FD", std::to_string(kSwapTimesFd).c_str(), 1);
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    // The programs' own output (LÖVE's audio complaints on a headless machine) is not wanted.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, swaps[1], kSwapTimesFd);
    posix_spawn_file_actions_addclose(&actions, swaps[0]);
    posix_spawn_file_actions_addclose(&actions, swaps[1]);
    pid_t child = 0;
    const double start = MonotonicSeconds();
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    unsetenv("LD_PRELOAD");
    unsetenv("HV50_SWAP_TIMES_FD");
    close(swaps[1]);
    if (spawned == 0)
    {
        int status = 0;
        waitpid(child, &status, 0);
        times.exitSeconds = MonotonicSeconds() - start;
        times.ended = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        // LÖVE's process writes runs of zero bytes into the pipe too; the first moment is the first
        // value that is not zero.
        std::int64_t moment = 0;
        while (read(swaps[0], &moment, sizeof moment) == sizeof moment && moment == 0)
        {
        }
        if (moment > 0)
            times.firstFrameSeconds = static_cast<double>(moment) * 1e-9 - start;
    }
    close(swaps[0]);
    return times;
}

void TimeStarts(benchmark::State& state, Audio audio, const std::vector<std::string>& arguments)
{
    const std::filesystem::path data = std::filesystem::temp_directory_path() / "hv50-start-bench";
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    UseAudio(audio);
    double exitSeconds = 0;
    for (auto _ : state)
    {
        std::filesystem::remove_all(data);
        std::filesystem::create_directories(data);
        const StartTimes times = Run(arguments);
        if (!times.ended || times.firstFrameSeconds <= 0)
        {
            state.SkipWithError((arguments[0] + (times.ended ? " reported no frame" : " did not end cleanly")).c_str());
            break;
        }
        state.SetIterationTime(times.firstFrameSeconds);
        exitSeconds += times.exitSeconds;
    }
    state.counters["to_exit_ms"] = benchmark::Counter(exitSeconds * 1000, benchmark::Counter::kAvgIterations);
    std::filesystem::remove_all(data);
}

bool LoveFound()
{
    return Run({"love", "--version"}).ended;
}

void Floor(benchmark::State& state)
{
    TimeStarts(state, Audio::Default, {HV50_START_FLOOR});
}

void EngineHello(benchmark::State& state, Audio audio)
{
    TimeStarts(state, audio, {HV50_ENGINEHELLO, "options=quitframes=2&quitcode=0"});
}

void GameToMainMenu(benchmark::State& state, Audio audio)
{
    TimeStarts(state, audio, {HV50_VELLUMAR, "options=quitframes=2&quitcode=0"});
}

void LoveEmptyGame(benchmark::State& state, Audio audio)
{
    if (!LoveFound())
        return state.SkipWithError("love is not installed");
    TimeStarts(state, audio, {"love", HV50_PEER_FOLDER "/startempty"});
}

void LoveMenuScene(benchmark::State& state, Audio audio)
{
    if (!LoveFound())
        return state.SkipWithError("love is not installed");
    TimeStarts(state, audio,
               {"love", HV50_PEER_FOLDER "/startmenu", HV50_DEMO_ASSETS "/pictures/menu_backdrop.png",
                HV50_DEMO_ASSETS "/pictures/button_up.png"});
}

// Alternating rounds: each program once per round and audio set-up, the game beside its LÖVE
// peer, so that a change of load hits all alike.
void Register()
{
    using Case = void (*)(benchmark::State&, Audio);
    const std::pair<const char*, Case> cases[] = {{"EngineHello", &EngineHello},
                                                  {"GameToMainMenu", &GameToMainMenu},
                                                  {"LoveMenuScene", &LoveMenuScene},
                                                  {"LoveEmptyGame", &LoveEmptyGame}};
    for (int round = 0; round < 5; ++round)
    {
        benchmark::RegisterBenchmark("Floor", &Floor)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(4);
        for (const Audio audio : {Audio::Default, Audio::Dummy})
            for (const auto& [name, function] : cases)
                benchmark::RegisterBenchmark(
                    (std::string(name) + (audio == Audio::Default ? "/audio:default" : "/audio:dummy")).c_str(),
                    [function = function, audio](benchmark::State& state) { function(state, audio); })
                    ->Unit(benchmark::kMillisecond)
                    ->UseManualTime()
                    ->Iterations(4);
    }
}

} // namespace

int main(int argc, char** argv)
{
    Register();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
