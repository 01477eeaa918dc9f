/*
 * Checks how single scene objects are placed, clicked, marked found, rotated and copied, with fake
 * sprites and a fake owner in place of the real framework. A test gives an object a sprite, sets
 * its flags, calls OnPick, HitTest or MarkFound, and then reads the flags back together with what
 * the fakes recorded: the scene sprite's children, the sprite's visibility and calls, and the
 * owner's sounds. Tables build a new object for each row, but the scene sprite and the owner are
 * shared within a test. gtest builds a new fixture for each test, so nothing recorded there
 * carries over to the next.
 */
#include "game/adventure/qlCEmptySceneObject.h"
#include "game/adventure/qlCHOGToggleObject.h"
#include "game/adventure/qlCMovingObject.h"
#include "game/adventure/qlCPickableObject.h"
#include "game/adventure/qlCRequiredObject.h"
#include "game/adventure/qlCSceneObject.h"
#include "tests/game/adventure/FakePickableObjectOwner.h"
#include "tests/game/framework/kit/FakeSprite.h"
#include "tests/game/framework/kit/FakeTexture.h"
#include "tests/game/framework/kit/ScopedFrameworkFakes.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace HV50
{
namespace
{

class PickableObjectTest : public ::testing::Test
{
protected:
    // Each call makes a new sprite over a new texture, so two results are never the same object.
    std::shared_ptr<FakeSprite> MakeSprite()
    {
        // 10 x 10, opaque, centred on the origin.
        return std::make_shared<FakeSprite>(std::make_shared<FakeTexture>("find/cup.png", 10, 10), 0);
    }

    // Compares shared pointers, so it finds this very sprite and not another of the same size and
    // picture.
    static bool HasChild(const FakeSprite& parent, const std::shared_ptr<FakeSprite>& child)
    {
        return std::find(parent.children.begin(), parent.children.end(), child) != parent.children.end();
    }

    // Members are built in this order and destroyed in reverse, so the fakes exist before the
    // owner and the scene sprite and outlive both.
    ScopedFrameworkFakes m_fakes;
    FakePickableObjectOwner m_owner;
    std::shared_ptr<FakeSprite> m_scene = MakeSprite();
};

// Act and sub-scene come before force: the "other act" and "other sub-scene" rows pass force and
// are still refused. Force overrides only a set found flag and a missing sprite. An inactive
// object is placed and added but stays disabled.
TEST_F(PickableObjectTest, OnPickPlacesOnlyObjectsOfTheActAndSubScene)
{
    struct Case
    {
        const char* what;
        const char* layerName;
        const char* actName;
        std::uint16_t subScene;
        bool found;
        bool active;
        bool withSprite;
        bool force;
        // What OnPick returns. It differs from added in the "no sprite, forced" row, where the
        // object counts as placed though nothing joins the scene.
        bool placed;
        bool added;
        bool enabled;
    };
    const Case cases[] = {
        {"plain", "pick-cup", "", 0, false, true, true, false, true, true, true},
        {"any act", "pick-cup", "act1", 0, false, true, true, false, true, true, true},
        {"same act", "act1-pick-cup", "act1", 0, false, true, true, false, true, true, true},
        {"empty act name", "act1-pick-cup", "", 0, false, true, true, false, true, true, true},
        {"other act", "act2-pick-cup", "act1", 0, false, true, true, true, false, false, false},
        {"current sub-scene", "pick-cup", "", 3, false, true, true, false, true, true, true},
        {"other sub-scene", "pick-cup", "", 2, false, true, true, true, false, false, false},
        {"found", "pick-cup", "", 0, true, true, true, false, false, false, false},
        {"found, forced", "pick-cup", "", 0, true, true, true, true, true, true, true},
        {"inactive", "pick-cup", "", 0, false, false, true, false, true, true, false},
        {"no sprite", "pick-cup", "", 0, false, true, false, false, false, false, false},
        {"no sprite, forced", "pick-cup", "", 0, false, true, false, true, true, false, true},
    };
    // With 3 as the current sub-scene, the rows show that objects of sub-scene 0 are placed as
    // well as those of 3, while one of 2 is not.
    m_owner.currentSubScene = 3;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The rows share the scene sprite, so children left by an earlier row would spoil the
        // count below.
        m_scene->children.clear();
        qlCPickableObject object(c.layerName, &m_owner, c.subScene);
        const auto sprite = MakeSprite();
        if (c.withSprite)
        {
            object.SetSprite(sprite);
        }
        object.SetFound(c.found);
        object.SetActive(c.active);
        EXPECT_EQ(object.OnPick(m_scene, c.force, c.actName), c.placed);
        EXPECT_EQ(HasChild(*m_scene, sprite), c.added);
        // Catches a sprite that was added twice, which HasChild alone would not notice.
        EXPECT_EQ(m_scene->children.size(), c.added ? 1u : 0u);
        EXPECT_EQ(object.IsEnabled(), c.enabled);
    }
}

// Each row after the first breaks a single condition, so a failing row names the condition. The
// sprite reaches about 5 units from the origin each way, which puts (2, 2) inside and (20, 2)
// outside.
TEST_F(PickableObjectTest, HitTestNeedsASpriteAnEnabledUnfoundObjectAndAnOpaquePixel)
{
    struct Case
    {
        const char* what;
        bool withSprite;
        bool enabled;
        bool found;
        qlPoint point;
        bool hit;
    };
    const Case cases[] = {
        {"hit", true, true, false, {2, 2}, true},
        {"outside the sprite", true, true, false, {20, 2}, false},
        {"not enabled", true, false, false, {2, 2}, false},
        {"found", true, true, true, {2, 2}, false},
        {"no sprite", false, true, false, {2, 2}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        qlCPickableObject object("pick-cup", &m_owner, 0);
        if (c.withSprite)
        {
            object.SetSprite(MakeSprite());
        }
        object.SetEnabled(c.enabled);
        object.SetFound(c.found);
        qlPoint point = c.point;
        EXPECT_EQ(object.HitTest(&point, 1), c.hit);
    }
}

// MarkFound works here without an earlier OnPick or SetEnabled. The sounds pile up in the shared
// owner: one after the cup, two after the bare object, which has no sprite to hide and is marked
// found all the same.
TEST_F(PickableObjectTest, MarkFoundPlaysTheFindSoundOnceAndHidesTheSprite)
{
    qlCPickableObject cup("pick-cup", &m_owner, 0);
    const auto sprite = MakeSprite();
    cup.SetSprite(sprite);
    qlPoint point(2, 2);
    EXPECT_TRUE(cup.MarkFound(&point));
    EXPECT_TRUE(cup.IsFound());
    EXPECT_FALSE(sprite->visible);
    EXPECT_EQ(m_owner.sounds, std::vector<std::string>{"audio/sfx/find.ogg"});

    qlCPickableObject bare("pick-bare", &m_owner, 0);
    EXPECT_TRUE(bare.MarkFound(&point));
    EXPECT_TRUE(bare.IsFound());
    EXPECT_EQ(m_owner.sounds.size(), 2u);
}

// The objects are held by their base class, so the answers come through the same interface the
// scene uses for mixed kinds. The marker belongs to the kind and not to the object's own name:
// "Background" and "gem" both answer to "pick-".
TEST_F(PickableObjectTest, KindsAnswerTheirMarkerAndFlags)
{
    struct Case
    {
        std::unique_ptr<qlCPickableObject> object;
        const char* marker;
        bool listItem;
        bool findable;
    };
    Case cases[] = {
        {std::make_unique<qlCPickableObject>("pick-cup", &m_owner, 0), "pick-", true, true},
        {std::make_unique<qlCSceneObject>("Background", &m_owner, 0), "pick-", false, false},
        {std::make_unique<qlCRequiredObject>("req-lock", &m_owner, 0), "req-", true, true},
        {std::make_unique<qlCEmptySceneObject>("EMP-spot", &m_owner, 0), "EMP-", true, true},
        {std::make_unique<qlCHOGToggleObject>("TOG-lamp", &m_owner, 0), "TOG-", false, false},
        {std::make_unique<qlCMovingObject>("gem", &m_owner, 0), "pick-", true, true},
    };
    const char* markers[] = {"pick-", "req-", "EMP-", "TOG-"};
    // A row owns its object through a unique_ptr and cannot be copied, so the loop has to take it
    // by reference.
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.object->GetName().c_str());
        EXPECT_EQ(c.object->IsListItem(), c.listItem);
        EXPECT_EQ(c.object->IsFindable(), c.findable);
        EXPECT_TRUE(c.object->CanDeactivate());
        for (const char* marker : markers)
        {
            // Gives names such as "act1-pick-thing", so the marker must be recognised behind an
            // act segment. Each kind has to match its own marker and refuse the other three.
            const TString layerName = TString("act1-") + marker + "thing";
            // One side is made a std::string so that the texts are compared; two char pointers
            // would compare addresses.
            EXPECT_EQ(c.object->MatchesLayerName(layerName), std::string(marker) == c.marker) << marker;
        }
    }
}

// A toggle object is neither a list item nor findable, yet a click hits it and MarkFound treats it
// like a pick object. It is enabled by hand because OnPick is not run here.
TEST_F(PickableObjectTest, MarkedKindsAreClickedLikePickObjects)
{
    qlCHOGToggleObject lamp("TOG-lamp", &m_owner, 0);
    const auto sprite = MakeSprite();
    lamp.SetSprite(sprite);
    lamp.SetEnabled(true);
    qlPoint point(1, 1);
    EXPECT_TRUE(lamp.HitTest(&point, 1));
    EXPECT_TRUE(lamp.MarkFound(&point));
    EXPECT_FALSE(sprite->visible);
    EXPECT_TRUE(lamp.IsFound());
    EXPECT_EQ(m_owner.sounds, std::vector<std::string>{"audio/sfx/find.ogg"});
}

// An act segment binds a scene layer more tightly than a pick object: "act2-Background" is refused
// for an empty act name, where "act1-pick-cup" is placed. A layer without a segment depends on its
// sub-scene alone, and sub-scene 0 is shown while 3 is current.
TEST_F(PickableObjectTest, SceneLayersAreShownInTheirActAndNeverClicked)
{
    struct Case
    {
        const char* layerName;
        const char* actName;
        std::uint16_t subScene;
        bool placed;
    };
    const Case cases[] = {
        {"act2-Background", "act1", 0, false}, {"act2-Background", "", 0, false},
        {"act2-Background", "act2", 0, true},  {"Background", "act1", 0, true},
        {"Background", "", 2, false},          {"Background", "", 3, true},
    };
    m_owner.currentSubScene = 3;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.layerName) + " in " + c.actName);
        m_scene->children.clear();
        auto layer = qlCSceneObject::Create(c.layerName, &m_owner, c.subScene);
        const auto sprite = MakeSprite();
        layer->SetSprite(sprite);
        // Found and unforced still places a scene layer.
        layer->SetFound(true);
        EXPECT_EQ(layer->OnPick(m_scene, false, c.actName), c.placed);
        EXPECT_EQ(HasChild(*m_scene, sprite), c.placed);
        EXPECT_EQ(layer->IsEnabled(), c.placed);
    }

    // This layer has no sprite and is not forced, and OnPick still returns true, unlike the "no
    // sprite" row for pick objects. It was not marked found beforehand, so the last checks show
    // that MarkFound refuses it, leaves the flag alone and plays nothing.
    auto background = qlCSceneObject::Create("Background", &m_owner, 0);
    EXPECT_TRUE(background->OnPick(m_scene, false, ""));
    qlPoint point(1, 1);
    EXPECT_FALSE(background->HitTest(&point, 1));
    EXPECT_FALSE(background->MarkFound(&point));
    EXPECT_FALSE(background->IsFound());
    EXPECT_TRUE(m_owner.sounds.empty());
}

// A quarter turn has no exact float value, so a plain sum could miss zero by a rounding error. The
// exact comparison demands a true 0.0 on each fourth turn, in both directions and over three
// rounds, so that no error builds up.
TEST_F(PickableObjectTest, FourQuarterTurnsComeBackToExactlyZero)
{
    for (const float quarter : {1.5707964f, -1.5707964f})
    {
        SCOPED_TRACE(quarter);
        qlCPickableObject tile("pick-tile", &m_owner, 0);
        const auto sprite = MakeSprite();
        tile.SetSprite(sprite);
        for (int turn = 1; turn <= 12; ++turn)
        {
            tile.Rotate(quarter);
            if (turn % 4 == 0)
            {
                EXPECT_EQ(tile.GetRotation(), 0.0f) << turn;
            }
            else
            {
                // Only the size of the angle is compared. Turn 6 leaves 6 % 4 = 2 quarters, about
                // 3.1416, and turn 3 must give about 4.7124, so the angle is not folded back to
                // the shorter way round.
                EXPECT_NEAR(std::fabs(tile.GetRotation()), std::fabs(quarter) * static_cast<float>(turn % 4),
                            1e-5f)
                    << turn;
            }
        }
        // Each Rotate must reach the sprite exactly once, also on the turns that end at zero.
        EXPECT_EQ(std::count(sprite->calls.begin(), sprite->calls.end(), "SetRotation"), 12);
    }
}

TEST_F(PickableObjectTest, CopyStateAndTheSpriteHelpers)
{
    qlCPickableObject from("pick-cup", &m_owner, 0);
    from.SetEnabled(true);
    from.SetFound(true);
    from.SetActive(false);
    from.Rotate(1.0f);
    qlCPickableObject to("pick-cup", &m_owner, 0);
    // Neither object has a sprite yet, so the flags and the angle must be copied without one.
    to.CopyState(from);
    EXPECT_TRUE(to.IsEnabled());
    EXPECT_TRUE(to.IsFound());
    EXPECT_FALSE(to.IsActive());
    EXPECT_EQ(to.GetRotation(), 1.0f);

    const auto sprite = MakeSprite();
    to.SetSprite(sprite);
    to.SetStartPosition(qlV3d(5.0f, 6.0f, 0.0f));
    qlV3d position(5.0f, 6.0f, 3.0f);
    sprite->SetPosition(&position);
    // The sprite lies at depth 3 and the start position at depth 0, so a difference in depth does
    // not count. Half a unit in x does, as the next step shows.
    EXPECT_TRUE(to.IsAtStartPosition());
    position.x = 5.5f;
    sprite->SetPosition(&position);
    EXPECT_FALSE(to.IsAtStartPosition());
    EXPECT_EQ(to.GetSpritePosition(), position);
    EXPECT_EQ(to.GetSpriteTexture(), sprite->texture);

    // These components are exact in binary, which lets the values read back be compared without a
    // tolerance.
    to.SetSpriteColour(qlCColourKV(0.5f, 0.25f, 1.0f, 0.75f));
    const qlCColourKV colour = to.GetSpriteColour();
    EXPECT_EQ(colour.r, 0.5f);
    EXPECT_EQ(colour.a, 0.75f);
    to.SetSpriteScale(2.0f);
    // Scaling by 2 along both axes gives 2 * 2 = 4; scaling only one of them would give 2.
    EXPECT_FLOAT_EQ(sprite->spec.transform.m[0][0] * sprite->spec.transform.m[1][1], 4.0f);

    // MatchesAct is stricter than OnPick about an empty act name: the act2 object refuses it here,
    // while the "empty act name" row of the first table is placed.
    EXPECT_TRUE(to.MatchesAct("act1"));
    qlCPickableObject act2("act2-pick-cup", &m_owner, 0);
    EXPECT_TRUE(act2.MatchesAct("act2"));
    EXPECT_FALSE(act2.MatchesAct("act1"));
    EXPECT_FALSE(act2.MatchesAct(""));
}

} // namespace
} // namespace HV50
