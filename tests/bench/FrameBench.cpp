// The fixed cost of a frame at 1024 × 768: an empty frame through the renderer and the OpenGL
// device (begin, clear, an empty 2D block, end, Present), Present's steps one by one on a
// framebuffer of the same size, and the peer in the same run: a bare SDL + OpenGL program's
// frame (clear the window, swap). Every frame and step ends with glFinish, so that the software
// rasteriser's share of it is counted where it was caused.
//
// The windowed cases run the empty frame and the bare frame in a shown window on a display and
// count the process's CPU time (the rasteriser's threads included); they are skipped under the
// offscreen driver.
//
//   SDL_VIDEODRIVER=offscreen ./FrameBench
//   Xvfb :60 -screen 0 1280x1024x24 & DISPLAY=:60 openbox & DISPLAY=:60 ./FrameBench

#define GL_GLEXT_PROTOTYPES
#include "compat/D3DDevice.h"
#include "compat/GLDevice.h"
#include "tests/bench/BareGlWindow.h"
#include "tests/bench/BenchDevice.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <cstring>

namespace HV50
{
namespace
{

constexpr int ScreenWidth = BenchScreenWidth;
constexpr int ScreenHeight = BenchScreenHeight;

bool ShowsWindows()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

void RunEngineEmptyFrames(benchmark::State& state)
{
    if (!StartBenchDevice("frame benchmark"))
    {
        state.SkipWithError("no OpenGL device");
        StopBenchDevice();
        return;
    }
    TRenderer& renderer = TRenderer::GetInstance();
    D3DDevice& device = *DeviceFramework::Instance().GetDevice();
    for (auto _ : state)
    {
        if (renderer.BeginDraw())
        {
            device.Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF203040u, 1.0f, 0);
            if (renderer.Begin2d())
                renderer.End2d();
            renderer.EndDraw();
        }
        device.Present();
        glFinish();
    }
    if (auto* glDevice = dynamic_cast<GLDevice*>(&device))
        state.counters["drawn_into_window"] = glDevice->DrawsIntoWindow() ? 1 : 0;
    StopBenchDevice();
}

void BM_EngineEmptyFrame(benchmark::State& state)
{
    RunEngineEmptyFrames(state);
}
BENCHMARK(BM_EngineEmptyFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EngineWindowedFrame(benchmark::State& state)
{
    if (!ShowsWindows())
    {
        state.SkipWithError("needs a display (not the offscreen driver)");
        return;
    }
    RunEngineEmptyFrames(state);
}
BENCHMARK(BM_EngineWindowedFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

// Present's steps on a back buffer like the device's: 0 clear the window, 1 copy turned upright
// with linear filtering, 2 the same with point sampling, 3 swap, 4 copy as it stands with point
// sampling, 5 the same with linear filtering. The window is as large as the back buffer.
void BM_PresentStep(benchmark::State& state)
{
    if (!StartBenchDevice("frame benchmark"))
    {
        state.SkipWithError("no OpenGL device");
        StopBenchDevice();
        return;
    }
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    GLuint colour = 0, framebuffer = 0;
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, ScreenWidth, ScreenHeight);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    glClearColor(0.2f, 0.3f, 0.4f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, ScreenWidth, ScreenHeight);
    glFinish();
    const auto step = state.range(0);
    for (auto _ : state)
    {
        if (step == 0)
            glClear(GL_COLOR_BUFFER_BIT);
        else if (step == 3)
            SDL_GL_SwapWindow(window);
        else
            glBlitFramebuffer(0, 0, ScreenWidth, ScreenHeight, 0, ScreenHeight, ScreenWidth, 0,
                              GL_COLOR_BUFFER_BIT, step == 1 ? GL_LINEAR : GL_NEAREST);
        glFinish();
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(1, &colour);
    StopBenchDevice();
}
BENCHMARK(BM_PresentStep)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer: a window with an OpenGL context of its own, cleared and swapped.
void RunBareFrames(benchmark::State& state, bool shown)
{
    BareGlWindow window("bare frame", ScreenWidth, ScreenHeight);
    if (!window.IsOpen())
    {
        state.SkipWithError(SDL_GetError());
        return;
    }
    if (shown)
        window.Show();
    glClearColor(0.2f, 0.3f, 0.4f, 1.0f);
    for (auto _ : state)
    {
        glClear(GL_COLOR_BUFFER_BIT);
        window.Swap();
        glFinish();
    }
}

void BM_BareSdlGlFrame(benchmark::State& state)
{
    RunBareFrames(state, false);
}
BENCHMARK(BM_BareSdlGlFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareSdlGlWindowedFrame(benchmark::State& state)
{
    if (!ShowsWindows())
    {
        state.SkipWithError("needs a display (not the offscreen driver)");
        return;
    }
    RunBareFrames(state, true);
}
BENCHMARK(BM_BareSdlGlWindowedFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

} // namespace
} // namespace HV50

int main(int argc, char** argv)
{
    return HV50::RunGlBenchmarks(argc, argv,
                                 "LÖVE 11.4's empty frame on this kind of machine (measured apart): 1.7 ms");
}
