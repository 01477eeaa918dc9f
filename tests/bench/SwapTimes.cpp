// Loaded into a program started by GameStartBench or startmenu/pairs.py (LD_PRELOAD): after each
// end of a frame, writes the moment it came (CLOCK_MONOTONIC nanoseconds, 8 bytes) to the file
// descriptor named by HV50_SWAP_TIMES_FD. A frame ends at its buffer swap. Headless (SDL's
// offscreen video driver, where the engine shows no window and swaps nothing) it ends at the
// glFinish the engine ends a frame with instead; on a display a glFinish is no frame's end (the
// engine finishes the window's first copy before the window is shown, well before its first swap).
// The engine and LÖVE call both through their shared libraries, so both are timed at the same calls.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <unistd.h>

struct SDL_Window;

namespace
{
void WriteTime()
{
    static const char* const fd = std::getenv("HV50_SWAP_TIMES_FD");
    if (fd == nullptr)
        return;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const std::int64_t nanoseconds = std::int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
    [[maybe_unused]] const ssize_t written = write(std::atoi(fd), &nanoseconds, sizeof nanoseconds);
}

bool IsHeadless()
{
    using Driver = const char* (*)();
    const auto current = reinterpret_cast<Driver>(dlsym(RTLD_DEFAULT, "SDL_GetCurrentVideoDriver"));
    const char* driver = current ? current() : nullptr;
    return driver != nullptr && std::strcmp(driver, "offscreen") == 0;
}
} // namespace

extern "C" void SDL_GL_SwapWindow(SDL_Window* window)
{
    using Swap = void (*)(SDL_Window*);
    static const Swap real = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
    real(window);
    WriteTime();
}

extern "C" void glFinish()
{
    using Finish = void (*)();
    static const Finish real = reinterpret_cast<Finish>(dlsym(RTLD_NEXT, "glFinish"));
    real();
    if (IsHeadless())
        WriteTime();
}
