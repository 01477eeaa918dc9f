/*
 * Builds small trees of sprites whose test textures append to one shared list when they are drawn,
 * so that order, nesting and combined specs can be read back from it. A test links its sprites,
 * draws the root and compares the names or specs left behind. Later tests need no drawing: they
 * ask for bounds, for hits at single points and for the number of sprites alive. A depth of -1
 * covers the whole tree, 0 stays with the sprite itself, and higher values admit that many levels
 * below it.
 */
#include "core/base/Settings.h"
#include "core/sprite/TSprite.h"
#include "tests/core/sprite/SpriteTestTexture.h"

#include <gtest/gtest.h>

namespace HV50
{
namespace
{

class SpriteTree : public ::testing::Test
{
protected:
    std::shared_ptr<TSprite> Child(const std::string& name, std::int32_t layer)
    {
        // The texture gets the address of the fixture's list, so sprites must not be drawn once
        // the fixture is gone; the tests hold them in locals, which die earlier.
        return TSprite::Create(layer, SpriteTestTexture::Make(name, &drawn));
    }
    std::vector<std::string> DrawnNames(TSprite& sprite, std::int32_t depth)
    {
        drawn.clear();
        TDrawSpec spec;
        DrawSpecInit(spec, TVec2(0.0f, 0.0f), 1.0f, 1.0f, 0);
        sprite.Draw(spec, depth);
        std::vector<std::string> names;
        for (const SpriteTestTexture::TDrawn& entry : drawn)
            names.push_back(entry.name);
        return names;
    }
    static TDrawSpec At(float x, float y)
    {
        TDrawSpec spec;
        DrawSpecInit(spec, TVec2(x, y), 1.0f, 1.0f, 0);
        return spec;
    }

    std::vector<SpriteTestTexture::TDrawn> drawn;
};

using Names = std::vector<std::string>;

TEST_F(SpriteTree, ChildrenDrawBehindAndInFrontByLayer)
{
    const auto parent = Child("parent", 0);
    const auto c3 = Child("3", 3), cm1 = Child("-1", -1), c0 = Child("0", 0), cm2 = Child("-2", -2);
    for (const auto& child : {c3, cm1, c0, cm2})
        parent->AddChild(child, false);
    EXPECT_EQ(DrawnNames(*parent, -1), (Names{"-2", "-1", "parent", "0", "3"}));
    EXPECT_EQ(DrawnNames(*parent, 0), (Names{"parent"}));
    EXPECT_EQ(cm2->GetParent(), parent.get());

    // A grandchild needs two levels.
    cm2->AddChild(Child("grand", 1), false);
    EXPECT_EQ(DrawnNames(*parent, 1), (Names{"-2", "-1", "parent", "0", "3"}));
    // Layers count among siblings only: grand has layer 1 yet comes right after -2 and before -1,
    // since a subtree is drawn in one piece.
    EXPECT_EQ(DrawnNames(*parent, 2), (Names{"-2", "grand", "-1", "parent", "0", "3"}));

    // An invisible sprite hides its subtree.
    cm2->SetVisible(false);
    EXPECT_EQ(DrawnNames(*parent, -1), (Names{"-1", "parent", "0", "3"}));
    parent->SetVisible(false);
    EXPECT_TRUE(DrawnNames(*parent, -1).empty());
}

TEST_F(SpriteTree, EqualLayersKeepInsertionOrderThroughResorts)
{
    const auto parent = Child("parent", 0);
    const auto a = Child("a", 1), b = Child("b", 1), c = Child("c", 1), d = Child("d", 0);
    for (const auto& child : {a, b, c, d})
        parent->AddChild(child, false);
    parent->SortChildren();
    // Without deferral the list is sorted at once: d stood first with layer 0 and now moves to the
    // end, past the three sprites of layer 1.
    d->SetLayer(2, false);
    EXPECT_EQ(DrawnNames(*parent, -1), (Names{"parent", "a", "b", "c", "d"}));
    b->SetLayer(5, true); // deferred: the order stays until the next sort
    EXPECT_EQ(DrawnNames(*parent, -1), (Names{"parent", "a", "b", "c", "d"}));
    parent->SortChildren();
    EXPECT_EQ(DrawnNames(*parent, -1), (Names{"parent", "a", "c", "d", "b"}));
}

TEST_F(SpriteTree, DeferredSortLeavesABehindChildInFrontUntilSorted)
{
    const auto parent = Child("parent", 0);
    parent->AddChild(Child("2", 2), false);
    parent->AddChild(Child("-1", -1), true);
    // The unsorted list is 2, -1, and drawing follows it: -1 appears after the parent despite its
    // negative layer.
    EXPECT_EQ(DrawnNames(*parent, -1), (Names{"parent", "2", "-1"}));
    parent->SortChildren();
    EXPECT_EQ(DrawnNames(*parent, -1), (Names{"-1", "parent", "2"}));
}

TEST_F(SpriteTree, AddChildIsIdempotentOrMoves)
{
    const auto first = Child("first", 0), second = Child("second", 0);
    const auto a = Child("a", 1), b = Child("b", 1);
    first->AddChild(a, false);
    first->AddChild(b, false);
    first->AddChild(a, false); // already ours: no duplicate, no move to the end
    EXPECT_EQ(DrawnNames(*first, -1), (Names{"first", "a", "b"}));

    // A sprite has one parent at a time, so adding it here also takes it out of first's list.
    second->AddChild(a, false);
    EXPECT_EQ(a->GetParent(), second.get());
    EXPECT_EQ(DrawnNames(*first, -1), (Names{"first", "b"}));
    EXPECT_EQ(DrawnNames(*second, -1), (Names{"second", "a"}));

    // By now a belongs to second, so first reports failure and leaves the link alone, as the
    // success of the next call shows.
    EXPECT_FALSE(first->RemoveChild(a));
    EXPECT_TRUE(second->RemoveChild(a));
    EXPECT_EQ(a->GetParent(), nullptr);
    first->RemoveAllChildren();
    EXPECT_EQ(b->GetParent(), nullptr);
    EXPECT_TRUE(first->GetChildren().empty());
}

TEST_F(SpriteTree, DrawConcatenatesSpecsDownTheTree)
{
    const auto parent = Child("parent", 0);
    const auto child = Child("child", 1);
    parent->AddChild(child, false);
    parent->GetSpec() = At(100.0f, 50.0f);
    // Scaling after placing leaves the parent's own position at (100, 50) and enlarges the offsets
    // below it: x is 100 + 2 * 10 = 120, y is 50 + 2 * 5 = 60.
    parent->GetSpec().transform.Scale(2.0f);
    parent->GetSpec().alpha = 0.5f;
    parent->GetSpec().flags = TDrawSpec::MirrorX;
    child->GetSpec() = At(10.0f, 5.0f);
    child->GetSpec().alpha = 0.5f;
    DrawnNames(*parent, -1);
    ASSERT_EQ(drawn.size(), 2u);
    // Entry 0 is the parent, entry 1 the child on layer 1; alpha multiplies to 0.5 * 0.5 and the
    // mirror flag is passed down.
    const TDrawSpec& spec = drawn[1].spec;
    EXPECT_FLOAT_EQ(spec.transform.m[2][0], 120.0f); // (10, 5) scaled by 2, then moved
    EXPECT_FLOAT_EQ(spec.transform.m[2][1], 60.0f);
    EXPECT_FLOAT_EQ(spec.alpha, 0.25f);
    EXPECT_EQ(spec.flags, TDrawSpec::MirrorX);
}

TEST_F(SpriteTree, GetRectCoversPictureAndChildren)
{
    const auto empty = TSprite::Create(0, nullptr);
    // With nothing to cover, left and top exceed right and bottom, so taking minimum and maximum
    // with a real rectangle gives just that rectangle.
    EXPECT_EQ(empty->GetRect(At(0, 0), -1), TRect(10000000, 10000000, -10000000, -10000000));

    // A 10 × 10 picture centred on (20, 30).
    const auto parent = Child("parent", 0);
    parent->GetSpec() = At(20.0f, 30.0f);
    EXPECT_EQ(parent->GetRect(At(0, 0), -1), TRect(15, 25, 25, 35));
    // 15 + 1.5 = 16.5 gives 16, and 25 - 0.5 = 24.5 gives 24.
    EXPECT_EQ(parent->GetRect(At(1.5f, -0.5f), -1), TRect(16, 24, 26, 34)); // truncated toward 0

    // An invisible child still widens the rectangle; depth 0 leaves it out.
    const auto child = Child("child", 1);
    child->GetSpec() = At(40.0f, 0.0f);
    child->SetVisible(false);
    parent->AddChild(child, false);
    // The child's centre is (20 + 40, 30 + 0) = (60, 30), so its picture spans 55 to 65 and moves
    // only the right edge.
    EXPECT_EQ(parent->GetRect(At(0, 0), -1), TRect(15, 25, 65, 35));
    EXPECT_EQ(parent->GetRect(At(0, 0), 0), TRect(15, 25, 25, 35));

    // An empty parent takes its children's bounds.
    empty->AddChild(parent, false);
    EXPECT_EQ(empty->GetRect(At(0, 0), -1), TRect(15, 25, 65, 35));

    // Bounds beyond the pixel range are held to it.
    const auto huge = Child("huge", 0);
    huge->GetSpec().transform.Scale(1e30f);
    // Converting a float beyond the int range is undefined in C++, so the edges have to be limited
    // before they become pixels.
    const TRect held = huge->GetRect(At(0, 0), -1);
    EXPECT_LT(held.left, -2000000000);
    EXPECT_GT(held.right, 2000000000);
}

TEST_F(SpriteTree, RectangleTestEdgesAndInvisibility)
{
    const auto sprite = Child("sprite", 0);
    sprite->GetSpec() = At(20.0f, 30.0f); // covers (15, 25) to (25, 35)
    const struct
    {
        TPoint point;
        bool hit;
    } cases[] = {
        {{15, 25}, true},  {{24, 34}, true},  {{25, 30}, false},
        {{20, 35}, false}, {{14, 30}, false}, {{20, 24}, false},
    };
    // Left and top edges belong to the sprite, right and bottom do not: x 15 and 24 hit, 25
    // misses.
    for (const auto& c : cases)
        EXPECT_EQ(sprite->HitTest(c.point, At(0, 0), -1, -1), c.hit) << c.point.x << "," << c.point.y;
    sprite->SetVisible(false);
    EXPECT_FALSE(sprite->HitTest({20, 30}, At(0, 0), -1, -1));
    EXPECT_FALSE(TSprite::Create(0, nullptr)->HitTest({0, 0}, At(0, 0), -1, -1));
}

TEST_F(SpriteTree, LiveCountIsPublished)
{
    {
        // The inner block ends the sprites' lives before the second check; the child is held by
        // its parent alone and goes with it.
        const auto parent = Child("parent", 0);
        parent->AddChild(Child("child", 0), false);
        EXPECT_EQ(GetSetting("current_sprite_count"), "2");
    }
    EXPECT_EQ(GetSetting("current_sprite_count"), "0");
    EXPECT_EQ(TSprite::GetLiveCount(), 0);
}

} // namespace
} // namespace HV50
