#include "core/model3d/TMeshImpl.h"
#include "core/render/PngCodec.h"
#include "core/render/TBlendMode.h"
#include "core/render/TInkingEffect.h"
#include "tests/core/render/BackEndFixture.h"
#include "tests/core/render/RendererFixture.h"
#include "tools/modelviewer/CameraMatrices.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace HV50
{
namespace
{

// A cube of eight shared corners whose normals point out through the corners, so the surface
// turns away from the viewer inside the triangles along its outline.
std::shared_ptr<TMeshImpl> SmoothCube()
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

class InkedCubeGLTest : public RendererFixture
{
protected:
    static constexpr int W = 64;
    static constexpr int H = 48;

    void SetUp() override { Start(W, H, true); }
};

TEST_F(InkedCubeGLTest, InkLinesTheOutlineOfA3dPass)
{
    const std::shared_ptr<TMeshImpl> cube = SmoothCube();
    auto surface = T3dEffect::Create();
    TMaterial grey;
    grey.ambient = TColor(1, 1, 1, 1);
    surface->SetMaterial(grey);
    surface->SetAmbientColor(TColor(0.5f, 0.5f, 0.5f, 1));
    surface->SetUseOwnAmbient(true);
    surface->SetBlendMode(BlendOpaque);
    surface->SetDepthTest(true);
    surface->SetDepthWrite(true);
    auto ink = TInkingEffect::Create();
    ink->SetInkColour(TColor(1, 0, 0, 1));
    ink->SetBlendMode(BlendOpaque);
    surface->SetNextPass(ink);

    const TMat4 view = LookAt(TVec3(3.0f, 2.5f, -4.0f), TVec3(), TVec3(0, 1, 0));
    const TMat4 projection = Perspective(0.9f, static_cast<float>(W) / H, 0.5f, 20.0f);
    D3DDevice& device = *DeviceFramework::Instance().GetDevice();
    ASSERT_TRUE(renderer->BeginDraw());
    ASSERT_EQ(device.Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0), D3D_OK);
    ASSERT_TRUE(renderer->Begin3d());
    renderer->SetEffect(surface);
    renderer->SetViewMatrix(view);
    renderer->SetProjectionMatrix(projection);
    cube->Draw();
    renderer->End3d();
    renderer->EndDraw();

    std::vector<std::uint32_t> pixels = CopyBackBuffer(device, W, H);
    for (std::uint32_t& pixel : pixels)
        pixel |= 0xFF000000u;
    const auto red = static_cast<int>(std::count(pixels.begin(), pixels.end(), 0xFFFF0000u));
    const std::uint32_t centre = pixels[static_cast<std::size_t>(H / 2 * W + W / 2)];
    EXPECT_GT(red, 20) << "ink pixels";
    EXPECT_NE(centre, 0xFFFF0000u) << "the middle of the cube is surface, not ink";
    EXPECT_NE(centre, 0xFF000000u) << "the surface pass drew";
    if (red <= 20 || centre == 0xFFFF0000u || centre == 0xFF000000u)
        SavePng(("::" + (std::filesystem::current_path() / "InkedCubeGLTest.png").string()).c_str(),
                reinterpret_cast<const std::uint8_t*>(pixels.data()), W, H, W * 4);
}

} // namespace
} // namespace HV50
