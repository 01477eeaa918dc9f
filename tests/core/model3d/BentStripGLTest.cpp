/*
 * Draws a skinned strip at the end of its bend and probes the back buffer to see where it went.
 * The scene is built in memory, loaded as a Q3D file and drawn through that file's camera; the
 * frame is then copied back. PixelOf turns points of the bent strip into pixels with the same view
 * and projection as the draw, so the probes hold only while both use the same matrices. A failed
 * probe also leaves the frame behind as a PNG.
 */
#include "core/anim/TAnimation.h"
#include "core/assets/TAssetManager.h"
#include "core/base/TClock.h"
#include "core/files/TFileIndex.h"
#include "core/model3d/TCamera.h"
#include "core/model3d/TQ3dFile.h"
#include "core/model3d/TSkinnedModel.h"
#include "core/render/PngCodec.h"
#include "tests/core/render/BackEndFixture.h"
#include "tests/core/render/RendererFixture.h"
#include "tools/modelgen/TestScenes.h"
#include "tools/modelviewer/CameraMatrices.h"

#include <filesystem>
#include <string>
#include <vector>

namespace HV50
{
namespace
{

// The strip model of the bend scene, posed at the end of its animation and drawn on the OpenGL
// device through the file's camera.
class BentStripGLTest : public RendererFixture
{
protected:
    static constexpr int W = 64;
    static constexpr int H = 48;
    // Opaque blue. The probes take whatever differs from it as covered, so the strip must not be
    // drawn in this colour.
    static constexpr std::uint32_t Background = 0xFF0000FFu;

    void SetUp() override { Start(W, H, true); }

    // The model finds its skin through the asset manager.
    TAssetManager assets;

    // Divides by w and maps the range -1 to 1 onto the buffer, flipping y because rows count
    // downwards: x/w = 0 gives column 32 and y/w = 0.5 gives row 12. The point must lie in front
    // of the camera, and the result is not clamped.
    static std::pair<int, int> PixelOf(const TVec3& point, const TMat4& viewProjection)
    {
        TVec4 clip;
        TransformVec4(clip, TVec4(point, 1), viewProjection);
        return {static_cast<int>((clip.x / clip.w + 1) / 2 * W),
                static_cast<int>((1 - clip.y / clip.w) / 2 * H)};
    }
};

TEST_F(BentStripGLTest, TheTipTurnsAQuarterAndTheRootStays)
{
    const std::string bytes = TestScenes::BendStripScene().SerializeAsString();
    // The name must be registered before Load, which finds the bytes under it.
    RegisterMemoryFile("bend.q3d", bytes.data(), bytes.size());
    TQ3dFile file("bend.q3d");
    ASSERT_TRUE(file.Load());
    RegisterMemoryFile("bend.q3d", nullptr, 0);
    const std::shared_ptr<TModel> arm = file.FindModel("Arm");
    const std::shared_ptr<TCamera> camera = file.FindCamera("Camera");
    ASSERT_TRUE(arm && camera);
    const auto bending = std::make_shared<T3dAnimationInstance>(file.FindAnimation("Bend"), TClock::Create());
    bending->SetTime(1.0f);

    const TMat4 view = camera->GetMatrix();
    const TMat4 projection = Perspective(0.9f, static_cast<float>(W) / H, 0.5f, 20.0f);
    D3DDevice& device = *DeviceFramework::Instance().GetDevice();
    ASSERT_TRUE(renderer->BeginDraw());
    ASSERT_EQ(device.Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, Background, 1.0f, 0), D3D_OK);
    ASSERT_TRUE(renderer->Begin3d());
    renderer->SetViewMatrix(view);
    renderer->SetProjectionMatrix(projection);
    arm->Draw(arm->GetMeshes(), {bending}, TMat4());
    renderer->End3d();
    renderer->EndDraw();

    std::vector<std::uint32_t> pixels = CopyBackBuffer(device, W, H);
    TMat4 viewProjection;
    MultiplyMat4(viewProjection, view, projection);
    // Points are given as they lie after the bend. A quarter turn about (1, 0) takes (1.75, 0.25)
    // to (1.25, -0.75), so the tip's old place must be empty and the area below the joint filled.
    // The two uncovered points catch a strip that did not bend or that was smeared over both
    // places.
    struct TCase
    {
        const char* what;
        TVec3 point;
        bool covered;
    };
    // The tip's half (x from 1 to 2, y from 0 to 0.5) now hangs from the joint: x from 1 to 1.5,
    // y from 0 down to -1.
    const TCase cases[] = {{"root half", {0.5f, 0.25f, 0}, true},
                           {"turned tip", {1.25f, -0.7f, 0}, true},
                           {"where the tip lay", {1.75f, 0.25f, 0}, false},
                           {"beside the turned tip", {0.6f, -0.7f, 0}, false}};
    bool wrong = false;
    for (const TCase& test : cases)
    {
        const auto [x, y] = PixelOf(test.point, viewProjection);
        // Stops before the index below could run outside the pixel vector.
        ASSERT_TRUE(x >= 0 && x < W && y >= 0 && y < H) << test.what;
        // Alpha is forced to full on the pixel because the background constant has it; only the
        // colour decides.
        const bool covered = (pixels[static_cast<std::size_t>(y * W + x)] | 0xFF000000u) != Background;
        EXPECT_EQ(covered, test.covered) << test.what << " at " << x << ", " << y;
        wrong = wrong || covered != test.covered;
    }
    if (wrong)
    {
        for (std::uint32_t& pixel : pixels)
            pixel |= 0xFF000000u;
        SavePng(("::" + (std::filesystem::current_path() / "BentStripGLTest.png").string()).c_str(),
                reinterpret_cast<const std::uint8_t*>(pixels.data()), W, H, W * 4);
    }
}

} // namespace
} // namespace HV50
