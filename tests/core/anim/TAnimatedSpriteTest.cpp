// Animated sprites on the recording device: frames, timelines played by name, switches into
// another texture's timeline, and bounds that match the quad drawn.

#include "core/anim/TAnimatedSprite.h"

#include "core/anim/T2dAnimationInstance.h"
#include "core/base/TClock.h"
#include "core/render/TRenderer2dScope.h"
#include "core/render/TVertexArray.h"
#include "core/render/TextureGetters.h"
#include "tests/core/anim/AnimFixture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace HV50
{
namespace
{

// Current time in milliseconds as the clock sees it. The time source is a plain function with no
// context argument, so the value has to live outside the fixture; SetUp puts it back to 5000
// before each test.
std::int32_t s_now = 0;
std::int32_t SteppedNow()
{
    return s_now;
}

// A draw spec that only moves to (x, y), at scale 1, so positions read from the device need no
// further conversion.
TDrawSpec At(float x, float y)
{
    TDrawSpec spec;
    DrawSpecInit(spec, TVec2(x, y), 1.0f, 1.0f, 0);
    return spec;
}

class AnimatedSpriteTest : public AnimFixture
{
protected:
    // The stepped time source goes in before the clock is created and started, so the clock takes
    // its start from s_now and not from real time. The picture and both XML files must be on disk
    // before the waiting load at the end.
    void SetUp() override
    {
        AnimFixture::SetUp();
        s_now = 5000;
        m_previousSource = TClock::SetTimeSource(&SteppedNow);
        clock = TClock::Create();
        clock->Start();
        WriteSheet("sheet.png", 4);
        // The last key frame switches to the timeline "fast" of the texture "run".
        WriteSheetXml("walk.xml", "sheet.png", 4,
                      R"(<timeline name="main" frametime="100"><keyframe frame="1"/><keyframe frame="2"/>
                         <keyframe switchtotimeline=")" +
                          folder.Path("run") + R"(&lt;fast&gt;"/></timeline>)");
        // Frames count from 1 in the XML but from 0 in GetFrame, so this timeline shows 3 and then
        // 2. It starts on a frame that "main" does not show, which lets a test tell a real switch
        // from a continued walk.
        WriteSheetXml(
            "run.xml", "sheet.png", 4,
            R"(<timeline name="fast" frametime="50"><keyframe frame="4"/><keyframe frame="3"/></timeline>)");
        walk = TAnimatedTexture::GetAnimatedTexture(folder.Path("walk").c_str(), true);
        ASSERT_NE(walk, nullptr);
    }
    // Undoes SetUp backwards: the clock goes while its stepped source is still installed, then the
    // previous source returns for whatever runs next, and the base fixture closes last.
    void TearDown() override
    {
        clock.reset();
        TClock::SetTimeSource(m_previousSource);
        AnimFixture::TearDown();
    }

    // Draws one frame after moving time on, so the argument is the time since the previous draw
    // and 0 draws again at the same moment. The inner block ends the renderer scope before EndDraw
    // closes the frame. A failed assertion here leaves only this helper, not the calling test.
    void Draw(TSprite& sprite, std::int32_t milliseconds = 0)
    {
        s_now += milliseconds;
        ASSERT_TRUE(renderer->BeginDraw());
        {
            TRenderer2dScope scope;
            sprite.Draw(At(0, 0), -1);
        }
        renderer->EndDraw();
    }

    std::shared_ptr<TClock> clock;
    std::shared_ptr<TAnimatedTexture> walk;
    // What SetTimeSource returned in SetUp, kept so that TearDown can hand it back.
    TClock::TTimeSource m_previousSource = nullptr;
};

TEST_F(AnimatedSpriteTest, APlainPictureHasOneFrameAndNoTexture)
{
    const auto sprite = TAnimatedSprite::Create(0);
    EXPECT_STREQ(sprite->GetClassName(), "TAnimatedSprite");
    EXPECT_TRUE(sprite->IsA(TSprite::ClassId()));
    const std::shared_ptr<TTexture> plain = GetTexture(folder.Path("sheet.png").c_str());
    ASSERT_NE(plain, nullptr);
    // The frame is chosen before there is a picture, to show that the choice does not carry over:
    // a plain picture reports frame 0 of 1.
    sprite->SetFrame(3);
    sprite->SetImage(plain);
    EXPECT_EQ(sprite->GetTexture(), nullptr);
    EXPECT_EQ(sprite->GetFrame(), 0);
    EXPECT_EQ(sprite->GetFrameCount(), 1);

    sprite->SetImage(walk);
    EXPECT_EQ(sprite->GetTexture(), walk);
    EXPECT_EQ(sprite->GetFrameCount(), 4);
    sprite->SetFrame(-2);
    EXPECT_EQ(sprite->GetFrame(), 0) << "below -1 is ignored";
    sprite->SetFrame(2);
    // The sprite passes its frame on to the shared texture, so the selection can be read from the
    // texture's own data.
    EXPECT_EQ(walk->GetData().currentFrame, 2);
    sprite->SetFrame(9);
    EXPECT_EQ(sprite->GetFrame(), 9);
    EXPECT_EQ(walk->GetData().currentFrame, 2) << "past the frames: kept, not shown";
}

TEST_F(AnimatedSpriteTest, TimelinesPlayByNameAndSwitchIntoAnotherTexture)
{
    const auto sprite = TAnimatedSprite::Create(0);
    sprite->SetClock(clock);
    sprite->SetImage(walk);
    sprite->PlayAnimation("main");
    ASSERT_TRUE(sprite->IsAnimating(0));
    // Drawing is what moves the timeline on. At 0 ms the first key shows index 0, and at 100 ms
    // the second shows index 1.
    Draw(*sprite);
    EXPECT_EQ(sprite->GetFrame(), 0);
    Draw(*sprite, 100);
    EXPECT_EQ(sprite->GetFrame(), 1);
    // The switch names another texture: the next draw takes it, once, and shows its frames.
    Draw(*sprite, 100);
    // At 200 ms in all, the switch key is reached. The same draw already shows the first key of
    // "fast", frame 4 or index 3, and 50 ms later its second key gives index 2.
    ASSERT_NE(sprite->GetTexture(), walk);
    EXPECT_STREQ(sprite->GetTexture()->GetName().c_str(), folder.Path("run").c_str());
    EXPECT_EQ(sprite->GetFrame(), 3);
    // The draw has already consumed the pending texture, so taking it again yields null and the
    // switch cannot be applied twice.
    EXPECT_EQ(sprite->GetInstance()->TakePendingTexture(), nullptr);
    Draw(*sprite, 50);
    EXPECT_EQ(sprite->GetFrame(), 2);

    // An unknown name ends the timeline that was playing; "fast" does not run on behind it.
    sprite->PlayAnimation("no such timeline");
    EXPECT_EQ(sprite->GetInstance(), nullptr);
    EXPECT_FALSE(sprite->IsAnimating(-1));
}

TEST_F(AnimatedSpriteTest, IsAnimatingSearchesAnimatedChildrenAsDeepAsAsked)
{
    const auto top = TAnimatedSprite::Create(0);
    const auto child = TAnimatedSprite::Create(0);
    const auto grandchild = TAnimatedSprite::Create(0);
    // Only the lowest of three levels plays. Depth 0 looks at the top sprite alone and depth 1
    // stops at the child, so 2 is the first depth that reaches the grandchild; -1 sets no limit.
    top->AddChild(child, false);
    child->AddChild(grandchild, false);
    grandchild->SetImage(walk);
    grandchild->PlayAnimation("main");
    EXPECT_FALSE(top->IsAnimating(0));
    EXPECT_FALSE(top->IsAnimating(1));
    EXPECT_TRUE(top->IsAnimating(2));
    EXPECT_TRUE(top->IsAnimating(-1));

    // Children of other kinds are not searched.
    const auto plainParent = TSprite::Create(0, nullptr);
    const auto behindPlain = TAnimatedSprite::Create(0);
    behindPlain->SetImage(walk);
    behindPlain->PlayAnimation("main");
    plainParent->AddChild(behindPlain, false);
    const auto other = TAnimatedSprite::Create(0);
    // The playing sprite sits below a plain one. The unlimited depth in the check rules out depth
    // as the reason it is not found.
    other->AddChild(plainParent, false);
    EXPECT_FALSE(other->IsAnimating(-1));
}

TEST_F(AnimatedSpriteTest, BoundsOfATurnedScaledFrameWithATransformMatchTheDrawnQuad)
{
    folder.Write("xform.xml", R"(<seq><img name="sheet.png"/><framelist>
        <frame x="0" y="0" w="8" h="6" regx="4" regy="3" xform="0.5 0 0 0.5 10 0"/></framelist></seq>)");
    const auto texture = TAnimatedTexture::GetAnimatedTexture(folder.Path("xform").c_str(), true);
    ASSERT_NE(texture, nullptr);
    const auto sprite = TAnimatedSprite::Create(0);
    sprite->SetImage(texture);
    // The frame's half scale and the sprite's 3 x scale make the 8 x 6 cell 12 x 9. Turned by 30
    // degrees it spans 12 * 0.866 + 9 * 0.5, about 14.9 pixels across; without the frame's
    // transform it would be about 29.8, well over the limit of 18 checked at the end.
    DrawSpecInit(sprite->GetSpec(), TVec2(16.0f, 12.0f), 1.0f, 3.0f, 0);
    sprite->GetSpec().transform.Rotate(std::numbers::pi_v<float> / 6.0f);

    device->ClearCalls();
    Draw(*sprite);
    const std::vector<std::uint8_t>& bytes = device->GetLastVertices();
    // The device hands back raw bytes. They must divide into whole vertices, at least the four of
    // a quad, before the loop steps through them; memcpy avoids reading a vertex through a byte
    // pointer that may not be aligned for it.
    ASSERT_EQ(bytes.size() % sizeof(TVertexColorUv), 0u);
    ASSERT_GE(bytes.size(), 4 * sizeof(TVertexColorUv));
    // The limits start far outside the coordinates drawn here, each on the wrong side, so the
    // first vertex replaces all four.
    float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
    for (std::size_t offset = 0; offset < bytes.size(); offset += sizeof(TVertexColorUv))
    {
        TVertexColorUv vertex;
        std::memcpy(&vertex, bytes.data() + offset, sizeof vertex);
        left = std::min(left, vertex.x);
        top = std::min(top, vertex.y);
        right = std::max(right, vertex.x);
        bottom = std::max(bottom, vertex.y);
    }
    // Uses the same parent spec and last argument as Draw, so the bounds and the recorded vertices
    // share one coordinate space.
    const TRect rect = sprite->GetRect(At(0, 0), -1);
    // Pixel bounds: the drawn quad's extent, to the pixel.
    EXPECT_NEAR(rect.left, left, 1.0f);
    EXPECT_NEAR(rect.top, top, 1.0f);
    EXPECT_NEAR(rect.right, right, 1.0f);
    EXPECT_NEAR(rect.bottom, bottom, 1.0f);
    // The frame's half scale is in: a 3 x scaled 8 x 6 cell at half size spans about 12 pixels.
    EXPECT_LT(rect.right - rect.left, 18);
}

} // namespace
} // namespace HV50
