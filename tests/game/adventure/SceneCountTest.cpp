/*
 * Checks which objects a scene counts, by layer name, by origin and by their active and found
 * flags. The objects are activated by hand before counting, so that an inactive one does not hide
 * what the other rules decide.
 */
#include "game/adventure/CarriedItems.h"
#include "tests/game/adventure/SceneFixture.h"

#include <gtest/gtest.h>

namespace HV50
{
namespace
{

using SceneCountTest = SceneFixture;

TEST_F(SceneCountTest, OnlyTheObjectsAPictureGamePlaysWithAreCounted)
{
    struct Case
    {
        const char* layer;
        int counted;
    };
    const Case cases[] = {
        {"pick-diff1a", 1}, {"inv-lamp", 1},  {"key-chest", 1},   {"pre-lock", 1}, {"Background", 0},
        {"sign", 0},        {"navN-hall", 0}, {"msg-note", 0},    {"tut-bell", 0}, {"sub1-door", 0},
        {"subH1-box", 0},   {"hot-bell", 0},  {"mmask-cupboard", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.layer);
        (*fakes.factory.files)["find/castle/split/coords.txt"] =
            std::string("Background.png, 512, 384\n") + c.layer + ".png, 100, 100\n";
        // Loading appends to the objects already in a scene, so each row needs a scene of its own.
        TestScene one;
        one.SetPictureName("", "castle");
        one.LoadSceneLayers();
        ASSERT_EQ(one.GetObjects().size(), 2u);
        for (const auto& object : one.GetObjects())
            object->SetActive(true);
        EXPECT_EQ(one.CountObjects(false), c.counted);
    }
}

TEST_F(SceneCountTest, CarriedItemsRestoredIntoTheSceneAreNeverCounted)
{
    LoadLayers({"Background", "pick-diff1a", "pick-diff1b", "inv-lamp", "navN-hall", "msg-note", "sub1-door",
                "hot-bell"});
    scene.EnterSubScene(0);
    StoreCarriedItem("inventory/lens.png", "inv-lens-glass");
    StoreCarriedItem("inventory/frame.png", "inv-lens-glass-frame");
    RestoreCarriedItems(scene);
    ASSERT_EQ(scene.GetObjects().size(), 10u) << "both items were restored into the scene";
    for (const auto& object : scene.GetObjects())
        object->SetActive(true);
    // Of the ten objects only pick-diff1a, pick-diff1b and inv-lamp count. The carried items were
    // stored under "inv-" names like the lamp's and are still left out, so the prefix alone does
    // not decide.
    EXPECT_EQ(scene.CountObjects(false), 3);
    Object("pick-diff1a").SetFound(true);
    EXPECT_EQ(scene.CountObjects(true), 2) << "a found object counts only without unfoundOnly";
    EXPECT_EQ(scene.CountObjects(false), 3);
    Object("inv-lamp").SetActive(false);
    EXPECT_EQ(scene.CountObjects(false), 2) << "an inactive object does not count";
}

} // namespace
} // namespace HV50
