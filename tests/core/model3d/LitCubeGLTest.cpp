/*
 * Loads a cube from a scene file held in memory, draws it under one directional light and compares
 * the centre of each visible face with a colour computed on the CPU. The expected value is the
 * diffuse colour times the cosine between normal and light, plus the product of the two ambient
 * colours. PixelOf says where a face centre lands in the frame, so it must agree with the camera
 * that DrawFrame uses.
 */
#include "core/files/TFileIndex.h"
#include "core/model3d/TMesh.h"
#include "core/model3d/TQ3dFile.h"
#include "core/render/PngCodec.h"
#include "core/render/T3dEffect.h"
#include "tests/core/model3d/CubeSceneGLFixture.h"
#include "tools/modelgen/TestScenes.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace HV50
{
namespace
{

// The lit cube (normals computed by the engine) under one white directional light, on the
// OpenGL device's fixed-function lighting.
class LitCubeGLTest : public CubeSceneGLFixture
{
};

TEST_F(LitCubeGLTest, FacesShowDiffuseTimesNDotLPlusAmbient)
{
    const std::string bytes = TestScenes::LitCubeScene().SerializeAsString();
    RegisterMemoryFile("lit.q3d", bytes.data(), bytes.size());
    TQ3dFile file("lit.q3d");
    ASSERT_TRUE(file.Load());
    // The entry is replaced by an empty one once Load has returned, so FindMesh works from what
    // Load has already taken in.
    RegisterMemoryFile("lit.q3d", nullptr, 0);
    const std::shared_ptr<TMesh> cube = file.FindMesh("LitCube");
    ASSERT_TRUE(cube);

    const TColor diffuse(0.8f, 0.6f, 0.4f, 1);
    const TColor ambient(0.4f, 0.4f, 0.4f, 1);
    const TColor sceneAmbient(0.25f, 0.25f, 0.25f, 1);
    TVec3 shine(-1, -2, 3); // the direction the light travels
    shine.Normalize();
    auto effect = T3dEffect::Create();
    TMaterial material;
    material.diffuse = diffuse;
    material.ambient = ambient;
    effect->SetMaterial(material);
    effect->SetAmbientColor(sceneAmbient);
    effect->SetUseOwnAmbient(true);
    effect->SetShadeMode(T3dEffect::ShadeGouraud);
    effect->SetDepthTest(true);
    effect->SetDepthWrite(true);
    effect->SetCullMode(3);
    TLight light;
    light.type = TLight::Directional;
    light.diffuse = TColor(1, 1, 1, 1);
    light.specular = TColor(0, 0, 0, 0);
    light.ambient = TColor(0, 0, 0, 0);
    light.direction = shine;
    light.enabled = true;
    effect->SetLight(0, light);

    const TVec3 eye = Eye();
    std::vector<std::uint32_t> pixels = DrawFrame(*cube, effect);
    ASSERT_EQ(pixels.size(), std::size_t{W * H});

    bool wrong = false;
    for (int face = 0; face < 6; ++face)
    {
        const float* n = TestScenes::CubeFaceNormals[face];
        const TVec3 normal(n[0], n[1], n[2]);
        // A face normal doubles as the face's centre, one unit from the origin. With an eye at (0,
        // 0, -5), normal (0, 0, -1) gives 4 and is tested, while (0, 0, 1) gives -6 and is
        // skipped.
        if (Dot(normal, eye - normal) <= 0)
            continue;
        // The light travels along shine, hence the minus sign; a face turned away gets 0 and keeps
        // just the ambient part. For normal (0, 1, 0) the factor is 2 / sqrt(14), about 0.535, and
        // red becomes 0.535 * 0.8 + 0.25 * 0.4, about 0.528.
        const float lambert = std::max(0.0f, -Dot(normal, shine));
        const float expected[3] = {lambert * diffuse.r + sceneAmbient.r * ambient.r,
                                   lambert * diffuse.g + sceneAmbient.g * ambient.g,
                                   lambert * diffuse.b + sceneAmbient.b * ambient.b};
        const auto [x, y] = PixelOf(normal);
        const std::uint32_t pixel = pixels[static_cast<std::size_t>(y * W + x)];
        const int shown[3] = {static_cast<int>((pixel >> 16) & 0xFF), static_cast<int>((pixel >> 8) & 0xFF),
                              static_cast<int>(pixel & 0xFF)};
        for (int c = 0; c < 3; ++c)
        {
            // Adding 0.5 before the cast rounds to the nearest step, so 0.528 becomes 135. The
            // device may differ from that by two steps.
            const int want = static_cast<int>(std::min(1.0f, expected[c]) * 255.0f + 0.5f);
            EXPECT_LE(std::abs(shown[c] - want), 2) << "face " << face << " channel " << c;
            wrong = wrong || std::abs(shown[c] - want) > 2;
        }
    }
    if (wrong)
    {
        for (std::uint32_t& pixel : pixels)
            pixel |= 0xFF000000u;
        SavePng(("::" + (std::filesystem::current_path() / "LitCubeGLTest.png").string()).c_str(),
                reinterpret_cast<const std::uint8_t*>(pixels.data()), W, H, W * 4);
    }
}

} // namespace
} // namespace HV50
