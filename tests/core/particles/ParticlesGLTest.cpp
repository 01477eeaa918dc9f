// Particles of a still texture land on their pixels of the OpenGL back buffer.

#include "core/particles/TLuaParticleSystem.h"
#include "core/particles/TParticleRenderer.h"
#include "core/render/T2dEffect.h"
#include "core/render/TRenderer2dScope.h"
#include "core/render/TSurfaceTexture.h"
#include "core/render/TextureGetters.h"
#include "tests/core/render/BackEndFixture.h"
#include "tests/core/render/TextureFixture.h"

#include <gtest/gtest.h>

namespace HV50
{
namespace
{

class ParticlesGL : public TextureFixture
{
protected:
    void SetUp() override { Start(true); }
};

TEST_F(ParticlesGL, StillTextureParticlesLandOnTheirPixels)
{
    // A white 4 x 4 picture, tinted by each particle's colour.
    const auto texture = CreateBlankTexture(4, 4, true, TSurfaceTexture::KindPlain);
    ASSERT_NE(texture, nullptr);
    std::uint32_t* pixels = nullptr;
    std::int32_t pitch = 0;
    ASSERT_TRUE(texture->Lock(pixels, pitch, TTexture::LockWriteOnly));
    // The pitch indexes a 32-bit pointer, so it counts pixels, not bytes, and a row may be longer
    // than the 4 pixels filled here.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            pixels[y * pitch + x] = 0xFFFFFFFFu;
    texture->Unlock();

    TLuaParticleSystem system;
    system.GetRenderer().SetTexture(texture);
    // Centres on pixel corners: red covers pixels 4..7 x 4..7, green 16..19 x 10..13 (the
    // drawing offset moves both by (2, 2)).
    ASSERT_TRUE(system.Load("SetNumParticles(2); SetBlendMode(kBlendOpaque)"));
    // Each row holds x, y and then red, green, blue and alpha, which go to floats 0, 1 and 5 to 8
    // of the particle's record.
    const float places[2][6] = {{4, 4, 1, 0, 0, 1}, {16, 10, 0, 1, 0, 1}};
    for (const auto& place : places)
    {
        system.CreateParticles(1);
        const TParticleCollection& particles = system.GetCollection();
        // A new particle enters at the front of the live list, so the first live record is the one
        // just created.
        float* record = particles.Record(particles.FirstLive());
        record[0] = place[0];
        record[1] = place[1];
        for (int i = 0; i < 4; ++i)
            record[5 + i] = place[2 + i];
    }
    ASSERT_TRUE(renderer->BeginDraw());
    // Opaque black, so that a pixel no particle touched compares as 0 once its alpha is masked
    // off.
    DeviceFramework::Instance().GetDevice()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    {
        TRenderer2dScope scope;
        renderer->GetDefault2dEffect()->SetTextureFilter(0);
        // The renderer takes half a pixel off the sum of position and offset: 4 + 2.5 - 0.5 puts
        // the red centre at 6, and the 4-pixel picture then spans 4 to 8.
        const TVec3 offset(2.5f, 2.5f, 0);
        system.Draw(&offset);
    }
    renderer->EndDraw();
    const std::vector<std::uint32_t> drawn =
        CopyBackBuffer(*DeviceFramework::Instance().GetDevice(), Width, Height);
    auto at = [&](int x, int y) { return drawn[y * Width + x] & 0x00FFFFFFu; };
    const struct
    {
        int x, y;
        std::uint32_t colour;
    } cases[] = {{4, 4, 0xFF0000},   {7, 7, 0xFF0000},   {3, 4, 0},   {8, 7, 0},   {4, 8, 0},
                 {16, 10, 0x00FF00}, {19, 13, 0x00FF00}, {15, 10, 0}, {20, 13, 0}, {16, 14, 0}};
    // Two opposite corners inside each square must have its colour, and the pixels just left,
    // right and below must stay black.
    for (const auto& c : cases)
        EXPECT_EQ(at(c.x, c.y), c.colour) << c.x << ", " << c.y;
}

} // namespace
} // namespace HV50
