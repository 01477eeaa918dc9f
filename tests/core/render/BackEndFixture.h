#pragma once

// The device framework's window and device for back-end tests: the recording device, or the
// OpenGL device under SDL's offscreen driver, with the back end created over it. Test textures
// stand in for surface and proxy textures.

#include "compat/D3DDevice.h"
#include "compat/D3DRecordingDevice.h"
#include "compat/D3DSurface.h"
#include "compat/D3DTexture.h"
#include "compat/DeviceFramework.h"
#include "core/render/TRendererImpl.h"
#include "core/render/TTexture.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace HV50
{

// A surface texture over a device texture, or a proxy of another texture.
class TestTexture final : public TTexture
{
public:
    explicit TestTexture(D3DBaseTexture* storage) : m_storage(storage) {}
    explicit TestTexture(std::shared_ptr<TTexture> source) : m_source(std::move(source)) {}

    std::shared_ptr<TTexture> GetSource() const override { return m_source; }
    D3DBaseTexture* GetD3DTexture() const override { return m_storage; }

private:
    D3DBaseTexture* m_storage = nullptr;
    std::shared_ptr<TTexture> m_source;
};

// Opens the window and its device; a null factory gives the OpenGL device.
inline void OpenDevice(DeviceFramework::DeviceFactory factory, std::uint32_t width, std::uint32_t height)
{
    DeviceFramework& framework = DeviceFramework::Instance();
    framework.SetDeviceFactory(std::move(factory));
    ASSERT_TRUE(framework.CreateWindow("back end test", nullptr));
    DeviceSettings settings;
    settings.backBufferWidth = width;
    settings.backBufferHeight = height;
    ASSERT_EQ(framework.CreateDeviceFromSettings(settings), D3D_OK);
    ASSERT_NE(framework.GetDevice(), nullptr);
}

// The device's back buffer of the given size as 0xAARRGGBB values, row 0 at the top.
inline std::vector<std::uint32_t> CopyBackBuffer(D3DDevice& device, std::uint32_t width, std::uint32_t height)
{
    std::vector<std::uint32_t> pixels(width * height);
    D3DSurface* backBuffer = nullptr;
    D3DSurface* copy = nullptr;
    EXPECT_EQ(device.GetRenderTarget(0, &backBuffer), D3D_OK);
    EXPECT_EQ(device.CreateOffscreenPlainSurface(width, height, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &copy),
              D3D_OK);
    EXPECT_EQ(device.GetRenderTargetData(backBuffer, copy), D3D_OK);
    D3DLockedRect locked{};
    EXPECT_EQ(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    for (std::uint32_t y = 0; y < height; ++y)
        std::memcpy(&pixels[y * width], static_cast<const std::uint8_t*>(locked.pBits) + y * locked.Pitch,
                    width * 4);
    copy->UnlockRect();
    copy->Release();
    backBuffer->Release();
    return pixels;
}

// The back end over the recording device.
class RecordingBackEndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        OpenDevice(
            [this](SDL_Window*, std::uint32_t width, std::uint32_t height)
            {
                auto device = std::make_unique<D3DRecordingDevice>(width, height);
                recorder = device.get();
                return device;
            },
            64, 48);
        impl = std::make_unique<TRendererImpl>();
        recorder->ClearCalls();
    }
    // Ending the back end ends the device.
    void TearDown() override { impl.reset(); }

    // A surface texture over a new device texture, which the device keeps for the test's life.
    std::shared_ptr<TTexture> MakeSurfaceTexture()
    {
        D3DTexture* storage = nullptr;
        EXPECT_EQ(recorder->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &storage), D3D_OK);
        storages.emplace_back(storage, [](D3DTexture* texture) { texture->Release(); });
        return std::make_shared<TestTexture>(static_cast<D3DBaseTexture*>(storage));
    }

    D3DRecordingDevice* recorder = nullptr;
    std::unique_ptr<TRendererImpl> impl;
    std::vector<std::unique_ptr<D3DTexture, void (*)(D3DTexture*)>> storages;
};

} // namespace HV50
