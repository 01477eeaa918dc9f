#pragma once
// A small back buffer on the OpenGL device with depth, the camera the cube tests look through,
// and one 3D frame of a mesh under an effect, read back.

#include "compat/D3DTexture.h"
#include "compat/DeviceFramework.h"
#include "core/base/TMat4.h"
#include "core/base/TVec3.h"
#include "core/model3d/TMeshImpl.h"
#include "core/render/TEffect.h"
#include "tests/core/render/BackEndFixture.h"
#include "tests/core/render/RendererFixture.h"
#include "tools/modelviewer/CameraMatrices.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace HV50
{

class CubeSceneGLFixture : public RendererFixture
{
protected:
    static constexpr int W = 64;
    static constexpr int H = 48;

    void SetUp() override { Start(W, H, true); }

    static TVec3 Eye() { return TVec3(3.0f, 2.5f, -4.0f); }
    static TMat4 View() { return LookAt(Eye(), TVec3(), TVec3(0, 1, 0)); }
    static TMat4 Projection() { return Perspective(0.9f, static_cast<float>(W) / H, 0.5f, 20.0f); }

    // Where a point of the scene lands on the back buffer.
    static std::pair<int, int> PixelOf(const TVec3& point)
    {
        TMat4 viewProjection;
        MultiplyMat4(viewProjection, View(), Projection());
        TVec4 clip;
        TransformVec4(clip, TVec4(point, 1), viewProjection);
        return {static_cast<int>((clip.x / clip.w + 1) / 2 * W),
                static_cast<int>((1 - clip.y / clip.w) / 2 * H)};
    }

    // A cube of eight shared corners whose normals point out through the corners, so the surface
    // turns away from the viewer inside the triangles along its outline.
    static std::shared_ptr<TMeshImpl> SmoothCube()
    {
        std::vector<TNormalVertex> corners;
        for (int i = 0; i < 8; ++i)
        {
            TNormalVertex corner;
            corner.position = TVec3(i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f);
            corner.normal = corner.position;
            corner.normal.Normalize();
            corners.push_back(corner);
        }
        const std::vector<std::uint16_t> indices = {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1,
                                                    2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3};
        return std::make_shared<TMeshImpl>("smooth", corners, indices, 4);
    }

    // A texture of the given 0xAARRGGBB texels, row by row; the fixture keeps its device storage.
    std::shared_ptr<TTexture> MakeDeviceTexture(std::uint32_t width, std::uint32_t height,
                                                const std::vector<std::uint32_t>& texels)
    {
        D3DDevice& device = *DeviceFramework::Instance().GetDevice();
        D3DTexture* storage = nullptr;
        EXPECT_EQ(device.CreateTexture(width, height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &storage),
                  D3D_OK);
        if (storage == nullptr)
            return nullptr;
        storages.emplace_back(storage, [](D3DTexture* texture) { texture->Release(); });
        D3DLockedRect locked{};
        EXPECT_EQ(storage->LockRect(0, &locked, nullptr, 0), D3D_OK);
        for (std::uint32_t y = 0; y < height; ++y)
            std::memcpy(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch, &texels[y * width],
                        width * 4);
        EXPECT_EQ(storage->UnlockRect(0), D3D_OK);
        return std::make_shared<TestTexture>(static_cast<D3DBaseTexture*>(storage));
    }

    // Clears to opaque black, draws the mesh in 3D under the effect and reads the frame back.
    std::vector<std::uint32_t> DrawFrame(TMesh& mesh, const std::shared_ptr<TEffect>& effect)
    {
        D3DDevice& device = *DeviceFramework::Instance().GetDevice();
        if (!renderer->BeginDraw())
            return {};
        device.Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
        if (renderer->Begin3d())
        {
            renderer->SetEffect(effect);
            renderer->SetViewMatrix(View());
            renderer->SetProjectionMatrix(Projection());
            mesh.Draw();
            renderer->End3d();
        }
        renderer->EndDraw();
        return CopyBackBuffer(device, W, H);
    }

    std::vector<std::unique_ptr<D3DTexture, void (*)(D3DTexture*)>> storages;
};

} // namespace HV50
