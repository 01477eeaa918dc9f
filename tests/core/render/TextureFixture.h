/*
 * Builds a window, device, renderer and asset manager for each test and takes them down
 * afterwards, because the framework and the renderer are singletons that tests share. Start works
 * in a fixed order: thread number, SDL video, device factory, window, device, texture formats,
 * renderer, manager and finally the loader's lock. SetUp runs it with the recording device, while
 * a derived fixture can override SetUp and pass other arguments. The Write helpers encode small
 * pictures into the folder and return the names to load them by, and ReadPixels fetches a
 * texture's content for comparison.
 */
#pragma once

// Texture tests over the renderer on the recording device (or, with UseGL, the OpenGL device),
// with an asset manager and its loader, texture formats chosen for the device, and a folder of
// test pictures named by engine paths.

#include "compat/D3DRecordingDevice.h"
#include "compat/DeviceFramework.h"
#include "core/assets/TAssetManager.h"
#include "core/assets/TLoader.h"
#include "core/base/Settings.h"
#include "core/base/TThreadNumber.h"
#include "core/render/TDxTextureData.h"
#include "core/render/TRenderer.h"
#include "core/render/TRendererImpl.h"
#include "core/render/TRendererState.h"
#include "core/render/TSurfaceTexture.h"
#include "core/render/TTextureData.h"
#include "tests/core/render/ImageFixtures.h"
#include "tests/core/render/LogCapture.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace HV50
{

class TextureFixture : public ::testing::Test
{
protected:
    static constexpr int Width = 32;
    static constexpr int Height = 24;

    void SetUp() override { Start(false); }
    void TearDown() override
    {
        // The loader's lock pointer leads into the renderer's state, so it is cleared before
        // DestroyInstance ends that state's life.
        TLoader::SetDeviceLock(nullptr);
        manager.reset();
        TRenderer::DestroyInstance();
        DeviceFramework::Instance().Shutdown();
        // The factory captures this fixture. Left in the shared framework, it would point to a
        // destroyed test.
        DeviceFramework::Instance().SetDeviceFactory(nullptr);
        ClearSettings();
    }

    // The recording device answers with these formats and texture capabilities.
    void Start(bool useGL, std::vector<D3DFORMAT> formats = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8},
               std::uint32_t textureCaps = 0)
    {
        InitThreadNumber(); // the test's thread is the main thread, number 0
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        DeviceFramework& framework = DeviceFramework::Instance();
        // The factory must be in place before CreateDeviceFromSettings asks for a device. With
        // useGL none is set and the member device stays null, so OpenGL tests reach the device
        // through the framework.
        if (!useGL)
            framework.SetDeviceFactory(
                [this, formats, textureCaps](SDL_Window*, std::uint32_t w, std::uint32_t h)
                {
                    auto made = std::make_unique<D3DRecordingDevice>(w, h);
                    // Filled in before the device is handed over, so that SelectFormats below
                    // already sees these answers.
                    made->GetAnswers().formats = formats;
                    made->GetAnswers().textureCaps = textureCaps;
                    // Ownership passes to the framework with the return. This raw pointer is only
                    // for inspection and is replaced if the factory runs again.
                    device = made.get();
                    return made;
                });
        ASSERT_TRUE(framework.CreateWindow("texture test", nullptr));
        // Kept in a member so that a test can create the device again with the same size.
        settings.backBufferWidth = Width;
        settings.backBufferHeight = Height;
        ASSERT_EQ(framework.CreateDeviceFromSettings(settings), D3D_OK);
        ASSERT_TRUE(TDxTextureData::SelectFormats(*framework.GetDevice(), 0, 1, D3DFMT_X8R8G8B8));
        renderer = &TRenderer::GetInstance();
        renderer->GetDeviceView().SetScreenSize(Width, Height);
        renderer->SetOption("width", TString::Printf("%d", Width));
        renderer->SetOption("height", TString::Printf("%d", Height));
        renderer->SetOption("initcache", "");
        renderer->PushClipRect(TRect(0, 0, Width, Height));
        manager = std::make_unique<TAssetManager>();
        TLoader::SetDeviceLock(&renderer->GetState().deviceLock);
        TSurfaceTexture::RegisterAssetKind();
    }

    // A picture file in the folder; its engine name.
    std::string WritePng(const std::string& name, std::uint32_t width, std::uint32_t height,
                         const std::vector<std::uint8_t>& bgra, bool alpha)
    {
        TPngPicture picture;
        picture.width = width;
        picture.height = height;
        picture.colourType = alpha ? 6 : 2; // RGBA or RGB
        // Each four input bytes, ordered blue, green, red, alpha, become three or four in PNG
        // order: 10, 20, 30, 255 is stored as 30, 20, 10 and, with alpha, 255. The size of bgra
        // must be a multiple of four.
        for (std::size_t i = 0; i < bgra.size(); i += 4)
        {
            for (const std::size_t channel : {i + 2, i + 1, i}) // red, green, blue
                picture.rows.push_back(bgra[channel]);
            if (alpha)
                picture.rows.push_back(bgra[i + 3]);
        }
        return folder.Write(name, EncodePng(picture));
    }
    std::string WriteJpeg(const std::string& name, std::uint32_t width, std::uint32_t height,
                          std::uint8_t grey)
    {
        TJpegPicture picture;
        picture.width = width;
        picture.height = height;
        picture.components = 1;
        picture.samples.assign(static_cast<std::size_t>(width) * height, grey);
        return folder.Write(name, EncodeJpeg(picture));
    }
    // A 1 × 1 RGB JPEG 2000 picture file; its engine name.
    std::string WriteOnePixelJp2(const std::string& name, int red, int green, int blue)
    {
        TJp2Picture picture;
        picture.width = 1;
        picture.height = 1;
        for (const int sample : {red, green, blue})
            picture.components.push_back({.samples = {sample}});
        return folder.Write(name, EncodeJp2(picture));
    }
    // Every pixel of a texture as 0xAARRGGBB, read through a read-only lock.
    static std::vector<std::uint32_t> ReadPixels(TTexture& texture)
    {
        std::uint32_t* pixels = nullptr;
        std::int32_t pitch = 0;
        std::vector<std::uint32_t> out;
        // A failed lock gives an empty vector, which cannot equal an expected picture of one pixel
        // or more.
        if (!texture.Lock(pixels, pitch, TTexture::LockReadOnly))
            return out;
        // The pitch counts 32-bit pixels, not bytes, and need not equal the width: with a pitch of
        // 40, pixel (3, 2) is element 83.
        for (std::uint32_t y = 0; y < texture.GetHeight(); ++y)
            for (std::uint32_t x = 0; x < texture.GetWidth(); ++x)
                out.push_back(pixels[y * static_cast<std::uint32_t>(pitch) + x]);
        texture.Unlock();
        return out;
    }
    static TTextureData& DataOf(const std::shared_ptr<TTexture>& texture)
    {
        // The cast is unchecked, so the texture must really be a TSurfaceTexture.
        return *std::static_pointer_cast<TSurfaceTexture>(texture)->GetData();
    }

    LogCapture log;
    TPictureFolder folder;
    DeviceSettings settings;
    D3DRecordingDevice* device = nullptr;
    TRenderer* renderer = nullptr;
    std::unique_ptr<TAssetManager> manager;
};

} // namespace HV50
