#pragma once
// A small back buffer on the OpenGL device with depth, the camera the cube tests look through,
// and one 3D frame of a mesh under an effect, read back.

#include "compat/DeviceFramework.h"
#include "core/base/TMat4.h"
#include "core/base/TVec3.h"
#include "core/model3d/TMesh.h"
#include "core/render/TEffect.h"
#include "tests/core/render/BackEndFixture.h"
#include "tests/core/render/RendererFixture.h"
#include "tools/modelviewer/CameraMatrices.h"

#include <cstdint>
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
};

} // namespace HV50
