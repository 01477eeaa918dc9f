// What the renderer, the texture tracker and the atlas do with animated textures.

#include "core/base/Settings.h"
#include "core/render/T2dEffect.h"
#include "core/render/TProxyTexture.h"
#include "core/render/TRenderer2dScope.h"
#include "core/render/TTextureAtlas.h"
#include "core/render/TTextureAtlasData.h"
#include "core/render/TTextureTracker.h"
#include "core/render/TextureGetters.h"
#include "core/sprite/TSprite.h"
#include "tests/core/anim/AnimFixture.h"
#include "tests/core/render/RendererFixture.h"

#include <set>

namespace HV50
{
namespace
{

// Each test starts with a four-cell sheet, grey 40, 80, 120 and 160, and an animation with one
// frame per cell, fetched by its path without the extension.
class AnimatedTextureRender : public AnimFixture
{
protected:
    void SetUp() override
    {
        AnimFixture::SetUp();
        WriteSheet("sheet.png", 4);
        WriteSheetXml("walk.xml", "sheet.png", 4);
        texture = TAnimatedTexture::GetAnimatedTexture(folder.Path("walk").c_str(), true);
        ASSERT_NE(texture, nullptr);
    }

    std::shared_ptr<TAnimatedTexture> texture;
};

TEST_F(AnimatedTextureRender, BindingAnAnimatedTextureBindsItsCurrentFrame)
{
    TRendererState& state = renderer->GetState();
    texture->SetFrame(2);
    const auto frame2 = texture->GetCurrentFrameTexture();
    // SetTexture swaps the animation for its current frame and returns that. The frame is only a
    // part of the sheet, so the texture actually bound is the whole image.
    EXPECT_EQ(state.SetTexture(texture), frame2);
    EXPECT_EQ(state.requestedTexture, frame2);
    EXPECT_EQ(state.boundTexture, texture->GetWholeImage());
    // Frame −1 selects no frame, so there is nothing to request and the earlier request is
    // cleared.
    texture->SetFrame(-1);
    EXPECT_EQ(state.SetTexture(texture), nullptr);
    EXPECT_EQ(state.requestedTexture, nullptr);

    // An effect showing the animation draws whatever frame is selected when it draws.
    const TestQuad quad(0, 0, 8, 6);
    ASSERT_TRUE(renderer->BeginDraw());
    {
        // The inner block ends the scope before EndDraw is called.
        TRenderer2dScope scope;
        texture->SetFrame(1);
        renderer->GetDefault2dEffect()->SetTexture(texture);
        renderer->DrawVertices(D3DPT_TRIANGLEFAN, quad.Array());
        EXPECT_EQ(state.requestedTexture, FindTexture(folder.Path("walk[1]").c_str()));
    }
    renderer->EndDraw();
}

// Memory is counted by the surface that holds the pixels. Frames 0 and 3 and the frame texture
// itself all resolve to the sheet, so three touches add its bytes once.
TEST_F(AnimatedTextureRender, TrackerCountsTheSheetOnceForAllFrames)
{
    SetSetting("virtualvram", "100000000");
    TTextureTracker& tracker = TTextureTracker::GetInstance();
    tracker.BeginFrame();
    texture->SetFrame(0);
    EXPECT_EQ(TTextureTracker::ResolveSurface(texture), texture->GetWholeImage());
    tracker.Touch(texture);
    texture->SetFrame(3);
    tracker.Touch(texture);
    tracker.Touch(texture->GetCurrentFrameTexture());
    EXPECT_EQ(tracker.GetFrameBytes(),
              static_cast<std::uint32_t>(TTextureTracker::StorageBytes(texture->GetWholeImage())));
    // Rules out that the equality above holds merely because both sides are zero.
    EXPECT_GT(tracker.GetFrameBytes(), 0u);
    texture->SetFrame(-1);
    EXPECT_EQ(TTextureTracker::ResolveSurface(texture), nullptr);
    // The tracker comes from GetInstance, not from the fixture, so its counts are cleared by hand.
    tracker.Reset();
}

TEST_F(AnimatedTextureRender, AtlasPacksFramesAndSharesRepeatedRectangles)
{
    // Frames 1 and 3 show the same cell.
    folder.Write("repeat.xml", R"X(<seq><img name="sheet.png"/><framelist>
        <frame x="0" w="8" h="6"/><frame x="8" w="8" h="6"/><frame x="0" w="8" h="6"/><frame x="24" w="8" h="6"/>
        </framelist></seq>)X");
    const TString name = folder.Path("repeat").c_str();
    const auto atlas = TTextureAtlas::Create("");
    atlas->AddImage(name);
    atlas->Build(true);
    const TTextureAtlasData& data = atlas->GetData();
    EXPECT_EQ(data.pages.size(), 1u);
    // Each frame gets its own proxy, while frames 0 and 2 (counted from 0), both cut from x = 0,
    // share one place on the page: four proxies, three rectangles.
    ASSERT_EQ(data.proxies.size(), 4u);
    std::set<std::tuple<int, int, int, int>> places;
    for (const auto& proxy : data.proxies)
        places.insert(
            {proxy->GetRect().left, proxy->GetRect().top, proxy->GetRect().right, proxy->GetRect().bottom});
    EXPECT_EQ(places.size(), 3u);
    ASSERT_EQ(data.keptAnimations.size(), 1u);

    // The animation now draws its frames from the page, found by its plain name.
    const auto animation = TAnimatedTexture::GetAnimatedTexture(name, true);
    // The lookup has to return the very object the atlas kept, not a newly loaded animation.
    ASSERT_EQ(animation, data.keptAnimations[0]);
    const auto frame0 = std::static_pointer_cast<TProxyTexture>(FindTexture(name + "[0]"));
    const auto frame2 = std::static_pointer_cast<TProxyTexture>(FindTexture(name + "[2]"));
    ASSERT_NE(frame0, nullptr);
    ASSERT_NE(frame2, nullptr);
    EXPECT_NE(frame0, frame2);
    EXPECT_EQ(frame0->GetRect(), frame2->GetRect());
    EXPECT_EQ(frame0->GetSource(), data.pages[0]);
    animation->SetFrame(2);
    EXPECT_EQ(animation->GetCurrentFrameTexture(), frame2);
    // Frame 3's pixels were copied from its own cell: grey 160.
    const auto frame3 = FindTexture(name + "[3]");
    ASSERT_NE(frame3, nullptr);
    std::uint32_t* pixels = nullptr;
    std::int32_t pitch = 0;
    const TRect place = std::static_pointer_cast<TProxyTexture>(frame3)->GetRect();
    ASSERT_TRUE(data.pages[0]->Lock(pixels, pitch, TTexture::LockReadOnly));
    // The pitch counts pixels here, not bytes, as it indexes 32-bit values directly. The pixel is
    // copied out because the pointer is only good until Unlock.
    const std::uint32_t pixel = pixels[static_cast<std::size_t>(place.top) * pitch + place.left];
    data.pages[0]->Unlock();
    // Cell 3 is filled with 40 × (3 + 1) = 160, which is 0xA0 in each colour byte, below an alpha
    // of 255.
    EXPECT_EQ(pixel, 0xFFA0A0A0u);
}

} // namespace
} // namespace HV50
