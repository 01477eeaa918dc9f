// Start-up: each program spawned, from its start until it ends at the update that follows its
// first drawn frame (the setting quitframes=2; the LÖVE peers quit the same way):
//   - StartFloor: an SDL window, an OpenGL context and one quad, the floor;
//   - enginehello, the smallest program on the engine;
//   - vellumar to its main menu, with a fresh player folder each run;
//   - LÖVE 11.4 (when `love` is on the path): an empty game, and a scene comparable to the menu
//     (the menu's backdrop picture, 60 sprites of a button picture and five lines of text).
// Run headless, as the figures are taken:
//   SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ./GameStartBench

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace
{

// The program's exit code, or -1 when it could not be started or did not exit.
int Run(std::vector<std::string> arguments)
{
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    // The programs' own output (LÖVE's audio complaints on a headless machine) is not wanted.
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, argv[0], &quiet, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0)
        return -1;
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void TimeStarts(benchmark::State& state, const std::vector<std::string>& arguments)
{
    const std::filesystem::path data = std::filesystem::temp_directory_path() / "hv50-start-bench";
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    for (auto _ : state)
    {
        state.PauseTiming();
        std::filesystem::remove_all(data);
        std::filesystem::create_directories(data);
        state.ResumeTiming();
        if (Run(arguments) != 0)
        {
            state.SkipWithError((arguments[0] + " did not end cleanly after its first frame").c_str());
            break;
        }
    }
    std::filesystem::remove_all(data);
}

bool LoveFound()
{
    return Run({"love", "--version"}) == 0;
}

void Floor(benchmark::State& state)
{
    TimeStarts(state, {HV50_START_FLOOR});
}

void EngineHello(benchmark::State& state)
{
    TimeStarts(state, {HV50_ENGINEHELLO, "options=quitframes=2&quitcode=0"});
}

void GameToMainMenu(benchmark::State& state)
{
    TimeStarts(state, {HV50_VELLUMAR, "options=quitframes=2&quitcode=0"});
}

void LoveEmptyGame(benchmark::State& state)
{
    if (!LoveFound())
        return state.SkipWithError("love is not installed");
    TimeStarts(state, {"love", HV50_PEER_FOLDER "/startempty"});
}

void LoveMenuScene(benchmark::State& state)
{
    if (!LoveFound())
        return state.SkipWithError("love is not installed");
    TimeStarts(state, {"love", HV50_PEER_FOLDER "/startmenu", HV50_DEMO_ASSETS "/pictures/menu_backdrop.png",
                       HV50_DEMO_ASSETS "/pictures/button_up.png"});
}

// Alternating rounds: each program once per round, so that a change of load hits all alike.
void Register()
{
    for (int round = 0; round < 5; ++round)
        for (const auto& [name, function] : {std::pair{"Floor", &Floor}, std::pair{"EngineHello", &EngineHello},
                                             std::pair{"GameToMainMenu", &GameToMainMenu},
                                             std::pair{"LoveEmptyGame", &LoveEmptyGame},
                                             std::pair{"LoveMenuScene", &LoveMenuScene}})
            benchmark::RegisterBenchmark(name, function)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);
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
