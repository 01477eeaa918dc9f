// Toon shading on the OpenGL device: the flat-faced lit cube through a ramp of two columns shows
// one of two bands per face, by how far the face turns to the light, and an inking pass chained
// after it draws ink along the cube's outline.

#include "core/files/TFileIndex.h"
#include "core/model3d/TMesh.h"
#include "core/model3d/TQ3dFile.h"
#include "core/render/PngCodec.h"
#include "core/render/TBlendMode.h"
#include "core/render/TInkingEffect.h"
#include "core/render/TToonShadingEffect.h"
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

constexpr std::uint32_t DarkBand = 0xFF402010u;
constexpr std::uint32_t LightBand = 0xFFE0C0A0u;
constexpr std::uint32_t Ink = 0xFF00FF00u;

bool Near(std::uint32_t a, std::uint32_t b)
{
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 2)
            return false;
    return true;
}

class ToonCubeGLTest : public CubeSceneGLFixture
{
protected:
    void SetUp() override
    {
        CubeSceneGLFixture::SetUp();
        const std::string bytes = TestScenes::LitCubeScene().SerializeAsString();
        RegisterMemoryFile("toon.q3d", bytes.data(), bytes.size());
        file = std::make_unique<TQ3dFile>("toon.q3d");
        ASSERT_TRUE(file->Load());
        RegisterMemoryFile("toon.q3d", nullptr, 0);
        cube = file->FindMesh("LitCube");
        ASSERT_TRUE(cube);
    }

    // White surface and light; the dark column for N.L below one half, the light one above.
    std::shared_ptr<TToonShadingEffect> ToonEffect()
    {
        auto toon = TToonShadingEffect::Create();
        toon->SetDiffuseTexture(MakeDeviceTexture(1, 1, {0xFFFFFFFFu}));
        toon->SetShadingTexture(MakeDeviceTexture(2, 1, {DarkBand, LightBand}));
        TMaterial white;
        white.diffuse = TColor(1, 1, 1, 1);
        toon->SetMaterial(white);
        toon->SetBlendMode(BlendOpaque);
        toon->SetDepthTest(true);
        toon->SetDepthWrite(true);
        TLight light;
        light.type = TLight::Directional;
        light.diffuse = TColor(1, 1, 1, 1);
        light.direction = -ToLight();
        light.enabled = true;
        toon->SetLight(0, light);
        return toon;
    }

    // Towards the light: the +x face turns to it by 0.9, +y by 0.2 and -z by 0.4.
    static TVec3 ToLight()
    {
        TVec3 toLight(0.9f, 0.2f, -0.4f);
        toLight.Normalize();
        return toLight;
    }

    // The colour at the middle of each face the camera sees, with the band N.L chooses.
    void ExpectBands(const std::vector<std::uint32_t>& pixels)
    {
        int seen = 0;
        for (int face = 0; face < 6; ++face)
        {
            const float* n = TestScenes::CubeFaceNormals[face];
            const TVec3 normal(n[0], n[1], n[2]);
            if (Dot(normal, Eye() - normal) <= 0)
                continue;
            ++seen;
            const std::uint32_t want = Dot(normal, ToLight()) >= 0.5f ? LightBand : DarkBand;
            const auto [x, y] = PixelOf(normal);
            const std::uint32_t shown = pixels[static_cast<std::size_t>(y * W + x)] | 0xFF000000u;
            EXPECT_PRED2(Near, shown, want) << "face " << face << std::hex << " shows " << shown;
        }
        EXPECT_EQ(seen, 3);
    }

    void SaveOnFailure(std::vector<std::uint32_t> pixels, const char* name)
    {
        if (!HasFailure())
            return;
        for (std::uint32_t& pixel : pixels)
            pixel |= 0xFF000000u;
        SavePng(("::" + (std::filesystem::current_path() / name).string()).c_str(),
                reinterpret_cast<const std::uint8_t*>(pixels.data()), W, H, W * 4);
    }

    std::unique_ptr<TQ3dFile> file;
    std::shared_ptr<TMesh> cube;
};

TEST_F(ToonCubeGLTest, FacesShowTheRampBandOfTheirTurnToTheLight)
{
    const std::vector<std::uint32_t> pixels = DrawFrame(*cube, ToonEffect());
    ASSERT_EQ(pixels.size(), std::size_t{W * H});
    ExpectBands(pixels);
    // Two faces of different turns share the dark band exactly: bands, not a gradient.
    EXPECT_EQ(
        pixels[static_cast<std::size_t>(PixelOf(TVec3(0, 1, 0)).second * W + PixelOf(TVec3(0, 1, 0)).first)] |
            0xFF000000u,
        pixels[static_cast<std::size_t>(PixelOf(TVec3(0, 0, -1)).second * W +
                                        PixelOf(TVec3(0, 0, -1)).first)] |
            0xFF000000u);
    SaveOnFailure(pixels, "ToonCubeGLTest.png");
}

// A flat-faced mesh faces the viewer or turns away from it over a whole triangle, so the
// silhouette, found inside the triangles where the surface turns away, draws nothing over it: the
// bands stay. On the smooth cube the same chain inks the outline.
TEST_F(ToonCubeGLTest, AnInkingPassAfterToonShadingKeepsTheBandsAndInksTheSmoothOutline)
{
    auto toon = ToonEffect();
    auto ink = TInkingEffect::Create();
    ink->SetInkColour(TColor(0, 1, 0, 1));
    ink->SetBlendMode(BlendOpaque);
    toon->SetNextPass(ink);
    const std::vector<std::uint32_t> flat = DrawFrame(*cube, toon);
    ASSERT_EQ(flat.size(), std::size_t{W * H});
    ExpectBands(flat);
    SaveOnFailure(flat, "ToonInkFlatCubeGLTest.png");

    const std::vector<std::uint32_t> pixels = DrawFrame(*SmoothCube(), toon);
    ASSERT_EQ(pixels.size(), std::size_t{W * H});
    int inked = 0;
    for (const std::uint32_t pixel : pixels)
        inked += Near(pixel | 0xFF000000u, Ink) ? 1 : 0;
    EXPECT_GT(inked, 20) << "ink pixels";
    const auto inkNear = [&](int cx, int cy)
    {
        for (int y = std::max(0, cy - 2); y <= std::min(H - 1, cy + 2); ++y)
            for (int x = std::max(0, cx - 2); x <= std::min(W - 1, cx + 2); ++x)
                if (Near(pixels[static_cast<std::size_t>(y * W + x)] | 0xFF000000u, Ink))
                    return true;
        return false;
    };
    // The corners farthest right and lowest on screen lie on the outline; the middle is surface.
    std::pair<int, int> right{-1, 0}, bottom{0, -1};
    for (int i = 0; i < 8; ++i)
    {
        const auto at = PixelOf(TVec3(i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f));
        if (at.first > right.first)
            right = at;
        if (at.second > bottom.second)
            bottom = at;
    }
    EXPECT_TRUE(inkNear(std::min(right.first, W - 1), right.second)) << "right corner";
    EXPECT_TRUE(inkNear(bottom.first, std::min(bottom.second, H - 1))) << "bottom corner";
    const std::uint32_t centre = pixels[static_cast<std::size_t>(H / 2 * W + W / 2)] | 0xFF000000u;
    EXPECT_FALSE(Near(centre, Ink)) << "the middle of the cube is surface, not ink";
    EXPECT_TRUE(Near(centre, DarkBand) || Near(centre, LightBand)) << std::hex << centre;
    SaveOnFailure(pixels, "ToonInkSmoothCubeGLTest.png");
}

} // namespace
} // namespace HV50
