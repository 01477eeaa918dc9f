/*
 * Drives the renderer against a device that records its calls, and checks what reaches that device
 * and the log. Drawing nests as BeginDraw, then Begin2d or Begin3d, then the draw calls, closed in
 * reverse order; a call made out of that order is refused with a log message. In 2d mode draws
 * collect in a batch, flushed when a later draw cannot join it or the block closes, so the tests
 * count device calls, not renderer calls. Expected calls are written as text: in
 * "DrawPrimitiveUP(4, 4, 24)" the numbers are primitive type, triangle count and bytes per vertex.
 */
#include "core/base/Settings.h"
#include "core/render/TDrawCache.h"
#include "core/render/TRendererImpl.h"
#include "core/render/TRendererState.h"
#include "tests/core/render/RendererFixture.h"

#include <functional>

namespace HV50
{
namespace
{

using TRendererTest = RendererFixture;

TEST_F(TRendererTest, OptionsSetTheFrontEndAndOnlyGfxNullIsAnswered)
{
    renderer->SetOption("failure", "texture storage lost");
    EXPECT_TRUE(log.Contains("DirectX Failure: texture storage lost"));
    log.Clear();
    renderer->SetOption("initcache", "failure");
    EXPECT_EQ(log.Text(), "") << "initcache sizes the draw cache and goes no further";

    renderer->SetOption("fps", "0");
    EXPECT_FALSE(renderer->GetState().fpsLog);
    renderer->SetOption("width", "320");
    renderer->SetOption("height", "200");
    EXPECT_EQ(renderer->GetState().virtualWidth, 320);
    EXPECT_EQ(renderer->GetState().virtualHeight, 200);

    EXPECT_STREQ(renderer->GetOption("gfxnull").c_str(), "0");
    SetSetting("shutdown", "1");
    EXPECT_STREQ(renderer->GetOption("gfxnull").c_str(), "1");
    SetSetting("shutdown", "");
    for (const char* key : {"fps", "width", "initcache", "failure", "GFXNULL"})
        EXPECT_STREQ(renderer->GetOption(key).c_str(), "") << key;

    // ToggleDebugInfo returns the overlay flag as it was before the call: false while turning it
    // on, true while turning it off.
    EXPECT_FALSE(renderer->ToggleDebugInfo());
    EXPECT_TRUE(renderer->GetState().debugOverlay);
    EXPECT_TRUE(renderer->ToggleDebugInfo());
    EXPECT_FALSE(renderer->GetState().debugOverlay);
}

TEST_F(TRendererTest, ModeCallsInTheWrongStateLogAndChangeNothing)
{
    struct Case
    {
        const char* message;
        std::function<void(TRenderer&)> setUp; // inside an open frame unless it ends it
        // The End2d and End3d rows supply false through a comma expression, so for them the log,
        // the mode flags and the lock count decide; the other rows test the real return value.
        std::function<bool(TRenderer&)> call;
        bool in2d, in3d;
    };
    const Case cases[] = {
        {"Begin2d called when already in Begin3d state", [](TRenderer& r) { r.Begin3d(); },
         [](TRenderer& r) { return r.Begin2d(); }, false, true},
        {"Begin2d called when already in Begin2d state", [](TRenderer& r) { r.Begin2d(); },
         [](TRenderer& r) { return r.Begin2d(); }, true, false},
        {"Begin3d called when already in Begin2d state", [](TRenderer& r) { r.Begin2d(); },
         [](TRenderer& r) { return r.Begin3d(); }, true, false},
        {"Begin3d called when already in Begin3d state", [](TRenderer& r) { r.Begin3d(); },
         [](TRenderer& r) { return r.Begin3d(); }, false, true},
        {"ERROR: Calling Begin2d outside of a BeginDraw or BeginRenderTarget block!",
         [](TRenderer& r) { r.EndDraw(); }, [](TRenderer& r) { return r.Begin2d(); }, false, false},
        {"ERROR: Calling Begin3d outside of a BeginDraw or BeginRenderTarget block!",
         [](TRenderer& r) { r.EndDraw(); }, [](TRenderer& r) { return r.Begin3d(); }, false, false},
        {"End2d called when not in Begin2d state", [](TRenderer& r) { r.Begin3d(); },
         [](TRenderer& r) { return r.End2d(), false; }, false, true},
        {"End3d called when not in Begin3d state", [](TRenderer& r) { r.Begin2d(); },
         [](TRenderer& r) { return r.End3d(), false; }, true, false},
        {"TRenderer::BeginDraw called inside an open drawing block", [](TRenderer& r) { r.Begin2d(); },
         [](TRenderer& r) { return r.BeginDraw(); }, true, false},
    };
    for (const Case& c : cases)
    {
        log.Clear();
        ASSERT_TRUE(renderer->BeginDraw());
        c.setUp(*renderer);
        EXPECT_FALSE(c.call(*renderer)) << c.message;
        EXPECT_TRUE(log.Contains(c.message)) << c.message;
        EXPECT_EQ(renderer->IsIn2d(), c.in2d) << c.message;
        EXPECT_EQ(renderer->IsIn3d(), c.in3d) << c.message;
        // Unwinds what the row left open, mode before frame. The two rows that call EndDraw in
        // setUp have nothing left to close.
        if (renderer->IsIn2d())
            renderer->End2d();
        if (renderer->IsIn3d())
            renderer->End3d();
        if (renderer->IsDrawing())
            renderer->EndDraw();
        // A refused call must take no lock of its own: a count left above 0 here would carry over
        // into the next row.
        EXPECT_EQ(renderer->GetState().deviceLock.GetCount(), 0) << c.message;
    }
}

TEST_F(TRendererTest, ANestedBeginDrawKeepsTheOpenFrameAndItsBatch)
{
    ASSERT_TRUE(renderer->BeginDraw());
    ASSERT_TRUE(renderer->Begin2d());
    const auto texture = RenderTestTexture::Make();
    DrawQuad(texture, {0, 0, 10, 10});
    // Refused between two quads that share a texture. If it flushed or reset the batch, the single
    // draw of four triangles expected below would split into two of two.
    EXPECT_FALSE(renderer->BeginDraw());
    DrawQuad(texture, {10, 0, 20, 10});
    renderer->End2d();
    renderer->EndDraw();
    EXPECT_EQ(device->CountCalls("BeginScene"), 1u);
    // Two quads make 4 triangles; type 4 is D3DPT_TRIANGLELIST and 24 bytes is one TVertexColorUv.
    EXPECT_EQ(device->CountCalls("DrawPrimitiveUP(4, 4, 24)"), 1u);
    EXPECT_EQ(renderer->GetState().deviceLock.GetCount(), 0);
}

TEST_F(TRendererTest, ALostDeviceFailsTheFrameAndLeavesTheLockFree)
{
    device->LoseAtNextBeginScene();
    // The failed BeginScene has to undo what BeginDraw did before it, the lock included, since a
    // caller that gets false does not call EndDraw.
    EXPECT_FALSE(renderer->BeginDraw());
    EXPECT_FALSE(renderer->IsDrawing());
    EXPECT_EQ(renderer->GetState().deviceLock.GetCount(), 0);
    EXPECT_TRUE(log.Contains("TRenderer::BeginDraw: D3DERR_DEVICELOST on BeginScene"));
}

TEST_F(TRendererTest, DrawingOutsideA2dOr3dModeLogsAndDrawsNothing)
{
    ASSERT_TRUE(renderer->BeginDraw());
    const TestQuad quad(0, 0, 10, 10);
    const std::uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    renderer->SetEffect(renderer->GetDefault2dEffect());
    renderer->DrawVertices(D3DPT_TRIANGLEFAN, quad.Array());
    renderer->DrawIndexedVertices(D3DPT_TRIANGLELIST, quad.Array(), indices, 6);
    renderer->EndDraw();
    EXPECT_EQ(Draws(), 0u);
    EXPECT_TRUE(log.Contains("DrawVertices called when not in Begin2d or Begin3d state"));
    EXPECT_TRUE(log.Contains("DrawIndexedVertices called when not in Begin2d or Begin3d state"));
}

TEST_F(TRendererTest, SetEffectInside2dIsIgnored)
{
    ASSERT_TRUE(renderer->BeginDraw());
    ASSERT_TRUE(renderer->Begin2d());
    // Begin2d binds the default 2d effect and keeps it for the whole block; SetEffect works again
    // once End2d has run, though the frame is still open.
    renderer->SetEffect(std::make_shared<TEffect>());
    EXPECT_EQ(renderer->GetState().GetEffect().get(), renderer->GetDefault2dEffect().get());
    renderer->End2d();
    const auto other = std::make_shared<TEffect>();
    renderer->SetEffect(other);
    EXPECT_EQ(renderer->GetState().GetEffect(), other);
    renderer->EndDraw();
}

TEST_F(TRendererTest, BatchesEndOnlyWhenTheBoundPixelsChange)
{
    const auto page = RenderTestTexture::Make(256, 256);
    const auto left = RenderTestTexture::MakeProxy(page, 0.0f, 0.0f, 0.5f, 0.5f);
    const auto right = RenderTestTexture::MakeProxy(page, 0.5f, 0.0f, 0.5f, 0.5f);
    const auto otherPage = RenderTestTexture::Make(256, 256);
    struct Case
    {
        const char* name;
        std::vector<std::shared_ptr<TTexture>> textures;
        size_t draws;
    };
    // Proxies of one page share a batch because they share its storage, but a proxy followed by
    // the page itself counts as a change. Going to no texture and back changes twice, hence 3
    // draws.
    const Case cases[] = {
        {"one texture", {page, page, page}, 1},
        {"two proxies of one page", {left, right, left}, 1},
        {"two pages", {page, otherPage}, 2},
        {"a proxy then its page itself", {left, page}, 2},
        {"no texture between textured quads", {page, nullptr, page}, 3},
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(renderer->BeginDraw());
        ASSERT_TRUE(renderer->Begin2d());
        // Cleared once the mode is open, so that Draws counts this row alone. It is read after
        // EndDraw because the last batch goes out only when the block closes.
        device->ClearCalls();
        float x = 0;
        for (const auto& texture : c.textures)
        {
            DrawQuad(texture, {x, 0, x + 10, 10});
            x += 10;
        }
        renderer->End2d();
        renderer->EndDraw();
        EXPECT_EQ(Draws(), c.draws) << c.name;
    }
}

TEST_F(TRendererTest, ProxyQuadsTakeTheirPartOfTheSharedStorage)
{
    const auto page = RenderTestTexture::Make(256, 256);
    const auto right = RenderTestTexture::MakeProxy(page, 0.5f, 0.25f, 0.5f, 0.25f);
    ASSERT_TRUE(renderer->BeginDraw());
    ASSERT_TRUE(renderer->Begin2d());
    DrawQuad(page, {0, 0, 10, 10});
    // Page first and proxy second do join one batch, so the last draw holds both quads: 2 × 6 = 12
    // vertices.
    DrawQuad(right, {10, 0, 20, 10});
    renderer->End2d();
    renderer->EndDraw();
    ASSERT_EQ(device->GetLastVertices().size(), 12 * sizeof(TVertexColorUv));
    const auto* v = reinterpret_cast<const TVertexColorUv*>(device->GetLastVertices().data());
    // The second quad's triangles (0, 1, 2) and (0, 2, 3): corner 2 shows the proxy's far corner.
    EXPECT_EQ(v[2].u, 1.0f);
    // Vertex 6 is corner 0 of the second quad. A quad coordinate t becomes start + t × size, so
    // corner 2, at (1, 1), gives u 0.5 + 0.5 = 1 and v 0.25 + 0.25 = 0.5.
    EXPECT_EQ(v[6].u, 0.5f);
    EXPECT_EQ(v[6].v, 0.25f);
    EXPECT_EQ(v[8].u, 1.0f);
    EXPECT_EQ(v[8].v, 0.5f);
}

TEST_F(TRendererTest, FanQuadsBecomeOneTriangleListAndOtherFormatsFlush)
{
    const auto texture = RenderTestTexture::Make();
    ASSERT_TRUE(renderer->BeginDraw());
    ASSERT_TRUE(renderer->Begin2d());
    DrawQuad(texture, {0, 0, 10, 10});
    DrawQuad(texture, {10, 0, 20, 10});
    EXPECT_EQ(Draws(), 0u) << "batched until something changes";
    const TVertexNormalUv triangle[3] = {};
    // These vertices are 32 bytes against the quads' 24, so they cannot share a buffer. The quads
    // are flushed, and this triangle starts a batch of its own that is not drawn yet.
    renderer->DrawVertices(D3DPT_TRIANGLELIST, TVertexArray::CreateNormalUv(triangle, 3));
    EXPECT_EQ(device->CountCalls("DrawPrimitiveUP(4, 4, 24)"), 1u) << "the quads reach the device first";
    // A strip cannot join a batch: it is drawn at once.
    const TVertexNormalUv strip[4] = {};
    renderer->DrawVertices(D3DPT_TRIANGLESTRIP, TVertexArray::CreateNormalUv(strip, 4));
    // The strip pushes out the waiting triangle first, which keeps the order of the calls, and
    // then goes itself: 4 strip vertices make 2 triangles, and type 5 is D3DPT_TRIANGLESTRIP.
    EXPECT_EQ(device->CountCalls("DrawPrimitiveUP(4, 1, 32)"), 1u);
    EXPECT_EQ(device->CountCalls("DrawPrimitiveUP(5, 2, 32)"), 1u);
    renderer->End2d();
    renderer->EndDraw();
    EXPECT_EQ(Draws(), 3u);
}

TEST_F(TRendererTest, IndexedListsBatchAfterAPlainListIsFlushed)
{
    const auto texture = RenderTestTexture::Make();
    ASSERT_TRUE(renderer->BeginDraw());
    ASSERT_TRUE(renderer->Begin2d());
    // DrawIndexedVertices takes no texture, so the effect gets the one the quad uses; only the
    // step from plain to indexed then ends the batch.
    renderer->GetDefault2dEffect()->SetTexture(texture);
    const TestQuad quad(0, 0, 10, 10);
    const std::uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    DrawQuad(texture, quad);
    renderer->DrawIndexedVertices(D3DPT_TRIANGLELIST, quad.Array(), indices, 6);
    renderer->DrawIndexedVertices(D3DPT_TRIANGLELIST, quad.Array(), indices, 6);
    renderer->End2d();
    renderer->EndDraw();
    EXPECT_EQ(device->CountCalls("DrawPrimitiveUP(4, 2, 24)"), 1u);
    // The two indexed quads merge into 2 × 4 = 8 vertices and 12 indices, or 4 triangles. The
    // second quad's indices have to be raised by 4 to reach its own corners. Format 101 is
    // D3DFMT_INDEX16.
    EXPECT_EQ(device->CountCalls("DrawIndexedPrimitiveUP(4, 0, 8, 4, 101, 24)"), 1u);
}

TEST_F(TRendererTest, IndexListsTooLongForABatchGoStraightThrough)
{
    std::vector<TVertexColorUv> vertices(3);
    // 70002 indices are 23334 whole triangles, and i % 3 keeps each index within the 3 vertices,
    // so the length is the only thing unusual.
    std::vector<std::uint16_t> indices(70002);
    for (size_t i = 0; i < indices.size(); ++i)
        indices[i] = static_cast<std::uint16_t>(i % 3);
    ASSERT_TRUE(renderer->BeginDraw());
    ASSERT_TRUE(renderer->Begin2d());
    renderer->GetDefault2dEffect()->SetTexture(nullptr);
    renderer->DrawIndexedVertices(D3DPT_TRIANGLELIST, TVertexArray::CreateColorUv2d(vertices.data(), 3),
                                  indices.data(), static_cast<std::uint32_t>(indices.size()));
    EXPECT_EQ(device->CountCalls("DrawIndexedPrimitiveUP(4, 0, 3, 23334, 101, 24)"), 1u) << "drawn at once";
    renderer->End2d();
    renderer->EndDraw();
}

TEST_F(TRendererTest, IndicesPastTheirArrayAreRefused)
{
    const TestQuad quad(0, 0, 10, 10);
    // A quad has vertices 0 to 3, so 4 is the first index out of range; that one index refuses the
    // whole call.
    const std::uint16_t indices[3] = {0, 2, 4};
    ASSERT_TRUE(renderer->BeginDraw());
    ASSERT_TRUE(renderer->Begin2d());
    renderer->DrawIndexedVertices(D3DPT_TRIANGLELIST, quad.Array(), indices, 3);
    renderer->End2d();
    renderer->EndDraw();
    EXPECT_EQ(Draws(), 0u);
    EXPECT_TRUE(log.Contains("indices reach past its 4 vertices"));
}

TEST_F(TRendererTest, EachFurtherPassOfAnEffectChainIsItsOwnDraw)
{
    auto first = std::make_shared<TBasicEffect>();
    auto second = std::make_shared<TBasicEffect>();
    second->SetBlendMode(2);
    first->SetNextPass(second);
    ASSERT_TRUE(renderer->BeginDraw());
    ASSERT_TRUE(renderer->Begin3d());
    // In 3d mode the effect may be set inside the block, where 2d mode ignores it.
    renderer->SetEffect(first);
    const TVertexColorUv triangle[3] = {};
    renderer->DrawVertices(D3DPT_TRIANGLELIST, TVertexArray::CreateColorUv3d(triangle, 3));
    renderer->End3d();
    renderer->EndDraw();
    EXPECT_EQ(device->CountCalls("DrawPrimitiveUP(4, 1, 24)"), 2u);
}

} // namespace
} // namespace HV50
