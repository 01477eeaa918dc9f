// The fixed cost of a frame at 1024 × 768: an empty frame through the renderer and the OpenGL
// device (begin, clear, an empty 2D block, end, Present), Present's steps one by one on a
// framebuffer of the same size, and the peer in the same run: a bare SDL + OpenGL program's
// frame (clear the window, swap). Every frame and step ends with glFinish, so that the software
// rasteriser's share of it is counted where it was caused.
//
// The windowed cases run the empty frame and a typical one (a full-window backdrop and sixty
// blended 32 × 32 discs), the engine's and the bare program's, in a shown window on a display
// and count the process's CPU time (the rasteriser's threads included); they are skipped under
// the offscreen driver. LÖVE's peer of them is tests/bench/peer/frame.
//
//   SDL_VIDEODRIVER=offscreen ./FrameBench
//   Xvfb :60 -screen 0 1280x1024x24 & DISPLAY=:60 openbox & DISPLAY=:60 ./FrameBench

#include "compat/D3DDevice.h"
#include "compat/GLDevice.h"
#include "core/render/QuadBuilder.h"
#include "core/render/T2dEffect.h"
#include "tests/bench/BareGlSprites.h"
#include "tests/bench/BareGlWindow.h"
#include "tests/bench/BenchDevice.h"
#include "tests/bench/BenchTexture.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL2/SDL.h>
#include <array>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace HV50
{
namespace
{

constexpr int ScreenWidth = BenchScreenWidth;
constexpr int ScreenHeight = BenchScreenHeight;

constexpr int DiscSize = 32;
constexpr int DiscCount = 60;

// The typical frame's pictures and places, as the LÖVE peer draws them.
std::uint32_t BackdropTexel(int x, int y)
{
    const auto channel = [](float value) { return static_cast<std::uint32_t>(value * 255.0f + 0.5f); };
    return 0xFF000000u | channel(0.05f + 0.1f * static_cast<float>(y) / ScreenHeight) << 16 |
           channel(0.08f) << 8 | channel(0.15f + 0.2f * static_cast<float>(x) / ScreenWidth);
}

std::uint32_t DiscTexel(int x, int y)
{
    const float d = std::hypot(static_cast<float>(x) - 15.5f, static_cast<float>(y) - 15.5f) / 16.0f;
    const auto alpha = static_cast<std::uint32_t>(255.0f * std::fmax(0.0f, 1.0f - d));
    return alpha << 24 | 0xFFE699u;
}

float DiscX(int i)
{
    return static_cast<float>(40 + (i % 12) * 80);
}

float DiscY(int i)
{
    return static_cast<float>(420 + (i / 12) * 60);
}

// The windowed cases: an empty frame (typical:0) and a typical one (typical:1), the process's
// CPU time per frame beside the wall time.
void WindowedCases(benchmark::internal::Benchmark* registration)
{
    registration->ArgName("typical")
        ->Arg(0)
        ->Arg(1)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MeasureProcessCPUTime();
}

bool ShowsWindows()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

// The typical frame's 2D block: the backdrop, then the discs at 80 % opacity.
void DrawTypicalScene(TRenderer& renderer, const std::shared_ptr<TTexture>& backdrop,
                      const std::shared_ptr<TTexture>& disc)
{
    const TVec2 uv[2] = {{0, 0}, {1, 1}};
    TVertexColorUv quad[4];
    const auto draw = [&](const std::shared_ptr<TTexture>& texture, float x, float y, float width,
                          float height, float alpha)
    {
        const TVec2 corners[4] = {{x, y}, {x + width, y}, {x + width, y + height}, {x, y + height}};
        BuildSpriteQuad(quad, corners, uv, alpha, 1.0f, 1.0f, 1.0f);
        renderer.GetDefault2dEffect()->SetTexture(texture);
        renderer.DrawVertices(D3DPT_TRIANGLEFAN, TVertexArray::CreateColorUv2d(quad, 4));
    };
    draw(backdrop, 0, 0, ScreenWidth, ScreenHeight, 1.0f);
    for (int i = 0; i < DiscCount; ++i)
        draw(disc, DiscX(i), DiscY(i), DiscSize, DiscSize, 0.8f);
}

// Empty frames, or typical ones when `typical`.
void RunEngineFrames(benchmark::State& state, bool typical)
{
    if (!StartBenchDevice("frame benchmark"))
    {
        state.SkipWithError("no OpenGL device");
        StopBenchDevice();
        return;
    }
    TRenderer& renderer = TRenderer::GetInstance();
    D3DDevice& device = *DeviceFramework::Instance().GetDevice();
    const auto backdrop = std::make_shared<BenchTexture>(device, ScreenWidth, ScreenHeight, BackdropTexel);
    const auto disc = std::make_shared<BenchTexture>(device, DiscSize, DiscSize, DiscTexel);
    const auto frame = [&]
    {
        if (renderer.BeginDraw())
        {
            device.Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF203040u, 1.0f, 0);
            if (renderer.Begin2d())
            {
                if (typical)
                    DrawTypicalScene(renderer, backdrop, disc);
                renderer.End2d();
            }
            renderer.EndDraw();
        }
        device.Present();
        glFinish();
    };
    frame(); // uploads the pictures and warms the driver
    for (auto _ : state)
        frame();
    if (auto* glDevice = dynamic_cast<GLDevice*>(&device))
        state.counters["drawn_into_window"] = glDevice->DrawsIntoWindow() ? 1 : 0;
    StopBenchDevice();
}

void BM_EngineEmptyFrame(benchmark::State& state)
{
    RunEngineFrames(state, false);
}
BENCHMARK(BM_EngineEmptyFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EngineWindowedFrame(benchmark::State& state)
{
    if (!ShowsWindows())
    {
        state.SkipWithError("needs a display (not the offscreen driver)");
        return;
    }
    RunEngineFrames(state, state.range(0) != 0);
}
BENCHMARK(BM_EngineWindowedFrame)->Apply(WindowedCases);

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

// The peer: a window with an OpenGL context of its own, cleared and swapped; when `typical`,
// the backdrop and the discs drawn in between from one vertex array, blended, as a Lua
// framework's renderer draws them.
void RunBareFrames(benchmark::State& state, bool shown, bool typical)
{
    BareGlWindow window("bare frame", ScreenWidth, ScreenHeight);
    if (!window.IsOpen())
    {
        state.SkipWithError(SDL_GetError());
        return;
    }
    if (shown)
        window.Show();
    const GLuint backdrop = UploadBareGlTexture(ScreenWidth, ScreenHeight, BackdropTexel);
    const GLuint disc = UploadBareGlTexture(DiscSize, DiscSize, DiscTexel);
    std::vector<BareGlVertex> vertices;
    AddBareGlQuad(vertices, 0, 0, ScreenWidth, ScreenHeight, 255);
    for (int i = 0; i < DiscCount; ++i)
        AddBareGlQuad(vertices, DiscX(i), DiscY(i), DiscX(i) + DiscSize, DiscY(i) + DiscSize, 204);
    SetUpBareGlSprites(ScreenWidth, ScreenHeight, vertices);
    const auto frame = [&]
    {
        glClear(GL_COLOR_BUFFER_BIT);
        if (typical)
        {
            glBindTexture(GL_TEXTURE_2D, backdrop);
            glDrawArrays(GL_TRIANGLES, 0, 6);
            glBindTexture(GL_TEXTURE_2D, disc);
            glDrawArrays(GL_TRIANGLES, 6, static_cast<GLsizei>(vertices.size() - 6));
        }
        window.Swap();
        glFinish();
    };
    frame();
    for (auto _ : state)
        frame();
    glDeleteTextures(1, &backdrop);
    glDeleteTextures(1, &disc);
}

void BM_BareSdlGlFrame(benchmark::State& state)
{
    RunBareFrames(state, false, false);
}
BENCHMARK(BM_BareSdlGlFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareSdlGlWindowedFrame(benchmark::State& state)
{
    if (!ShowsWindows())
    {
        state.SkipWithError("needs a display (not the offscreen driver)");
        return;
    }
    RunBareFrames(state, true, state.range(0) != 0);
}
BENCHMARK(BM_BareSdlGlWindowedFrame)->Apply(WindowedCases);

} // namespace
} // namespace HV50

int main(int argc, char** argv)
{
    return HV50::RunGlBenchmarks(argc, argv,
                                 "LÖVE 11.4's empty frame on this kind of machine (measured apart): 1.7 ms");
}
