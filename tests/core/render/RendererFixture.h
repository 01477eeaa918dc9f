#pragma once

#include "compat/D3DRecordingDevice.h"
#include "compat/DeviceFramework.h"
#include "core/render/QuadBuilder.h"
#include "core/render/T2dEffect.h"
#include "core/render/TBasicEffect.h"
#include "core/render/TRenderer.h"
#include "core/render/TTexture.h"
#include "tests/core/render/LogCapture.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <memory>

namespace HV50
{

// A texture for drawing tests: optional device pixels, a storage size, and for a proxy the
// source and the part of its storage it shows.
class RenderTestTexture final : public TTexture
{
public:
    static std::shared_ptr<RenderTestTexture> Make(std::uint32_t width = 64, std::uint32_t height = 64)
    {
        auto texture = std::shared_ptr<RenderTestTexture>(new RenderTestTexture());
        texture->width = width;
        texture->height = height;
        texture->SetLoadState(Loaded);
        return texture;
    }
    static std::shared_ptr<RenderTestTexture> MakeProxy(const std::shared_ptr<TTexture>& source, float u0,
                                                        float v0, float uExtent, float vExtent)
    {
        auto proxy = Make(0, 0);
        proxy->source = source;
        proxy->uvRect[0] = u0;
        proxy->uvRect[1] = v0;
        proxy->uvRect[2] = uExtent;
        proxy->uvRect[3] = vExtent;
        proxy->hasUvRect = true;
        return proxy;
    }

    std::shared_ptr<TTexture> GetSource() const override { return source; }
    D3DBaseTexture* GetD3DTexture() const override { return deviceTexture; }
    bool IsSlow() const override { return slow; }
    bool GetUvRect(float& u0, float& v0, float& uExtent, float& vExtent, bool& rotated) const override
    {
        u0 = uvRect[0];
        v0 = uvRect[1];
        uExtent = uvRect[2];
        vExtent = uvRect[3];
        rotated = false;
        return hasUvRect;
    }
    void GetStorageSize(std::uint32_t& w, std::uint32_t& h) const override
    {
        w = width;
        h = height;
    }

    std::shared_ptr<TTexture> source;
    D3DBaseTexture* deviceTexture = nullptr;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    float uvRect[4] = {0, 0, 1, 1};
    bool hasUvRect = false;
    bool slow = false;

private:
    RenderTestTexture() = default;
};

// A quad of format 2 covering (left, top) to (right, bottom) in game pixels, uv 0..1.
struct TestQuad
{
    TestQuad(float left, float top, float right, float bottom, float alpha = 1.0f)
    {
        const TVec2 corners[4] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
        const TVec2 uv[2] = {{0, 0}, {1, 1}};
        BuildSpriteQuad(vertices, corners, uv, alpha, 1, 1, 1);
    }
    TVertexArray Array() const { return TVertexArray::CreateColorUv2d(vertices, 4); }
    TVertexColorUv vertices[4];
};

// Opens a window and a device of width × height (the recording device, or with useGL the
// OpenGL device, which `device` then stays null for) and answers the renderer over it with the
// game screen the same size and the draw cache sized; null when the window or device fails.
inline TRenderer* StartTestRenderer(int width, int height, bool useGL, D3DRecordingDevice*& device)
{
    device = nullptr;
    EXPECT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    EXPECT_EQ(SDL_GL_LoadLibrary(nullptr), 0) << SDL_GetError();
    DeviceFramework& framework = DeviceFramework::Instance();
    if (!useGL)
        framework.SetDeviceFactory(
            [&device](SDL_Window*, std::uint32_t w, std::uint32_t h)
            {
                auto made = std::make_unique<D3DRecordingDevice>(w, h);
                device = made.get();
                return made;
            });
    if (!framework.CreateWindow("renderer test", nullptr))
        return nullptr;
    DeviceSettings settings;
    settings.backBufferWidth = static_cast<std::uint32_t>(width);
    settings.backBufferHeight = static_cast<std::uint32_t>(height);
    if (framework.CreateDeviceFromSettings(settings) != D3D_OK)
        return nullptr;
    TRenderer* renderer = &TRenderer::GetInstance();
    renderer->GetDeviceView().SetScreenSize(width, height);
    renderer->SetOption("width", TString::Printf("%d", width));
    renderer->SetOption("height", TString::Printf("%d", height));
    renderer->SetOption("initcache", "");
    if (device != nullptr)
        device->ClearCalls();
    return renderer;
}

// Ends what StartTestRenderer opened.
inline void StopTestRenderer()
{
    TRenderer::DestroyInstance();
    DeviceFramework::Instance().Shutdown();
    DeviceFramework::Instance().SetDeviceFactory(nullptr);
}

// The renderer over the recording device (or, with UseGL, the OpenGL device) on a back buffer
// of Width × Height, with the game screen the same size and the draw cache sized.
class RendererFixture : public ::testing::Test
{
protected:
    static constexpr int Width = 800;
    static constexpr int Height = 600;

    void SetUp() override { Start(Width, Height, false); }
    void TearDown() override { StopTestRenderer(); }

    void Start(int width, int height, bool useGL)
    {
        renderer = StartTestRenderer(width, height, useGL, device);
        ASSERT_NE(renderer, nullptr);
    }

    // Draws a quad with the default 2D effect showing the texture.
    void DrawQuad(const std::shared_ptr<TTexture>& texture, const TestQuad& quad)
    {
        renderer->GetDefault2dEffect()->SetTexture(texture);
        renderer->DrawVertices(D3DPT_TRIANGLEFAN, quad.Array());
    }

    size_t Draws() const
    {
        return device->CountCalls("DrawPrimitiveUP") + device->CountCalls("DrawIndexedPrimitiveUP");
    }

    LogCapture log;
    D3DRecordingDevice* device = nullptr;
    TRenderer* renderer = nullptr;
};

} // namespace HV50
