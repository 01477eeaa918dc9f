#pragma once

// What the benchmarks that draw through the engine share: the OpenGL device at 1024 × 768 behind
// a hidden window, a frame through the renderer, the device calls of one frame counted on the
// recording device, the asset side of textures loaded from files in a temporary folder, and a
// main that opens SDL's video first.

#include "compat/D3DRecordingDevice.h"
#include "compat/DeviceFramework.h"
#include "core/anim/TAnimatedTexture.h"
#include "core/assets/TAssetManager.h"
#include "core/assets/TLoader.h"
#include "core/render/TDxTextureData.h"
#include "core/render/TRenderer.h"
#include "core/render/TRendererState.h"
#include "core/render/TSurfaceTexture.h"

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace HV50
{

constexpr int BenchScreenWidth = 1024;
constexpr int BenchScreenHeight = 768;

// Opens the window and the device, presenting without waiting for the display, and sizes the
// renderer's screen and draw cache for it.
inline bool StartBenchDevice(const char* title)
{
    DeviceFramework& framework = DeviceFramework::Instance();
    if (!framework.CreateWindow(title, nullptr))
        return false;
    DeviceSettings settings;
    settings.backBufferWidth = BenchScreenWidth;
    settings.backBufferHeight = BenchScreenHeight;
    settings.presentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    if (framework.CreateDeviceFromSettings(settings) != D3D_OK)
        return false;
    TRenderer& renderer = TRenderer::GetInstance();
    renderer.GetDeviceView().SetScreenSize(BenchScreenWidth, BenchScreenHeight);
    renderer.SetOption("width", "1024");
    renderer.SetOption("height", "768");
    renderer.SetOption("fps", "0");
    renderer.SetOption("initcache", "");
    return true;
}

inline void StopBenchDevice()
{
    TRenderer::DestroyInstance();
    DeviceFramework::Instance().Shutdown();
}

// One frame: clear, `draw` the scene, present.
template <class Draw> void DrawBenchFrame(Draw&& draw)
{
    TRenderer& renderer = TRenderer::GetInstance();
    if (!renderer.BeginDraw())
        return;
    DeviceFramework::Instance().GetDevice()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF203040u, 1.0f, 0);
    draw();
    renderer.EndDraw();
    DeviceFramework::Instance().GetDevice()->Present();
}

// Runs `measure` with every device the framework creates meanwhile made a recording device, and
// returns what it returns (-1 by custom when it got no device). `measure` is handed the pointer
// that the newest recorder is put in once the device is made.
template <class Measure> std::int64_t CountOnRecordingDevice(Measure&& measure)
{
    D3DRecordingDevice* recorder = nullptr;
    DeviceFramework::Instance().SetDeviceFactory(
        [&recorder](SDL_Window*, std::uint32_t w, std::uint32_t h)
        {
            auto device = std::make_unique<D3DRecordingDevice>(w, h);
            recorder = device.get();
            return device;
        });
    const std::int64_t calls = measure(recorder);
    DeviceFramework::Instance().SetDeviceFactory(nullptr);
    return calls;
}

// Draw calls the recorder saw, batched or indexed.
inline std::int64_t CountRecordedDrawCalls(const D3DRecordingDevice& recorder)
{
    return static_cast<std::int64_t>(recorder.CountCalls("DrawPrimitiveUP") +
                                     recorder.CountCalls("DrawIndexedPrimitiveUP"));
}

// The device with textures loaded through the asset manager, and a temporary folder for the
// files they are loaded from.
struct BenchAssets
{
    std::unique_ptr<TAssetManager> manager;
    std::filesystem::path folder;

    // `folderPattern` ends in XXXXXX, as mkdtemp asks.
    bool Start(const char* title, std::string folderPattern)
    {
        if (!StartBenchDevice(title) ||
            !TDxTextureData::SelectFormats(*DeviceFramework::Instance().GetDevice(), 0, 1, D3DFMT_X8R8G8B8))
            return false;
        manager = std::make_unique<TAssetManager>();
        TLoader::SetDeviceLock(&TRenderer::GetInstance().GetState().deviceLock);
        TSurfaceTexture::RegisterAssetKind();
        if (mkdtemp(folderPattern.data()) == nullptr)
            return false;
        folder = folderPattern;
        return true;
    }
    // `sheet` saved in the folder as `name`.png with `frames` square cells of `cell` pixels side
    // by side, and loaded as an animated texture over them.
    std::shared_ptr<TAnimatedTexture> LoadAnimation(TTexture& sheet, const std::string& name, int frames,
                                                    int cell) const
    {
        if (!sheet.Save(("::" + (folder / (name + ".png")).string()).c_str(), 1.0f))
            return nullptr;
        std::ofstream xml(folder / (name + ".xml"));
        xml << "<seq><img name=\"" << name << ".png\"/><framelist>";
        for (int k = 0; k < frames; ++k)
            xml << "<frame x=\"" << k * cell << "\" y=\"0\" w=\"" << cell << "\" h=\"" << cell
                << "\" regx=\"0\" regy=\"0\"/>";
        xml << "</framelist></seq>";
        xml.close();
        return TAnimatedTexture::GetAnimatedTexture(("::" + (folder / name).string()).c_str(), true);
    }
    // Call with every texture of the run released.
    void Stop()
    {
        TLoader::SetDeviceLock(nullptr);
        manager.reset();
        StopBenchDevice();
        if (!folder.empty())
            std::filesystem::remove_all(folder);
    }
};

// The benchmarks' main: SDL's video and OpenGL library first, `note` (if any) on the error stream.
inline int RunGlBenchmarks(int argc, char** argv, const char* note = nullptr)
{
    if (SDL_Init(SDL_INIT_VIDEO) != 0 || SDL_GL_LoadLibrary(nullptr) != 0)
    {
        std::fprintf(stderr, "SDL video: %s\n", SDL_GetError());
        return 1;
    }
    if (note != nullptr)
        std::fprintf(stderr, "%s\n", note);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    SDL_Quit();
    return 0;
}

} // namespace HV50
