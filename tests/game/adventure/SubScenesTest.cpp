/*
 * Drives a scene through its sub-scenes and checks which objects take part. Layers are loaded as
 * one flat list in which each Background after the first starts the next sub-scene; entering one
 * then decides per object whether it is active, enabled and placed in the scene sprite. The
 * outcome depends on the current act, on what is already found, on the random choice in
 * hidden-object sub-scenes and on the saved text, which carries the state from one visit to the
 * next. Found flags, counts and random values must therefore be set before the entry that reads
 * them.
 */
#include "game/adventure/qlCActionObject.h"
#include "game/adventure/qlCSceneObject.h"
#include "tests/game/adventure/SceneFixture.h"

#include <gtest/gtest.h>
#include <algorithm>

namespace HV50
{
namespace
{

using SubScenesTest = SceneFixture;

TEST_F(SubScenesTest, AHiddenObjectSubSceneChoosesWholeGroupsOnceAndKeepsItsSpecialItems)
{
    LoadLayers({"Background", "subH1-box", "Background", "pick-a", "pick-a", "pick-b", "pick-c", "req-d"});
    scene.SetRandomObjectCount(3);
    // Groups a, b, c: two are kept; the second value picks from what the first left.
    fakes.platform.randomValues = {1, 0, 7};
    // Value 1 takes b out of a, b, c, and value 0 then takes a out of the remaining a and c, which
    // leaves c out. The 7 stays in the queue.
    ASSERT_TRUE(scene.GoToSubScene(1));
    EXPECT_TRUE(scene.IsListFlagSet());
    EXPECT_TRUE(Object("pick-a").IsActive());
    EXPECT_TRUE(Object("pick-a", 1).IsActive());
    EXPECT_TRUE(Object("pick-b").IsActive());
    EXPECT_FALSE(Object("pick-c").IsActive());
    EXPECT_FALSE(Object("pick-c").IsEnabled());
    EXPECT_TRUE(Object("req-d").IsActive());
    EXPECT_TRUE(Object("req-d").IsEnabled());

    // Coming back chooses nothing again: the choice lives on in the saved records.
    ASSERT_TRUE(scene.GoToSubScene(0));
    ASSERT_TRUE(scene.GoToSubScene(1));
    EXPECT_FALSE(scene.IsFirstVisit());
    // Only the 7 is left: the first visit took two values and the return took none.
    EXPECT_EQ(fakes.platform.randomValues.size(), 1u);
    EXPECT_TRUE(Object("pick-a").IsActive());
    EXPECT_FALSE(Object("pick-c").IsActive());
}

TEST_F(SubScenesTest, ACountAboveTheGroupsKeepsThemAllAndNoCountKeepsNone)
{
    for (const int count : {9, 0})
    {
        SCOPED_TRACE(count);
        // A fresh start in the main scene, so that sub-scene 1 is new.
        scene.GetObjects().clear();
        scene.EnterSubScene(0);
        // Saved records would bring back the choice of the round before, so the text is emptied
        // before sub-scene 1 is entered again.
        StoredText() = "";
        LoadLayers({"Background", "subH1-box", "Background", "pick-a", "pick-b", "req-d"});
        scene.SetRandomObjectCount(count);
        ASSERT_TRUE(scene.GoToSubScene(1));
        EXPECT_EQ(Object("pick-a").IsActive(), count > 0);
        EXPECT_EQ(Object("pick-b").IsActive(), count > 0);
        EXPECT_TRUE(Object("req-d").IsActive());
    }
}

TEST_F(SubScenesTest, ASubSceneShowsTheMainSceneBehindItAndNoOtherSubScene)
{
    scene.hiddenObject = false;
    LoadLayers({"Background", "pick-m", "sub1-a", "sub2-b", "sub3-c", "Background", "pick-one", "Background",
                "pick-two", "Background", "pick-three"});
    ASSERT_TRUE(scene.GoToSubScene(2));
    // The range is half open over the flat object list: the Background of sub-scene 2 has index 7,
    // pick-two 8, and 9 is already the Background of sub-scene 3.
    EXPECT_EQ(scene.GetRangeFirst(), 7u);
    EXPECT_EQ(scene.GetRangeLast(), 9u);
    EXPECT_TRUE(InSceneSprite(Object("pick-m")));
    EXPECT_FALSE(Object("pick-m").IsEnabled());
    EXPECT_TRUE(InSceneSprite(Object("Background", 2)));
    EXPECT_TRUE(InSceneSprite(Object("pick-two")));
    EXPECT_TRUE(Object("pick-two").IsEnabled());
    EXPECT_FALSE(InSceneSprite(Object("pick-one")));
    EXPECT_FALSE(InSceneSprite(Object("pick-three")));
    // The main scene's own Background is not a child of the scene sprite; the scene keeps that
    // picture as a texture in mainBackground.
    EXPECT_FALSE(InSceneSprite(Object("Background")));

    // A sub-scene the picture lacks is refused, and the scene stays.
    EXPECT_FALSE(scene.GoToSubScene(4));
    EXPECT_EQ(scene.GetSubScene(), 2);
}

TEST_F(SubScenesTest, AnOpaqueCloseUpOverTheWholeSceneHidesTheMainSceneUntilItCloses)
{
    scene.hiddenObject = false;
    fakes.factory.AddTexture("find/castle/split/pick-m.png", 40, 40);
    // Each later case breaks one condition of the first: the close-up must cover the 1024 wide
    // scene and have no pixel that is not fully opaque.
    const struct
    {
        const char* name;
        int width;
        bool transparentPixel;
        bool hides;
    } cases[] = {
        {"opaque over the whole scene", 1024, false, true},
        {"narrower than the scene", 1000, false, false},
        {"one transparent pixel", 1024, true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // coords.txt names Background.png twice, so the main scene and the close-up share this one
        // texture.
        const auto background = fakes.factory.AddTexture("find/castle/split/Background.png", c.width, 768);
        if (c.transparentPixel)
        {
            background->mask.assign(static_cast<std::size_t>(c.width) * 768, 255);
            // One entry out of 1024 * 768, one step below the 255 of the others, is enough for the
            // close-up to count as not opaque.
            background->mask[5000] = 254;
        }
        scene.GetObjects().clear();
        StoredText() = "";
        (*fakes.factory.files)["find/castle/split/coords.txt"] =
            "Background.png, 512, 384\npick-m.png, 100, 100\nBackground.png, 512, 384\npick-one.png, 300, 300\n";
        scene.SetPictureName("", "castle");
        scene.LoadSceneLayers();
        auto& mainObject = dynamic_cast<FakeSprite&>(*Object("pick-m").GetSprite());
        const auto drawsMainObject = [&]
        {
            mainObject.calls.clear();
            scene.GetSceneSprite()->Draw();
            return std::count(mainObject.calls.begin(), mainObject.calls.end(), "Draw") > 0;
        };

        ASSERT_TRUE(scene.GoToSubScene(1));
        EXPECT_EQ(drawsMainObject(), !c.hides);
        // mainBackground is null exactly while the main scene is hidden; the return to sub-scene 0
        // sets it again.
        EXPECT_EQ(scene.mainBackground == nullptr, c.hides);
        EXPECT_TRUE(InSceneSprite(Object("Background", 1)));
        EXPECT_TRUE(InSceneSprite(Object("pick-one")));

        ASSERT_TRUE(scene.GoToSubScene(0));
        EXPECT_TRUE(drawsMainObject());
        EXPECT_EQ(scene.mainBackground, background);
    }
}

// A close-up whose end ends the level shows the main scene again for the closing conversation.
TEST_F(SubScenesTest, TheMainSceneShowsAgainWhenAFinishedCloseUpEndsTheLevel)
{
    scene.hiddenObject = false;
    fakes.factory.AddTexture("find/castle/split/pick-m.png", 40, 40);
    const auto background = fakes.factory.AddTexture("find/castle/split/Background.png", 1024, 768);
    (*fakes.factory.files)["find/castle/split/coords.txt"] =
        "Background.png, 512, 384\npick-m.png, 100, 100\nBackground.png, 512, 384\npick-one.png, 300, 300\n";
    scene.SetPictureName("", "castle");
    scene.LoadSceneLayers();
    ASSERT_TRUE(scene.GoToSubScene(1));
    ASSERT_EQ(scene.mainBackground, nullptr) << "the opaque close-up hides the main scene";
    // Read inside the close-up, because the switch back must leave the flag as it was there.
    const bool listFlag = scene.IsListFlagSet();

    scene.ShowMainSceneAtTheEnd();
    EXPECT_EQ(scene.GetSubScene(), 0);
    EXPECT_EQ(scene.mainBackground, background);
    EXPECT_TRUE(InSceneSprite(Object("pick-m")));
    EXPECT_FALSE(InSceneSprite(Object("Background", 1)));
    EXPECT_FALSE(InSceneSprite(Object("pick-one")));
    EXPECT_EQ(scene.IsListFlagSet(), listFlag);
}

TEST_F(SubScenesTest, ObjectsOfAnotherActLeaveThePlay)
{
    scene.hiddenObject = false;
    LoadLayers({"Background", "act2-pick-cup", "act2-req-lock", "pick-pen", "req-key", "act1-req-door"});
    // Found before the entry, since EnterSubScene works out who is active: req-key is inactive for
    // being found, the act 2 objects for their act.
    Object("req-key").SetFound(true);
    scene.EnterSubScene(0);
    EXPECT_FALSE(Object("pick-cup").IsActive());
    EXPECT_FALSE(Object("req-lock").IsActive());
    EXPECT_TRUE(Object("pick-pen").IsActive());
    EXPECT_FALSE(Object("req-key").IsActive());
    EXPECT_TRUE(Object("req-door").IsActive());
    // A level without openers has the main scene as its only sub-scene.
    EXPECT_EQ(scene.GetSubSceneNumbers(), std::vector<int>{0});
    EXPECT_EQ(scene.GetHOGSubSceneNumbers(), std::vector<int>{0});
}

// The plain objects of act 2's close-up were saved inactive while act 1 was played; act 2's first
// visit lets them take part and chooses among them, a later visit keeps that choice.
TEST_F(SubScenesTest, ALaterActsCloseUpFindsItsObjectsAfterTheEarlierActsSaves)
{
    LoadLayers({"Background", "act2-subH1-box", "Background", "act2-pick-a", "act2-pick-b", "act2-pick-c"});
    scene.SetRandomObjectCount(2);
    scene.EnterSubScene(0);
    // All three picks lie in sub-scene 1, yet the entry of the main scene already sets them
    // inactive for their act.
    ASSERT_FALSE(Object("pick-a").IsActive());
    scene.SaveProgress();
    ASSERT_NE(StoredText().Find("pick-a 0 0"), -1) << StoredText().c_str();

    scene.SetActName("act2");
    // Value 2 takes c out of a, b, c, and value 0 takes a out of a and b, so b is left out.
    fakes.platform.randomValues = {2, 0};
    ASSERT_TRUE(scene.GoToSubScene(1));
    EXPECT_TRUE(scene.IsListFlagSet());
    EXPECT_TRUE(Object("pick-a").IsActive());
    EXPECT_FALSE(Object("pick-b").IsActive());
    EXPECT_TRUE(Object("pick-c").IsActive());

    ASSERT_TRUE(scene.GoToSubScene(0));
    ASSERT_TRUE(scene.GoToSubScene(1));
    EXPECT_FALSE(scene.IsFirstVisit());
    EXPECT_TRUE(Object("pick-a").IsActive());
    EXPECT_FALSE(Object("pick-b").IsActive());
}

// Kept as the scene works: a hidden-object game whose openers name no sub-scene 0 takes every
// main-scene object out of the play.
TEST_F(SubScenesTest, AMainSceneWithoutASubSceneZeroOpenerGoesDead)
{
    LoadLayers({"Background", "req-lock", "sub1-box", "Background", "pick-x"});
    scene.EnterSubScene(0);
    EXPECT_FALSE(Object("req-lock").IsActive());
    EXPECT_FALSE(Object("sub1-box").IsActive());
    EXPECT_FALSE(Object("sub1-box").IsEnabled());
}

TEST_F(SubScenesTest, AnOpenerIsPlacedOnlyWhileItsSubSceneHasWork)
{
    scene.hiddenObject = false;
    // The first Background is the main scene and the next four start sub-scenes 1 to 4, so
    // pick-gem and req-ring lie in sub-scene 4, the one sub4-chest opens.
    LoadLayers({"Background", "sub4-chest", "Background", "Background", "Background", "Background", "pick-gem",
                "req-ring"});
    scene.EnterSubScene(0);
    EXPECT_TRUE(Object("sub4-chest").IsEnabled());
    // A plain pick object is no work outside a hidden-object sub-scene.
    Object("req-ring").SetFound(true);
    // Whether an opener is placed is worked out on entry, so the scene is entered again after the
    // change.
    scene.EnterSubScene(0);
    EXPECT_FALSE(Object("sub4-chest").IsEnabled());
    EXPECT_FALSE(InSceneSprite(Object("sub4-chest")));
}

TEST_F(SubScenesTest, ABackButtonStaysWhileTheMainSceneHasWorkAndLeadsBack)
{
    scene.hiddenObject = false;
    LoadLayers({"Background", "req-x", "Background", "Background", "sub0-back"});
    scene.EnterSubScene(2);
    auto& back = dynamic_cast<qlCActionObject&>(Object("sub0-back"));
    EXPECT_TRUE(back.IsBackButton());
    EXPECT_EQ(back.GetEffect(), nullptr);
    ASSERT_TRUE(back.IsEnabled());
    // The click leads to another sub-scene and finds nothing, so MarkFound answers false;
    // WasClicked is what records it.
    EXPECT_FALSE(back.MarkFound(nullptr));
    EXPECT_TRUE(back.WasClicked());
    EXPECT_EQ(scene.GetSubScene(), 0);

    Object("req-x").SetFound(true);
    scene.EnterSubScene(2);
    // With req-x found the main scene has no work left, so nothing leads back to it.
    EXPECT_FALSE(back.IsEnabled());
}

TEST_F(SubScenesTest, OpenersShowMarkersHotSpotsArePickedAndHiddenObjectBackButtonsFinishAtOnce)
{
    scene.hiddenObject = false;
    LoadLayers({"Background", "sub1-door", "subH2-desk", "hot-bell", "req-x", "Background", "req-z", "Background",
                "subH2-back", "pick-y"});
    // One marker per opener in the main scene, in layer order: popup for sub1-door, hog for
    // subH2-desk. subH2-back gets none, as it lies in sub-scene 2, which it names itself.
    ASSERT_EQ(fakes.factory.fxSprites.size(), 2u);
    EXPECT_STREQ(fakes.factory.fxSprites[0]->scriptName.c_str(), "fx/hints/popup.lua");
    EXPECT_STREQ(fakes.factory.fxSprites[1]->scriptName.c_str(), "fx/hints/hog.lua");
    EXPECT_TRUE(Object("subH2-back").IsFound());
    EXPECT_EQ(scene.sounds, std::vector<std::string>{"audio/sfx/subscene.ogg"});

    scene.EnterSubScene(0);
    auto& door = dynamic_cast<qlCActionObject&>(Object("sub1-door"));
    door.Activate();
    EXPECT_EQ(fakes.factory.fxSprites[0]->draws, 1);
    EXPECT_EQ(fakes.factory.fxSprites[0]->locus.x, door.GetSpritePosition().x);

    qlCPickableObject& bell = Object("hot-bell");
    EXPECT_TRUE(bell.IsFindable());
    EXPECT_FALSE(bell.IsListItem());
    EXPECT_TRUE(bell.MarkFound(nullptr));
    EXPECT_TRUE(bell.IsFound());
    EXPECT_EQ(scene.sounds.back(), "audio/sfx/subscene.ogg");

    // The hidden-object opener leads into its sub-scene; there it does nothing.
    EXPECT_FALSE(Object("subH2-desk").MarkFound(nullptr));
    EXPECT_EQ(scene.GetSubScene(), 2);
    // The H in the name makes sub-scene 2 a hidden-object one even while scene.hiddenObject is
    // false.
    EXPECT_TRUE(scene.IsListFlagSet());
    EXPECT_FALSE(Object("subH2-desk").MarkFound(nullptr));
    EXPECT_EQ(scene.GetSubScene(), 2);
}

TEST_F(SubScenesTest, RestoredTexturesRebuildTheObjectsWithTheirStateInTheCurrentSubScene)
{
    scene.hiddenObject = false;
    LoadLayers({"Background", "req-x", "sub1-door", "Background", "req-y", "pick-z", "sub0-back"});
    ASSERT_TRUE(scene.GoToSubScene(1));
    Object("req-y").SetFound(true);
    // Kept for its address alone: the restore replaces the objects, so references taken before it
    // must not be used after it.
    const qlCPickableObject* before = &Object("pick-z");
    scene.OnTexturesRestored();
    EXPECT_FALSE(scene.IsRebuilding());
    EXPECT_NE(&Object("pick-z"), before);
    ASSERT_EQ(scene.GetObjects().size(), 7u);
    EXPECT_EQ(scene.GetSubScene(), 1);
    EXPECT_TRUE(Object("req-y").IsFound());
    EXPECT_TRUE(InSceneSprite(Object("pick-z")));
    EXPECT_TRUE(Object("pick-z").IsEnabled());
    EXPECT_TRUE(InSceneSprite(Object("req-x")));
    // The rebuild ends with the same layout as an entry of sub-scene 1: req-x of the main scene is
    // drawn and not enabled.
    EXPECT_FALSE(Object("req-x").IsEnabled());
}

} // namespace
} // namespace HV50
