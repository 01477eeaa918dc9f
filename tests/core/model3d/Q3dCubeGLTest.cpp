#include "core/files/TFileIndex.h"
#include "core/model3d/TMesh.h"
#include "core/model3d/TQ3dFile.h"
#include "core/render/PngCodec.h"
#include "core/render/TEffect.h"
#include "tests/core/render/BackEndFixture.h"
#include "tests/core/render/RendererFixture.h"
#include "tools/modelgen/TestScenes.h"
#include "tools/modelviewer/CameraMatrices.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace HV50
{
namespace
{

// A coloured cube from a scene file, drawn in perspective on the OpenGL device.
class Q3dCubeGLTest : public RendererFixture
{
protected:
    static constexpr int W = 64;
    static constexpr int H = 48;

    void SetUp() override { Start(W, H, true); }

    // Where a point of the scene lands on the back buffer.
    static std::pair<int, int> PixelOf(const TVec3& point, const TMat4& viewProjection)
    {
        TVec4 clip;
        TransformVec4(clip, TVec4(point, 1), viewProjection);
        const float x = clip.x / clip.w;
        const float y = clip.y / clip.w;
        return {static_cast<int>((x + 1) / 2 * W), static_cast<int>((1 - y) / 2 * H)};
    }
};

TEST_F(Q3dCubeGLTest, VisibleFacesShowTheirColoursAndHiddenOnesNone)
{
    const std::string bytes = TestScenes::ColouredCubeScene().SerializeAsString();
    RegisterMemoryFile("cube.q3d", bytes.data(), bytes.size());
    TQ3dFile file("cube.q3d");
    ASSERT_TRUE(file.Load());
    RegisterMemoryFile("cube.q3d", nullptr, 0);
    const std::shared_ptr<TMesh> cube = file.FindMesh("Cube");
    ASSERT_TRUE(cube);

    const TVec3 eye(3.0f, 2.5f, -4.0f);
    const TMat4 view = LookAt(eye, TVec3(), TVec3(0, 1, 0));
    const TMat4 projection = Perspective(0.9f, static_cast<float>(W) / H, 0.5f, 20.0f);
    auto effect = std::make_shared<TEffect>();
    effect->SetBlendMode(1);
    effect->SetDepthTest(true);
    effect->SetDepthWrite(true);
    effect->SetCullMode(3);

    D3DDevice& device = *DeviceFramework::Instance().GetDevice();
    ASSERT_TRUE(renderer->BeginDraw());
    ASSERT_EQ(device.Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0), D3D_OK);
    ASSERT_TRUE(renderer->Begin3d());
    renderer->SetEffect(effect);
    renderer->SetViewMatrix(view);
    renderer->SetProjectionMatrix(projection);
    cube->Draw();
    renderer->End3d();
    renderer->EndDraw();
    EXPECT_FALSE(log.Contains("DrawIndexedVertices called"));

    std::vector<std::uint32_t> pixels = CopyBackBuffer(device, W, H);
    for (std::uint32_t& pixel : pixels)
        pixel |= 0xFF000000u;
    TMat4 viewProjection;
    MultiplyMat4(viewProjection, view, projection);
    bool wrong = false;
    for (int face = 0; face < 6; ++face)
    {
        const float* n = TestScenes::CubeFaceNormals[face];
        const TVec3 normal(n[0], n[1], n[2]);
        const std::uint32_t colour = TestScenes::CubeFaceColours[face];
        if (Dot(normal, eye - normal) > 0)
        {
            const auto [x, y] = PixelOf(normal, viewProjection);
            ASSERT_TRUE(x >= 0 && x < W && y >= 0 && y < H) << face;
            EXPECT_EQ(pixels[y * W + x], colour) << "visible face " << face << " at " << x << ", " << y;
            wrong = wrong || pixels[y * W + x] != colour;
        }
        else
        {
            const int shown = static_cast<int>(std::count(pixels.begin(), pixels.end(), colour));
            EXPECT_EQ(shown, 0) << "hidden face " << face;
            wrong = wrong || shown != 0;
        }
    }
    if (wrong)
        SavePng(("::" + (std::filesystem::current_path() / "Q3dCubeGLTest.png").string()).c_str(),
                reinterpret_cast<const std::uint8_t*>(pixels.data()), W, H, W * 4);
}

} // namespace
} // namespace HV50
