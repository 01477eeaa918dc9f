/*
 * Checks the quads that particles become, by reading back what reached the fixture's device. The
 * Init statements of a script run when particles are created, so a drawing test loads the script
 * first, then creates particles, then calls DrawFrame, which brackets the draw between the
 * renderer's begin and end calls. The device keeps the vertices of its last draw and a text list
 * of its calls; Drawn and DrawnTriangles turn these into vertices and a triangle count. A quad's
 * centre is position plus offset less half a pixel.
 */
#include "core/particles/T2dParticleRenderer.h"

#include "core/particles/TLuaParticleSystem.h"
#include "core/ui/TScript.h"
#include "tests/core/render/RendererFixture.h"

#include <cstdio>
#include <string>

namespace HV50
{
namespace
{

// A loaded texture that only tells its size.
class SizedTexture final : public TTexture
{
public:
    SizedTexture(std::uint32_t width, std::uint32_t height) : m_width(width), m_height(height)
    {
        SetLoadState(Loaded);
    }
    std::uint32_t GetWidth() const override { return m_width; }
    std::uint32_t GetHeight() const override { return m_height; }

private:
    std::uint32_t m_width;
    std::uint32_t m_height;
};

class T2dParticleRendererTest : public RendererFixture
{
protected:
    // The vertices of the last device draw.
    const TVertexColorUv* Drawn(std::size_t& count) const
    {
        // The vertices are kept as raw storage, so the size is divided by that of one vertex.
        count = device->GetLastVertices().size() / sizeof(TVertexColorUv);
        return reinterpret_cast<const TVertexColorUv*>(device->GetLastVertices().data());
    }
    // Triangles of all device draws.
    unsigned DrawnTriangles() const
    {
        unsigned total = 0;
        for (const std::string& call : device->GetCalls())
        {
            // The triangle count is the second argument of one call and the fourth of the other.
            // The skipped %*u fields do not add to sscanf's result, so a match gives 2 either way.
            unsigned type = 0, count = 0;
            if (std::sscanf(call.c_str(), "DrawPrimitiveUP(%u, %u", &type, &count) == 2 ||
                std::sscanf(call.c_str(), "DrawIndexedPrimitiveUP(%u, %*u, %*u, %u", &type, &count) == 2)
                total += count;
        }
        return total;
    }
    void DrawFrame(TLuaParticleSystem& system, const TVec3& offset)
    {
        ASSERT_TRUE(renderer->BeginDraw());
        ASSERT_TRUE(renderer->Begin2d());
        system.Draw(&offset);
        renderer->End2d();
        renderer->EndDraw();
    }
};

TEST_F(T2dParticleRendererTest, UntexturedParticlesAreOnePixelQuadsAtTheOffsetDepth)
{
    TLuaParticleSystem system;
    ASSERT_TRUE(system.Load("SetNumParticles(4); pPosition:Init(Vec2(100, 50)); pScale:Init(2); "
                            "pColor:Init(Color(1, 0, 0, 0.5))"));
    // Position 100 + offset 10 - 0.5 gives x 109.5, and the scale of 2 makes the one pixel two
    // wide, so the edges lie at 108.5 and 110.5.
    system.CreateParticles(1);
    DrawFrame(system, TVec3(10, 20, 0.25f));
    std::size_t count = 0;
    const TVertexColorUv* v = Drawn(count);
    ASSERT_EQ(count, 4u);
    EXPECT_EQ(DrawnTriangles(), 2u);
    // Corners 0 to 3 of a 2 x 2 quad centred on (109.5, 69.5).
    const float expected[4][4] = {
        {108.5f, 68.5f, 0, 0}, {110.5f, 68.5f, 1, 0}, {108.5f, 70.5f, 0, 1}, {110.5f, 70.5f, 1, 1}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(v[i].x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(v[i].y, expected[i][1]) << i;
        EXPECT_FLOAT_EQ(v[i].z, 0.25f) << i;
        EXPECT_FLOAT_EQ(v[i].u, expected[i][2]) << i;
        EXPECT_FLOAT_EQ(v[i].v, expected[i][3]) << i;
        // Alpha 0.5 x 255 is 127.5, cut to 127 or 0x7F, in the top byte.
        EXPECT_EQ(v[i].colour, 0x7FFF0000u) << i;
    }
}

TEST_F(T2dParticleRendererTest, UpVectorTurnsTheQuad)
{
    TLuaParticleSystem system;
    system.GetRenderer().SetTexture(std::make_shared<SizedTexture>(4, 2));
    ASSERT_TRUE(system.Load("SetNumParticles(1); pPosition:Init(Vec2(100.5, 50.5)); pUp:Init(Vec2(1, 0))"));
    system.CreateParticles(1);
    // The centre is (100, 50) after the half pixel, and the image is 4 wide and 2 high. Its top
    // points right, so corner 0 lies 1 to the right and 2 up, at (101, 48).
    DrawFrame(system, TVec3());
    std::size_t count = 0;
    const TVertexColorUv* v = Drawn(count);
    ASSERT_EQ(count, 4u);
    // A quarter turn clockwise: the image's top-left corner is now top right, its 4-pixel top
    // edge runs down the right side.
    EXPECT_FLOAT_EQ(v[0].x, 101);
    EXPECT_FLOAT_EQ(v[0].y, 48);
    EXPECT_FLOAT_EQ(v[1].x, 101); // corner 1, top right of the image
    EXPECT_FLOAT_EQ(v[1].y, 52);
    EXPECT_FLOAT_EQ(v[2].x, 99); // corner 2, bottom left
    EXPECT_FLOAT_EQ(v[2].y, 48);
}

TEST_F(T2dParticleRendererTest, BlendModeOptionAndEffectRestore)
{
    T2dParticleRenderer particles;
    const float mode[4] = {2.9f, 0, 0, 0};
    // Option names are case-sensitive: this spelling changes nothing, while the lower-case one
    // takes the first float and cuts 2.9 to 2.
    particles.SetOption("BlendMode", mode);
    EXPECT_EQ(particles.GetBlendMode(), 0);
    particles.SetOption("blendmode", mode);
    EXPECT_EQ(particles.GetBlendMode(), 2);

    TLuaParticleSystem system;
    ASSERT_TRUE(system.Load("SetNumParticles(2); SetBlendMode(kBlendOpaque)"));
    system.CreateParticles(2);
    DrawFrame(system, TVec3());
    EXPECT_EQ(DrawnTriangles(), 4u);
    // The default effect serves other 2D drawing too, so its state is checked after the particles
    // have drawn with a blend mode of their own.
    EXPECT_EQ(renderer->GetDefault2dEffect()->GetBlendMode(), 0);
    EXPECT_EQ(renderer->GetDefault2dEffect()->GetAlphaTestRef(), 1);
}

TEST_F(T2dParticleRendererTest, LargeCountsSplitIntoSixteenBitBatches)
{
    TLuaParticleSystem system;
    // Particle i sits at x = i, so every quad of every batch can be told apart.
    ASSERT_TRUE(system.Load("SetNumParticles(20000); pPosition:Init(Vec2(0, 0))"));
    // Four vertices a quad make 80000, more than the 65536 a 16-bit index can address, so one draw
    // cannot hold them all.
    system.CreateParticles(20000);
    const TParticleCollection& collection = system.GetCollection();
    for (std::int32_t p = collection.FirstLive(), i = 0; p != TParticleCollection::kNone;
         p = collection.NextLive(p), ++i)
        collection.Record(p)[0] = static_cast<float>(i);
    // The 0.5 offset cancels the half pixel the renderer takes off, so the centre of quad i lies
    // exactly at x = i.
    DrawFrame(system, TVec3(0.5f, 0.5f, 0));
    EXPECT_EQ(DrawnTriangles(), 40000u);
    std::size_t count = 0;
    const TVertexColorUv* v = Drawn(count);
    ASSERT_GT(count, 0u);
    // The last draw holds just what one full batch leaves over.
    ASSERT_EQ(count, 4u * (20000 - T2dParticleRenderer::kMaxBatchQuads));
    // The last device draw ends with the oldest particles, in order.
    const std::size_t quads = count / 4;
    for (std::size_t q = 0; q < quads; ++q)
    {
        // Quad q of the last draw is particle 20000 - quads + q. One pixel wide, it reaches 0.5 to
        // either side, from corner 0 on the left to corner 3 on the right.
        const float x = static_cast<float>(20000 - quads + q);
        ASSERT_FLOAT_EQ(v[q * 4].x, x - 0.5f) << q;
        ASSERT_FLOAT_EQ(v[q * 4 + 3].x, x + 0.5f) << q;
    }
    EXPECT_FALSE(log.Contains("dropped"));
}

TEST_F(T2dParticleRendererTest, NothingIsDrawnWithoutLiveParticles)
{
    TLuaParticleSystem system;
    ASSERT_TRUE(system.Load("SetNumParticles(3)"));
    DrawFrame(system, TVec3());
    EXPECT_EQ(DrawnTriangles(), 0u);
}

} // namespace
} // namespace HV50
