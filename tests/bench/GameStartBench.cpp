// The game's start-up: the program vellumar spawned headless, from its start until the main menu
// has been drawn, with a fresh player folder each run. The setting quitframes ends it at the
// update that follows the first drawn frame. Goal: under 0.5 s.
//
//   SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ./GameStartBench

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>

extern char** environ;

namespace
{

int RunToFirstFrame(const std::filesystem::path& data)
{
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    std::string program = HV50_VELLUMAR;
    std::string options = "options=quitframes=2&quitcode=0";
    char* arguments[] = {program.data(), options.data(), nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, program.c_str(), nullptr, nullptr, arguments, environ) != 0)
        return -1;
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void GameStartToFirstFrame(benchmark::State& state)
{
    const std::filesystem::path data = std::filesystem::temp_directory_path() / "hv50-start-bench";
    for (auto _ : state)
    {
        state.PauseTiming();
        std::filesystem::remove_all(data);
        std::filesystem::create_directories(data);
        state.ResumeTiming();
        if (RunToFirstFrame(data) != 0)
        {
            state.SkipWithError("vellumar did not end cleanly after its first frame");
            break;
        }
    }
    std::filesystem::remove_all(data);
}
BENCHMARK(GameStartToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

} // namespace

BENCHMARK_MAIN();
