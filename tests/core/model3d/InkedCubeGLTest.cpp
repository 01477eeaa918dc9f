/*
 * Draws a cube in two passes, a grey surface and an inking effect chained to it as the next pass,
 * and judges the frame by its pixels. Pure red counts as ink, and the centre pixel tells whether
 * the surface covers the middle of the cube.
 */
#include "core/render/PngCodec.h"
#include "core/render/TBlendMode.h"
#include "core/render/TInkingEffect.h"
#include "tests/core/model3d/CubeSceneGLFixture.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace HV50
{
namespace
{

class InkedCubeGLTest : public CubeSceneGLFixture
{
};

TEST_F(InkedCubeGLTest, InkLinesTheOutlineOfA3dPass)
{
    const std::shared_ptr<TMeshImpl> cube = SmoothCube();
    auto surface = T3dEffect::Create();
    TMaterial grey;
    grey.ambient = TColor(1, 1, 1, 1);
    surface->SetMaterial(grey);
    // No light is set, so the ambient product colours the surface: 1 * 0.5 gives a mid grey,
    // distinct from the red and black tested below.
    surface->SetAmbientColor(TColor(0.5f, 0.5f, 0.5f, 1));
    surface->SetUseOwnAmbient(true);
    surface->SetBlendMode(BlendOpaque);
    surface->SetDepthTest(true);
    surface->SetDepthWrite(true);
    auto ink = TInkingEffect::Create();
    ink->SetInkColour(TColor(1, 0, 0, 1));
    ink->SetBlendMode(BlendOpaque);
    surface->SetNextPass(ink);

    std::vector<std::uint32_t> pixels = DrawFrame(*cube, surface);
    ASSERT_EQ(pixels.size(), std::size_t{W * H});

    // Alpha is forced to 255 so that pixels compare as whole ARGB words.
    for (std::uint32_t& pixel : pixels)
        pixel |= 0xFF000000u;
    const auto red = static_cast<int>(std::count(pixels.begin(), pixels.end(), 0xFFFF0000u));
    const std::uint32_t centre = pixels[static_cast<std::size_t>(H / 2 * W + W / 2)];
    EXPECT_GT(red, 20) << "ink pixels";
    EXPECT_NE(centre, 0xFFFF0000u) << "the middle of the cube is surface, not ink";
    EXPECT_NE(centre, 0xFF000000u) << "the surface pass drew";
    // EXPECT does not stop the test, so the conditions are repeated to save a picture on failure.
    if (red <= 20 || centre == 0xFFFF0000u || centre == 0xFF000000u)
        SavePng(("::" + (std::filesystem::current_path() / "InkedCubeGLTest.png").string()).c_str(),
                reinterpret_cast<const std::uint8_t*>(pixels.data()), W, H, W * 4);
}

} // namespace
} // namespace HV50
