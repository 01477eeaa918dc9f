/*
 * Checks how TDrawCache sizes its vertex buffer from the device's primitive limit and when it
 * sends a batch to the device. Added primitives collect until a flush, an overflow or a growing
 * buffer forces a draw, and fans go out as triangle lists. The tests change the fake device's
 * answers, then count its recorded draw calls or inspect the last vertices.
 */
#include "core/render/TDrawCache.h"

#include "core/render/TRendererImpl.h"
#include "core/render/TRendererState.h"
#include "tests/core/render/RendererFixture.h"

namespace HV50
{
namespace
{

using TDrawCacheTest = RendererFixture;

TEST_F(TDrawCacheTest, CapacityFollowsTheDevicePrimitiveLimit)
{
    struct Case
    {
        std::uint32_t maxPrimitives;
        std::int32_t capacity;
        std::int32_t maxFormat2;
        std::int32_t maxFormat0;
    };
    // Capacity is 28 bytes per primitive, up to 0x200000. A limit of 1000 gives 28000 bytes: 28000
    // / 24 = 1166 vertices of the first format and 28000 / 32 = 875 of the second. At the upper
    // bound even the 32-byte format would fit 65536, one above the cap.
    const Case cases[] = {
        {1000000, 0x200000, 65535, 65535}, // 87,381 would fit: the 16-bit cap applies
        {1000, 28000, 1166, 875},
        {0, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        device->GetAnswers().maxPrimitiveCount = c.maxPrimitives;
        TDrawCache cache(renderer->GetImpl());
        cache.SetVertexFormat(TVertexArray::ColorUv2d);
        cache.EnsureCapacity();
        EXPECT_EQ(cache.GetCapacity(), c.capacity) << c.maxPrimitives;
        EXPECT_EQ(cache.GetMaxVertexCount(), c.maxFormat2) << c.maxPrimitives;
        // Changing the format alone must recompute the vertex count; the capacity is not requested
        // again.
        cache.SetVertexFormat(TVertexArray::NormalUv);
        EXPECT_EQ(cache.GetMaxVertexCount(), c.maxFormat0) << c.maxPrimitives;
    }
}

TEST_F(TDrawCacheTest, DrawingBeforeTheCacheIsSizedSizesItFirst)
{
    TDrawCache cache(renderer->GetImpl());
    cache.SetVertexFormat(TVertexArray::ColorUv2d);
    ASSERT_TRUE(renderer->BeginDraw());
    const TestQuad quad(0, 0, 10, 10);
    cache.AddPrimitives(D3DPT_TRIANGLEFAN, quad.Array());
    cache.Flush();
    renderer->EndDraw();
    // The four-vertex fan arrives as D3DPT_TRIANGLELIST (4) with 2 triangles and a stride of 24
    // bytes.
    EXPECT_EQ(device->CountCalls("DrawPrimitiveUP(4, 2, 24)"), 1u);
    EXPECT_EQ(cache.GetMaxVertexCount(), 65535);
}

TEST_F(TDrawCacheTest, GrowingTheBufferDrawsThePendingBatchFirst)
{
    device->GetAnswers().maxPrimitiveCount = 100;
    TDrawCache cache(renderer->GetImpl());
    cache.EnsureCapacity();
    ASSERT_TRUE(renderer->BeginDraw());
    const TestQuad quad(0, 0, 10, 10);
    cache.AddPrimitives(D3DPT_TRIANGLEFAN, quad.Array());
    device->GetAnswers().maxPrimitiveCount = 1000;
    // The limit is read again on this call, so the buffer grows from 2800 to 28000 bytes while the
    // quad is still waiting in it.
    cache.EnsureCapacity();
    EXPECT_EQ(device->CountCalls("DrawPrimitiveUP(4, 2, 24)"), 1u);
    EXPECT_EQ(cache.GetMaxVertexCount(), 28000 / 24);
    // The batch has already gone out, so this flush must find nothing to draw.
    cache.Flush();
    renderer->EndDraw();
    EXPECT_EQ(Draws(), 1u) << "the batch is drawn once, not again with a stale count";
}

TEST_F(TDrawCacheTest, ABatchThatWouldOverflowIsDrawnAndANewOneStarted)
{
    device->GetAnswers().maxPrimitiveCount = 1; // 28 bytes: one vertex of format 2
    TDrawCache small(renderer->GetImpl());
    small.EnsureCapacity();
    // Each cache keeps the size from its own EnsureCapacity call: the first stays at one vertex
    // although the device now allows more.
    device->GetAnswers().maxPrimitiveCount = 3; // 84 bytes: three vertices
    TDrawCache cache(renderer->GetImpl());
    cache.EnsureCapacity();
    ASSERT_TRUE(renderer->BeginDraw());
    const TestQuad quad(0, 0, 10, 10);
    small.AddPrimitives(D3DPT_TRIANGLEFAN, quad.Array()); // more vertices than a draw holds
    const TVertexColorUv triangle[3] = {};
    // One triangle fills the cache (84 / 24 gives 3 vertices), so the second and third each push
    // out the one before and the flush draws the last. The dropped quad adds no draw, which leaves
    // three.
    for (int i = 0; i < 3; ++i)
        cache.AddPrimitives(D3DPT_TRIANGLELIST, TVertexArray::CreateColorUv2d(triangle, 3));
    cache.Flush();
    renderer->EndDraw();
    EXPECT_EQ(device->CountCalls("DrawPrimitiveUP(4, 1, 24)"), 3u);
    EXPECT_EQ(Draws(), 3u);
    EXPECT_TRUE(log.Contains("dropped a vertex array of 4 vertices; a draw holds at most 1"));
}

TEST_F(TDrawCacheTest, UvIsMappedIntoTheStoragePartOfTheTexture)
{
    // A 100 × 60 picture in 128 × 64 storage.
    const auto texture = RenderTestTexture::Make(128, 64);
    texture->uvRect[2] = 100.0f / 128.0f;
    texture->uvRect[3] = 60.0f / 64.0f;
    texture->hasUvRect = true;
    ASSERT_TRUE(renderer->BeginDraw());
    ASSERT_TRUE(renderer->Begin2d());
    DrawQuad(texture, {0, 0, 100, 60});
    renderer->End2d();
    renderer->EndDraw();
    // The quad's two triangles make six vertices. The size must hold before the bytes are read as
    // vertices.
    ASSERT_EQ(device->GetLastVertices().size(), 6 * sizeof(TVertexColorUv));
    const auto* v = reinterpret_cast<const TVertexColorUv*>(device->GetLastVertices().data());
    // Vertex 2 is the corner opposite vertex 0, where the full coordinates 1, 1 shrink to 100 /
    // 128 and 60 / 64.
    EXPECT_FLOAT_EQ(v[2].u, 0.78125f);
    EXPECT_FLOAT_EQ(v[2].v, 0.9375f);
    EXPECT_FLOAT_EQ(v[0].u, 0.0f);
}

} // namespace
} // namespace HV50
