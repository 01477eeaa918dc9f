/*
 * Checks the sprite, draw spec and animated bindings against real engine sprites. Sprite builds a
 * binding whose texture writes its name to m_drawn when drawn, and Drawn turns one draw of a tree
 * into a list of names, so order and visibility can be compared directly. Most other checks change
 * something through the binding and read it from the engine object behind it, which shows that the
 * two share one state. Bindings that hold nothing must answer neutral values and write to the log,
 * which m_log captures.
 */
#include "core/anim/TAnimatedSprite.h"
#include "core/anim/TAnimatedTexture.h"
#include "core/base/TClock.h"
#include "core/sprite/TSprite.h"
#include "game/framework/qlCAnimatedSpriteKV.h"
#include "game/framework/qlCAnimatedTextureKV.h"
#include "game/framework/qlCClockKV.h"
#include "game/framework/qlCKorvaneEngineFactory.h"
#include "game/framework/qlCSpriteKV.h"
#include "game/framework/qlCTextureKV.h"
#include "game/framework/qlIDrawSpec.h"
#include "tests/core/anim/AnimFixture.h"
#include "tests/core/sprite/SpriteTestTexture.h"

#include <gtest/gtest.h>
#include <numbers>

namespace HV50
{
namespace
{

class SpriteBindingTest : public AnimFixture
{
protected:
    // A sprite whose texture notes each draw under the name.
    std::shared_ptr<qlISprite> Sprite(const char* name, int layer)
    {
        // The texture keeps the address of m_drawn, so the list is a fixture member and outlives
        // the sprites a test body makes. Each picture is 20 x 10.
        return m_factory.CreateSpriteFromTexture(
            std::make_shared<qlCTextureKV>(SpriteTestTexture::Make(name, &m_drawn, 20, 10)), layer);
    }
    std::vector<std::string> Drawn(qlISprite& sprite)
    {
        // Emptied first, so the result holds the names from this draw alone.
        m_drawn.clear();
        sprite.Draw();
        std::vector<std::string> names;
        for (const auto& entry : m_drawn)
        {
            names.push_back(entry.name);
        }
        return names;
    }
    bool Logged(const std::string& text) const { return m_log.Text().find(text) != std::string::npos; }

    qlCKorvaneEngineFactory m_factory;
    std::vector<SpriteTestTexture::TDrawn> m_drawn;
    LogCapture m_log;
};

TEST_F(SpriteBindingTest, ANewSpriteStandsAtTheOriginOnItsLayer)
{
    const auto empty = m_factory.CreateSprite();
    ASSERT_NE(empty->GetEngineSprite(), nullptr);
    EXPECT_EQ(empty->GetEngineSprite()->GetLayer(), 0);
    // A sprite made without a picture still returns a texture object, with a size of 0 x 0.
    EXPECT_EQ(empty->GetTexture()->GetWidth(), 0);
    EXPECT_EQ(empty->GetTexture()->GetHeight(), 0);
    // Positions carry 1 as their third component, which is what lets a 3 x 3 matrix move them.
    EXPECT_EQ(empty->GetPosition(), qlV3d(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(Sprite("a", 7)->GetEngineSprite()->GetLayer(), 7);
}

TEST_F(SpriteBindingTest, SetRotationDropsTheScaleAndRotateKeepsIt)
{
    const auto sprite = Sprite("a", 0);
    qlV3d position(30.0f, 40.0f, 1.0f);
    sprite->SetPosition(&position);
    sprite->GetDrawSpec()->SetScale(2.0f, 3.0f);
    // A reference to the live transform, so the checks below see each change without fetching it
    // again.
    const TMat3& m = sprite->GetEngineSprite()->GetSpec().transform;

    sprite->Rotate(std::numbers::pi_v<float> / 2.0f);
    // A quarter turn moves the scale off the diagonal, so it is measured as the length of each
    // row: 2 for the first and 3 for the second.
    EXPECT_NEAR(std::hypot(m.m[0][0], m.m[0][1]), 2.0f, 1e-5f);
    EXPECT_NEAR(std::hypot(m.m[1][0], m.m[1][1]), 3.0f, 1e-5f);
    EXPECT_EQ(sprite->GetPosition(), position);

    // Writes a plain rotation over the first two rows, which loses the scale of 2 and 3. The third
    // row, holding the position, stays.
    sprite->SetRotation(0.0f);
    EXPECT_EQ(m.m[0][0], 1.0f);
    EXPECT_EQ(m.m[0][1], 0.0f);
    EXPECT_EQ(m.m[0][2], 0.0f);
    EXPECT_EQ(m.m[1][0], 0.0f);
    EXPECT_EQ(m.m[1][1], 1.0f);
    EXPECT_EQ(m.m[1][2], 0.0f);
    EXPECT_EQ(sprite->GetPosition(), position);

    const auto copy = Sprite("b", 0);
    std::shared_ptr<qlISprite> source = sprite;
    copy->SetTransform(source);
    // The copy stood at the origin, so this position can only have come from the source.
    EXPECT_EQ(copy->GetPosition(), position);
}

TEST_F(SpriteBindingTest, DrawSpecViewsShowTheSpritesOwnSpec)
{
    const auto sprite = Sprite("a", 0);
    const auto first = sprite->GetDrawSpec();
    const auto second = sprite->GetDrawSpec();
    // Each call makes a new view, so views must not be compared to find out whether they show the
    // same sprite.
    EXPECT_NE(first, second);
    EXPECT_EQ(first->GetEngineDrawSpec(), &sprite->GetEngineSprite()->GetSpec());
    first->SetSourceRect(10, 20, 30, 40);
    // The four numbers are x, y, width and height, while the rectangle holds edges: 10 + 30 = 40
    // and 20 + 40 = 60. The second view sees it because both point at one spec.
    EXPECT_EQ(second->GetSourceRect(), qlRect(10, 20, 40, 60));
    EXPECT_EQ(sprite->GetEngineSprite()->GetSpec().flags, TDrawSpec::UseSourceRect);
    second->SetMirror(true);
    EXPECT_EQ(sprite->GetEngineSprite()->GetSpec().flags, TDrawSpec::UseSourceRect | TDrawSpec::MirrorX);
}

TEST_F(SpriteBindingTest, TreesDrawByLayerAndHiddenSpritesDrawNothing)
{
    const auto parent = Sprite("parent", 0);
    const auto front = Sprite("front", 2);
    const auto back = Sprite("back", -1);
    parent->AddChild(front);
    parent->AddChild(back);
    // Children on a negative layer are drawn before their parent and the others after it, in
    // rising layer order: -1, the parent, then 2.
    EXPECT_EQ(Drawn(*parent), (std::vector<std::string>{"back", "parent", "front"}));

    // A child on layer 0 still comes after its parent. Changing the layers of attached children
    // must also change the draw order, without adding them again.
    front->SetLayer(0);
    back->SetLayer(1);
    EXPECT_EQ(Drawn(*parent), (std::vector<std::string>{"parent", "front", "back"}));

    parent->SetVisible(false);
    EXPECT_FALSE(parent->IsVisible());
    // Hiding the parent hides the whole tree, although the children's own visibility was not
    // changed.
    EXPECT_TRUE(Drawn(*parent).empty());
    parent->SetVisible(true);

    parent->RemoveChild(front);
    EXPECT_EQ(Drawn(*parent), (std::vector<std::string>{"parent", "back"}));
    parent->ClearChildren();
    // With the children gone the parent itself still draws.
    EXPECT_EQ(Drawn(*parent), std::vector<std::string>{"parent"});
}

TEST_F(SpriteBindingTest, TexturesAreSharedWithTheSprite)
{
    const auto sprite = Sprite("a", 0);
    EXPECT_EQ(sprite->GetTexture()->GetWidth(), 20);
    std::shared_ptr<qlITexture> other =
        std::make_shared<qlCTextureKV>(SpriteTestTexture::Make("b", &m_drawn, 4, 4));
    sprite->SetTexture(other);
    EXPECT_EQ(sprite->GetTexture()->GetEngineTexture(), other->GetEngineTexture());
    EXPECT_EQ(Drawn(*sprite), std::vector<std::string>{"b"});
    // Bounds in the parent's space: the 4 x 4 picture centred on (50, 60) inside a parent at (100, 0).
    const auto parent = Sprite("parent", 0);
    qlV3d at(100.0f, 0.0f, 1.0f);
    parent->SetPosition(&at);
    parent->AddChild(sprite);
    qlV3d inside(50.0f, 60.0f, 1.0f);
    sprite->SetPosition(&inside);
    const qlRect bounds = sprite->GetRect();
    // Only the size is checked here; moving the sprite and its parent must not change it.
    EXPECT_EQ(bounds.right - bounds.left, 4);
    EXPECT_EQ(bounds.bottom - bounds.top, 4);
}

TEST_F(SpriteBindingTest, ABindingOverNoSpriteLogsEachCall)
{
    qlCSpriteKV sprite(nullptr);
    sprite.Draw();
    qlPoint point(1, 1);
    EXPECT_FALSE(sprite.HitTest(&point, 0));
    // The draw spec is a real null here, unlike the texture getters, which return an empty object.
    EXPECT_EQ(sprite.GetDrawSpec(), nullptr);
    sprite.AddChild(nullptr);
    EXPECT_TRUE(Logged("qlCSpriteKV::Draw: the binding holds no sprite"));
    EXPECT_TRUE(Logged("qlCSpriteKV::HitTest: the binding holds no sprite"));
    const auto real = Sprite("a", 0);
    // The binding exists but has no engine sprite to attach. The call is refused with a message
    // about the other sprite, and the child list stays empty.
    real->AddChild(std::make_shared<qlCSpriteKV>(nullptr));
    EXPECT_TRUE(Logged("qlCSpriteKV::AddChild: the other sprite has no engine sprite"));
    EXPECT_TRUE(real->GetEngineSprite()->GetChildren().empty());
}

TEST_F(SpriteBindingTest, AnimatedTexturesTakeMinusOneAndIgnoreFramesOutOfRange)
{
    WriteSheet("sheet.png", 3);
    WriteSheetXml("walk.xml", "sheet.png", 3);
    // The path is given without an extension, although the file written above is walk.xml.
    const auto texture = m_factory.LoadAnimatedTexture(folder.Path("walk").c_str());
    ASSERT_NE(texture->GetEngineTexture(), nullptr);
    // Waits for the load, so that the sheet's three frames are known before frames are chosen.
    texture->GetEngineTexture()->LoadAndWait();
    TAnimatedTexture& engine = *texture->GetEngineTexture();
    texture->SetFrame(2);
    EXPECT_EQ(engine.GetData().currentFrame, 2);
    // With three frames, 0 to 2 are valid and -1 is allowed as well. The values tried are the
    // nearest ones outside, -2 and 3, and one far off; each must leave frame 2 in place.
    for (const int ignored : {-2, 3, 100})
    {
        texture->SetFrame(ignored);
        EXPECT_EQ(engine.GetData().currentFrame, 2) << ignored;
    }
    texture->SetFrame(-1);
    EXPECT_EQ(engine.GetData().currentFrame, -1);

    const auto missing = m_factory.LoadAnimatedTexture(folder.Path("nothing").c_str());
    // A file that cannot be found still gives a binding, so a caller has to look at the engine
    // texture to learn that loading failed.
    EXPECT_EQ(missing->GetEngineTexture(), nullptr);
    missing->SetFrame(0);
    EXPECT_TRUE(Logged("qlCAnimatedTextureKV::SetFrame: the binding holds no texture"));
}

TEST_F(SpriteBindingTest, AnimatedSpritesShowANewTextureFromItsFirstFrame)
{
    WriteSheet("sheet.png", 3);
    WriteSheetXml("walk.xml", "sheet.png", 3);
    auto texture = m_factory.LoadAnimatedTexture(folder.Path("walk").c_str());
    texture->GetEngineTexture()->LoadAndWait();
    const auto sprite = m_factory.CreateAnimatedSprite(4);
    // The cast reaches the engine sprite and relies on the factory returning exactly this class.
    auto* binding = static_cast<qlCAnimatedSpriteKV*>(sprite.get());
    TAnimatedSprite& engine = *binding->GetEngineSprite();
    EXPECT_EQ(engine.GetLayer(), 4);
    EXPECT_EQ(sprite->GetPosition(), qlV3d(0.0f, 0.0f, 1.0f));

    // Moved off frame 0 first; otherwise the reset done by SetTexture would not show.
    engine.SetFrame(2);
    sprite->SetTexture(texture);
    EXPECT_EQ(engine.GetFrame(), 0);
    EXPECT_EQ(sprite->GetAnimatedTexture()->GetEngineTexture(), texture->GetEngineTexture());

    // The timeline "main" plays when the texture has one.
    sprite->PlayAnimation();
    // The expected answer is taken from the texture itself, so the check holds whether or not the
    // sheet has that timeline.
    EXPECT_EQ(sprite->IsAnimating(), texture->GetEngineTexture()->GetTimeline("main") != nullptr);
    sprite->StopAnimation();
    EXPECT_FALSE(sprite->IsAnimating());

    const std::shared_ptr<TClock> clock = TClock::Create();
    sprite->SetClock(std::make_shared<qlCClockKV>(clock));
    // The engine sprite must use the very clock that was wrapped, not a copy with a time of its
    // own.
    EXPECT_EQ(engine.GetClock(), clock);
    qlV3d at(5.0f, 6.0f, 1.0f);
    sprite->SetPosition(&at);
    // The position lies in the third row of the matrix, with x in column 0.
    EXPECT_EQ(sprite->GetDrawSpec()->GetEngineDrawSpec()->transform.m[2][0], 5.0f);

    qlCAnimatedSpriteKV none(nullptr);
    EXPECT_FALSE(none.IsAnimating());
    EXPECT_TRUE(Logged("qlCAnimatedSpriteKV::IsAnimating: the binding holds no sprite"));
}

} // namespace
} // namespace HV50
