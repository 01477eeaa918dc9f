// Particles of an animated texture: one batch per run of equal frames, each batch drawn with
// the frame it selected.

#include "core/particles/T2dParticleRenderer.h"
#include "core/particles/TLuaParticleSystem.h"
#include "core/render/TRenderer2dScope.h"
#include "core/render/TVertexArray.h"
#include "tests/core/anim/AnimFixture.h"

#include <gtest/gtest.h>

namespace HV50
{
namespace
{

class AnimatedParticlesTest : public AnimFixture
{
protected:
    void SetUp() override
    {
        AnimFixture::SetUp();
        WriteSheet("sheet.png", 4);
        WriteSheetXml("sparks.xml", "sheet.png", 4);
        texture = TAnimatedTexture::GetAnimatedTexture(folder.Path("sparks").c_str(), true);
        ASSERT_NE(texture, nullptr);
    }

    // Particles with the given frames, in live-list order (the newest first).
    void Emit(TLuaParticleSystem& system, const std::vector<float>& frames)
    {
        system.GetRenderer().SetTexture(texture);
        ASSERT_TRUE(system.Load("SetNumParticles(8)"));
        for (auto frame = frames.rbegin(); frame != frames.rend(); ++frame)
        {
            system.CreateParticles(1);
            const TParticleCollection& particles = system.GetCollection();
            float* record = particles.Record(particles.FirstLive());
            record[0] = 20.0f * static_cast<float>(frames.rend() - frame);
            record[9] = *frame;
        }
    }
    void Draw(TLuaParticleSystem& system, const TVec3& offset)
    {
        ASSERT_TRUE(renderer->BeginDraw());
        {
            TRenderer2dScope scope;
            system.Draw(&offset);
        }
        renderer->EndDraw();
    }
    // u of each quad's first corner in the last device draw.
    std::vector<float> QuadUs() const
    {
        std::vector<float> us;
        const auto* v = reinterpret_cast<const TVertexColorUv*>(device->GetLastVertices().data());
        const std::size_t count = device->GetLastVertices().size() / sizeof(TVertexColorUv);
        for (std::size_t i = 0; i + 3 < count; i += 4)
            us.push_back(v[i].u);
        return us;
    }

    std::shared_ptr<TAnimatedTexture> texture;
};

TEST_F(AnimatedParticlesTest, EachRunOfFramesIsABatchDrawnWithItsFrame)
{
    TLuaParticleSystem system;
    Emit(system, {2, 2, 3, 2});
    device->ClearCalls();
    Draw(system, TVec3(0, 0, 0.5f));
    // Frames of one sheet share its pixels: the renderer may send the batches to the device as
    // one draw, but each quad keeps the texture coordinates of the frame it was drawn with.
    const std::vector<float> us = QuadUs();
    ASSERT_EQ(us.size(), 4u);
    EXPECT_FLOAT_EQ(us[0], 0.5f); // frame 2 of 4: u from 0.5
    EXPECT_FLOAT_EQ(us[1], 0.5f);
    EXPECT_FLOAT_EQ(us[2], 0.75f); // frame 3
    EXPECT_FLOAT_EQ(us[3], 0.5f);
    const auto* v = reinterpret_cast<const TVertexColorUv*>(device->GetLastVertices().data());
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(v[i].z, 1.0f) << "an animated texture draws at z 1";
    // Frame 2's size (8 x 6) and registration point (4, 3) place the quad as frame 0 would.
    EXPECT_FLOAT_EQ(v[0].x, 20.0f - 0.5f - 4.0f);
    EXPECT_FLOAT_EQ(v[0].y, -0.5f - 3.0f);
}

TEST_F(AnimatedParticlesTest, AFirstParticleWithoutFrameUsesFrameZerosPlace)
{
    TLuaParticleSystem system;
    Emit(system, {-1});
    Draw(system, TVec3());
    const auto* v = reinterpret_cast<const TVertexColorUv*>(device->GetLastVertices().data());
    ASSERT_GE(device->GetLastVertices().size(), 4 * sizeof(TVertexColorUv));
    EXPECT_FLOAT_EQ(v[0].x, 20.0f - 0.5f - 4.0f);
    EXPECT_FLOAT_EQ(v[3].x, 20.0f - 0.5f + 4.0f);
}

} // namespace
} // namespace HV50
