/*
 * Checks that the fake sprites and textures of the test kit follow the same rules as the engine
 * bindings, along with the draw spec view, which is tested on plain specs. Sprites are made
 * through the global factory, as game code would, and the same objects are then inspected through
 * m_fakes.factory. Its lists are in order of creation, so index 0 is the first sprite a test
 * makes. Textures have to be added to the fake factory before they are loaded by path.
 */
#include "game/framework/qlCDrawSpecKV.h"
#include "game/framework/qlIEngineFactory.h"
#include "tests/game/framework/kit/ScopedFrameworkFakes.h"

#include <gtest/gtest.h>
#include <numbers>

namespace HV50
{
namespace
{

class SpriteKitTest : public ::testing::Test
{
protected:
    // Built anew for each test, so recorded calls and indexes start from nothing.
    ScopedFrameworkFakes m_fakes;
};

TEST_F(SpriteKitTest, SourceRectanglesReplaceTheFlagsAndMirrorSetsItsBitAgain)
{
    TDrawSpec spec;
    // Three flags are set beforehand to show that SetSourceRect replaces the whole set instead of
    // adding its own bit.
    spec.flags = TDrawSpec::MirrorX | TDrawSpec::MirrorY | TDrawSpec::CustomPivot;
    qlCDrawSpecKV view(&spec);
    view.SetSourceRect(10, 20, 30, 40);
    EXPECT_EQ(view.GetSourceRect(), qlRect(10, 20, 40, 60));
    EXPECT_EQ(spec.flags, TDrawSpec::UseSourceRect);
    // SetMirror touches only its own bit, so a mirror has to be set after the source rectangle or
    // it is lost.
    view.SetMirror(true);
    EXPECT_EQ(spec.flags, TDrawSpec::UseSourceRect | TDrawSpec::MirrorX);
    view.SetMirror(false);
    EXPECT_EQ(spec.flags, TDrawSpec::UseSourceRect);

    TDrawSpec other;
    other.source = TRect(1, 2, 3, 4);
    other.flags = TDrawSpec::MirrorX;
    spec.flags = TDrawSpec::MirrorY;
    // Only the rectangle is taken from the other spec: its MirrorX does not come across, and the
    // MirrorY set here is dropped.
    view.SetSourceRect(std::make_shared<qlCDrawSpecKV>(&other));
    EXPECT_EQ(spec.source, TRect(1, 2, 3, 4));
    EXPECT_EQ(spec.flags, TDrawSpec::UseSourceRect);
    spec.flags = 0;
    // This overload takes edges, so the numbers are stored unchanged; the one with four integers
    // takes a width and a height.
    view.SetSourceRect(qlRect(5, 6, 7, 8));
    EXPECT_EQ(spec.source, TRect(5, 6, 7, 8));
    EXPECT_EQ(spec.flags, TDrawSpec::UseSourceRect);
}

TEST_F(SpriteKitTest, ColourSetsTheAlphaAndScaleOnlyTheDiagonal)
{
    TDrawSpec spec;
    // Turned first, so that the entries off the diagonal are not 0 and a change to them would
    // show.
    spec.transform.Rotate(0.5f);
    const float offDiagonal = spec.transform.m[0][1];
    qlCDrawSpecKV view(&spec);
    view.SetColour(qlCColourKV(0.25f, 0.5f, 0.75f, 0.5f));
    EXPECT_EQ(spec.alpha, 0.5f);
    EXPECT_EQ(view.GetColour(), qlCColourKV(0.25f, 0.5f, 0.75f, 0.5f));
    view.SetScale(2.0f, 3.0f);
    // The scale is written over the diagonal and not multiplied in: the cosine of 0.5, about 0.88,
    // is replaced by 2.
    EXPECT_EQ(spec.transform.m[0][0], 2.0f);
    EXPECT_EQ(spec.transform.m[1][1], 3.0f);
    EXPECT_EQ(spec.transform.m[0][1], offDiagonal);
}

TEST_F(SpriteKitTest, RotationKeepsThePositionAndSetRotationDropsTheScale)
{
    const auto sprite = GetEngineFactory()->CreateSprite();
    EXPECT_EQ(sprite->GetPosition(), qlV3d(0.0f, 0.0f, 1.0f));
    qlV3d position(30.0f, 40.0f, 1.0f);
    sprite->SetPosition(&position);
    sprite->GetDrawSpec()->SetScale(2.0f, 2.0f);

    sprite->Rotate(std::numbers::pi_v<float> / 2.0f);
    const TMat3& m = sprite->GetDrawSpec()->GetEngineDrawSpec()->transform;
    // After a quarter turn the diagonal is close to 0 and the scale of 2 sits in the other column,
    // so the row length is what proves that it was kept.
    EXPECT_NEAR(m.m[0][0], 0.0f, 1e-6f);
    EXPECT_NEAR(std::hypot(m.m[0][0], m.m[0][1]), 2.0f, 1e-6f);
    EXPECT_EQ(sprite->GetPosition(), position);

    sprite->SetRotation(0.0f);
    EXPECT_EQ(m.m[0][0], 1.0f);
    EXPECT_EQ(m.m[0][1], 0.0f);
    EXPECT_EQ(m.m[1][0], 0.0f);
    EXPECT_EQ(m.m[1][1], 1.0f);
    EXPECT_EQ(sprite->GetPosition(), position);
}

TEST_F(SpriteKitTest, HiddenSpritesDrawNothingChildrenIncluded)
{
    const auto parent = GetEngineFactory()->CreateSprite();
    const auto child = GetEngineFactory()->CreateSprite();
    parent->AddChild(child);
    parent->Draw();
    parent->SetVisible(false);
    parent->Draw();
    EXPECT_FALSE(parent->IsVisible());
    // The second Draw is missing from the list because a hidden sprite returns before recording
    // it. The child therefore also has just the one Draw from the first call.
    EXPECT_EQ(m_fakes.factory.sprites[0]->calls,
              (std::vector<std::string>{"AddChild", "Draw", "SetVisible(0)"}));
    EXPECT_EQ(m_fakes.factory.sprites[1]->calls, std::vector<std::string>{"Draw"});
}

TEST_F(SpriteKitTest, HitTestsReadTheMaskThroughTheTransform)
{
    // A 4 x 2 texture whose right half is transparent.
    const auto texture = m_fakes.factory.AddTexture("pictures/key.png", 4, 2);
    // One alpha value per pixel, row by row: two opaque and two clear in each row of four.
    texture->mask = {255, 255, 0, 0, 255, 255, 0, 0};
    const auto sprite =
        GetEngineFactory()->CreateSpriteFromTexture(GetEngineFactory()->LoadTexture("pictures/key.png"), 2);
    EXPECT_EQ(m_fakes.factory.sprites[0]->layer, 2);
    qlV3d position(100.0f, 50.0f, 1.0f);
    sprite->SetPosition(&position);
    // The picture is centred on the position: 100 - 2 = 98 to 102 across, and 50 - 1 = 49 to 51
    // down.
    EXPECT_EQ(sprite->GetRect(), qlRect(98, 49, 102, 51));

    const struct
    {
        qlPoint point;
        // The misses cover different reasons: (100, 49) is the first clear column, (97, 49) lies
        // left of the picture, and (98, 51) is on the bottom edge, which no longer belongs to it.
        bool hit;
    } cases[] = {
        {{98, 49}, true}, {{99, 50}, true}, {{100, 49}, false}, {{97, 49}, false}, {{98, 51}, false}};
    for (const auto& c : cases)
    {
        qlPoint point = c.point;
        EXPECT_EQ(sprite->HitTest(&point, 128), c.hit) << point.x << ", " << point.y;
    }

    // Scaled by 2 the opaque half covers 96 to 99.
    sprite->GetDrawSpec()->SetScale(2.0f, 2.0f);
    // Points are taken back through the scale: the picture now starts at 96, so 97 falls in column
    // 0, while 101 below is 5 / 2 = 2.5, in the clear column 2.
    qlPoint scaled(97, 48);
    EXPECT_TRUE(sprite->HitTest(&scaled, 128));
    qlPoint beyond(101, 48);
    EXPECT_FALSE(sprite->HitTest(&beyond, 128));
}

TEST_F(SpriteKitTest, AnimatedAndEffectSpritesFollowTheirFlags)
{
    const auto walk = m_fakes.factory.AddAnimatedTexture("anims/walk.xml", 4);
    // Starts away from 0, so that the reset by SetTexture can be seen.
    walk->frame = 3;
    const auto sprite = GetEngineFactory()->CreateAnimatedSprite(1);
    auto texture = GetEngineFactory()->LoadAnimatedTexture("anims/walk.xml");
    sprite->SetTexture(texture);
    EXPECT_EQ(walk->frame, 0);
    texture->SetFrame(-1);
    EXPECT_EQ(walk->frame, -1);
    // Four frames make 0 to 3 valid, with -1 allowed too. Both -2 and 4 are ignored and the frame
    // stays at -1.
    texture->SetFrame(-2);
    texture->SetFrame(4);
    EXPECT_EQ(walk->frame, -1);
    sprite->PlayAnimation();
    EXPECT_TRUE(sprite->IsAnimating());
    // Without the main timeline, PlayAnimation has to end the running animation and not leave the
    // sprite animating.
    walk->hasMain = false;
    sprite->PlayAnimation();
    EXPECT_FALSE(sprite->IsAnimating());

    const auto sparkle = GetEngineFactory()->CreateFxSprite("fx/sparkle.lua", 3);
    EXPECT_FALSE(sparkle->IsDone());
    // The test decides when the effect is over. Restart clears the mark again and counts the call.
    m_fakes.factory.fxSprites[0]->done = true;
    EXPECT_TRUE(sparkle->IsDone());
    sparkle->Restart();
    EXPECT_FALSE(sparkle->IsDone());
    EXPECT_EQ(m_fakes.factory.fxSprites[0]->restarts, 1);
    // Effects made from different scripts share one task object in the fake factory.
    EXPECT_EQ(sparkle->GetAnimTask(), GetEngineFactory()->CreateFxSprite("fx/other.lua", 0)->GetAnimTask());
}

} // namespace
} // namespace HV50
