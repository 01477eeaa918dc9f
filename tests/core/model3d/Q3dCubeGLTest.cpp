/*
 * Loads a coloured cube from a scene file held in memory, draws it and checks the frame face by
 * face. A visible face must show its exact colour at the pixel of its centre, and the colour of a
 * hidden face must not occur anywhere in the frame. The first rule checks the projection and
 * colours, the second the culling and depth test.
 */
#include "core/files/TFileIndex.h"
#include "core/model3d/TMesh.h"
#include "core/model3d/TQ3dFile.h"
#include "core/render/PngCodec.h"
#include "core/render/TEffect.h"
#include "tests/core/model3d/CubeSceneGLFixture.h"
#include "tools/modelgen/TestScenes.h"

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
class Q3dCubeGLTest : public CubeSceneGLFixture
{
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

    const TVec3 eye = Eye();
    auto effect = std::make_shared<TEffect>();
    effect->SetBlendMode(1);
    effect->SetDepthTest(true);
    effect->SetDepthWrite(true);
    effect->SetCullMode(3);

    std::vector<std::uint32_t> pixels = DrawFrame(*cube, effect);
    ASSERT_EQ(pixels.size(), std::size_t{W * H});
    EXPECT_FALSE(log.Contains("DrawIndexedVertices called"));

    // Alpha is forced to 255 because the face colours are compared as whole ARGB words.
    for (std::uint32_t& pixel : pixels)
        pixel |= 0xFF000000u;
    bool wrong = false;
    for (int face = 0; face < 6; ++face)
    {
        const float* n = TestScenes::CubeFaceNormals[face];
        const TVec3 normal(n[0], n[1], n[2]);
        const std::uint32_t colour = TestScenes::CubeFaceColours[face];
        if (Dot(normal, eye - normal) > 0)
        {
            const auto [x, y] = PixelOf(normal);
            // The bounds are asserted before the pixel is indexed. A failure here ends the test
            // before the picture is saved.
            ASSERT_TRUE(x >= 0 && x < W && y >= 0 && y < H) << face;
            EXPECT_EQ(pixels[y * W + x], colour) << "visible face " << face << " at " << x << ", " << y;
            wrong = wrong || pixels[y * W + x] != colour;
        }
        else
        {
            // The whole frame is searched, so this works only while the six face colours differ
            // from one another and from the background.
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
