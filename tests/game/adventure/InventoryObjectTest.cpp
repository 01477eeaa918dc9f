/*
 * Checks inventory items from their creation by layer name to their saving, carrying into another
 * level and return to the bar. State lives in two places: the scene's stored text holds a record
 * per layer item, and the progress map links a picture path to the layer name of a carried item.
 * SaveState writes to both, RestoreCarriedItems reads the map at level start, and rebuilt objects
 * announce themselves through ReplaceBarObject. The fake HUD records these calls, so the tests
 * need no real bar.
 */
#include "game/adventure/CarriedItems.h"
#include "game/adventure/SceneObjectFactory.h"
#include "game/adventure/qlCInventoryObject.h"
#include "game/adventure/qlCPrerequisteInventoryMaskObject.h"
#include "game/adventure/qlCPrerequisteListMaskObject.h"
#include "game/framework/qlISprite.h"
#include "tests/game/adventure/FakePickableObjectOwner.h"
#include "tests/game/adventure/InventoryFixture.h"

#include <typeindex>
#include <typeinfo>

namespace HV50
{
namespace
{

using InventoryObjectTest = InventoryFixture;

TEST_F(InventoryObjectTest, TheFactoryMakesItemsAndMasksOfTheirOwnClass)
{
    // std::type_index is used because std::type_info itself cannot be copied into a table. The
    // second row shows that a prefix such as act1 before the type part does not change the class.
    const std::pair<const char*, std::type_index> cases[] = {
        {"inv-rope", typeid(qlCInventoryObject)},
        {"act1-pre-oilcan-hinge", typeid(qlCPrerequisteInventoryMaskObject)},
        {"mmask-cabinet", typeid(qlCPrerequisteListMaskObject)},
    };
    for (const auto& [layerName, type] : cases)
    {
        SCOPED_TRACE(layerName);
        const auto object = CreateSceneObject(layerName, &scene, 3);
        ASSERT_NE(object, nullptr);
        // typeid on the dereferenced pointer yields the class of the actual object, not the
        // declared pointer type.
        EXPECT_EQ(std::type_index(typeid(*object)), type);
        EXPECT_TRUE(object->MatchesLayerName(layerName));
        // Neither mask class may appear in the find list. For the plain item this line demands
        // nothing, since the second condition is already false.
        EXPECT_FALSE(object->IsListItem() && type != typeid(qlCInventoryObject));
    }
}

TEST_F(InventoryObjectTest, ItemsCombineWhenTheyShareTheirSecondSegment)
{
    struct Case
    {
        const char* a;
        const char* b;
        bool combines;
        const char* partner; // "?" when the partner name stays untouched
        const char* combined;
    };
    // The first row shares "rope" and "hook", and the extra part "grapple" is the partner that
    // replaces "hook": inv-rope-grapple. The second row gives the same with the sides swapped. The
    // gem and the stone differ in their second part. Hook and knot share "rope", but neither name
    // carries the other's partner.
    const Case cases[] = {
        {"inv-rope-hook", "inv-rope-hook-grapple", true, "grapple", "inv-rope-grapple"},
        {"inv-rope-hook-grapple", "inv-rope-hook", true, "grapple", "inv-rope-grapple"},
        {"inv-lens-glass", "inv-lens-glass-frame", true, "frame", "inv-lens-frame"},
        {"inv-gem-red", "inv-stone-red", false, "?", ""},
        {"inv-rope-hook", "inv-rope-knot", false, "?", ""},
        // A "g" group combines without a partner and so takes a name without a last part.
        {"inv-glass-a", "inv-glass-b", true, "?", "inv-glass-?"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.a) + " + " + c.b);
        qlCInventoryObject a(c.a, &scene, 0);
        qlCInventoryObject b(c.b, &scene, 0);
        // The question mark shows whether the partner was written: it has to survive when the call
        // returns false, and in the "g" group even when it returns true.
        TString partner = "?";
        ASSERT_EQ(a.CanCombineWith(b, partner), c.combines);
        EXPECT_STREQ(partner.c_str(), c.partner);
        if (c.combines)
        {
            a.Combine(partner);
            EXPECT_STREQ(a.GetCombinedName().c_str(), c.combined);
        }
    }
}

TEST_F(InventoryObjectTest, TheInventoryPictureComesFromTheSceneFolderOrTheCarriedPath)
{
    FakePickableObjectOwner cellar;
    cellar.pictureName = "find/cellar/cellar.psd";
    TString picture;
    // A layer item leaves the key alone, while a restored item fills it. The preset text makes
    // that difference visible.
    TString key = "untouched";

    // The folder comes from the owner's picture, find/cellar/cellar.psd, and the file from the
    // last part of the name. Combining swaps that part for "hook", and a space in a name becomes
    // an underscore.
    qlCInventoryObject rope("inv-rope", &cellar, 0);
    rope.GetInventoryImage(picture, key);
    EXPECT_STREQ(picture.c_str(), "find/cellar/rope");
    EXPECT_STREQ(key.c_str(), "untouched");

    rope.Combine("hook");
    rope.GetInventoryImage(picture, key);
    EXPECT_STREQ(picture.c_str(), "find/cellar/hook");

    qlCInventoryObject key2("inv-golden key", &cellar, 0);
    key2.GetInventoryImage(picture, key);
    EXPECT_STREQ(picture.c_str(), "find/cellar/golden_key");

    // The owner is still the cellar, but the carried path wins, because the picture lies in the
    // folder of the level where the item was picked. Combining then replaces just the last path
    // part and the key.
    qlCRestoredInventoryObject restored(&cellar, "inv-rope", "find/hall/rope");
    restored.GetInventoryImage(picture, key);
    EXPECT_STREQ(picture.c_str(), "find/hall/rope");
    EXPECT_STREQ(key.c_str(), "rope");
    restored.Combine("hook");
    restored.GetInventoryImage(picture, key);
    EXPECT_STREQ(picture.c_str(), "find/hall/hook");
    EXPECT_STREQ(key.c_str(), "hook");
}

TEST_F(InventoryObjectTest, TheCombinedNameGivesTheListNameThroughTheStringTable)
{
    SetString("inv-lens-frame", "framed lens");
    qlCInventoryObject lens("inv-lens-glass", &scene, 0);
    // Taken before combining, to prove at the end that the plain item did not already have the
    // combined text.
    const TString plain = lens.GetListName();
    EXPECT_TRUE(lens.GetDisplayName().IsEmpty());
    lens.Combine("frame");
    EXPECT_STREQ(lens.GetListName().c_str(), "framed lens");

    qlCInventoryObject rope("inv-rope", &scene, 0);
    // No string is set for this combination, and the list name then becomes "#####" and not an
    // empty text.
    rope.Combine("knot");
    EXPECT_STREQ(rope.GetListName().c_str(), "#####");
    EXPECT_STRNE(plain.c_str(), "framed lens");
}

TEST_F(InventoryObjectTest, RecordsCarryTheUsedAndInventoryFlags)
{
    qlCInventoryObject rope("inv-rope", &scene, 0);
    // After the name come the two base flags, then used, then in inventory: 1 1 0 1. LoadState
    // cuts its own record including "End" out of the text and leaves the neighbour's, so the two
    // spaces around it remain.
    TString text = "pick-cup 1 0End inv-rope 1 1 0 1End ";
    rope.LoadState(text);
    EXPECT_TRUE(rope.IsFound());
    EXPECT_TRUE(rope.IsInInventory());
    EXPECT_FALSE(rope.IsUsed());
    EXPECT_STREQ(text.c_str(), "pick-cup 1 0End  ");

    TString saved;
    // SaveState writes the record without "End"; that terminator is not part of its output.
    rope.SaveState(saved);
    EXPECT_STREQ(saved.c_str(), "inv-rope 1 1 0 1");

    // A record without the item flags still gives the base flags.
    qlCInventoryObject lamp("inv-lamp", &scene, 0);
    TString shortRecord = "inv-lamp 1 1End ";
    lamp.LoadState(shortRecord);
    EXPECT_TRUE(lamp.IsFound());
    EXPECT_FALSE(lamp.IsInInventory());
}

TEST_F(InventoryObjectTest, OnlyFoundUnusedItemsOnTheBarAreCarried)
{
    struct Case
    {
        bool found;
        bool inInventory;
        bool used;
        bool carried;
    };
    for (const Case c : {Case{true, true, false, true}, Case{false, true, false, false},
                         Case{true, false, false, false}, Case{true, true, true, false}})
    {
        SCOPED_TRACE(::testing::Message() << c.found << c.inInventory << c.used);
        // With no picture given, the name "castle" leads to the folder find/castle, which forms
        // the key checked below.
        scene.SetPictureName("", "castle");
        // The map belongs to the application's progress and outlives the item, so an entry from
        // the previous pass would spoil the counts.
        Carried().clear();
        qlCInventoryObject rope("inv-rope", &scene, 0);
        rope.SetFound(c.found);
        rope.SetInInventory(c.inInventory);
        rope.SetUsed(c.used);
        TString text;
        // Saving has a second effect besides the text: it enters the item in the carried map.
        // Found and in inventory must both be set and used must not, so one case in four leaves an
        // entry.
        rope.SaveState(text);
        EXPECT_EQ(Carried().count("find/castle/rope"), c.carried ? 1u : 0u);
        EXPECT_EQ(Carried().size(), c.carried ? 1u : 0u);
    }

    Carried().clear();
    qlCInventoryObject lens("inv-lens-glass", &scene, 0);
    lens.SetFound(true);
    lens.SetInInventory(true);
    lens.Combine("frame");
    TString text;
    lens.SaveState(text);
    // A combined item needs two entries. The picture path leads to the original layer name, and
    // that name with "combinedName" attached leads to the combined one, from which the restored
    // item gets its list name.
    EXPECT_STREQ(Carried()["find/castle/frame"].c_str(), "inv-lens-glass");
    EXPECT_STREQ(Carried()["inv-lens-glasscombinedName"].c_str(), "inv-lens-frame");
}

TEST_F(InventoryObjectTest, ARestoredItemIsOnTheBarAndWritesOnlyItsCarriedEntry)
{
    Carried()["inv-lens-glasscombinedName"] = "inv-lens-frame";
    SetString("inv-lens-frame", "framed lens");
    LoadLayers({"Background", "pick-cup"});
    // The combined name is in the map before this line, because the constructor reads it. The
    // constructor also puts the item on the bar and marks it found, without any further call.
    auto restored = std::make_unique<qlCRestoredInventoryObject>(&scene, "inv-lens-glass", "find/hall/frame");
    ASSERT_EQ(hud->bar.size(), 1u);
    EXPECT_EQ(hud->bar[0], restored.get());
    EXPECT_TRUE(restored->IsFound());
    EXPECT_TRUE(restored->IsInInventory());
    EXPECT_STREQ(restored->GetListName().c_str(), "framed lens");
    EXPECT_FALSE(restored->IsFindable());
    EXPECT_FALSE(restored->CanDeactivate());
    EXPECT_FALSE(restored->IsListItem());
    scene.GetObjects().push_back(std::move(restored));

    scene.SaveProgress();
    const TString stored = StoredText();
    // The restored item adds an empty record, so its terminator directly follows that of the cup:
    // "pick-cup 1 0End End ". Its name must not appear in the scene's text, as this level has no
    // such layer.
    EXPECT_GE(stored.Find("pick-cup 1 0End "), 0);
    EXPECT_LT(stored.Find("inv-lens-glass"), 0);
    EXPECT_GE(stored.Find("End End "), 0);
    EXPECT_STREQ(Carried()["find/hall/frame"].c_str(), "inv-lens-glass");

    auto& original = dynamic_cast<qlCRestoredInventoryObject&>(*scene.GetObjects().back());
    // Cloning leaves the bar alone; otherwise the item would be there twice. The bar learns of the
    // new object in CopyState, which calls ReplaceBarObject.
    const auto clone = original.Clone();
    EXPECT_STREQ(clone->GetImagePath().c_str(), "find/hall/frame");
    EXPECT_STREQ(clone->GetCombinedName().c_str(), "inv-lens-frame");
    EXPECT_TRUE(clone->IsInInventory());
    EXPECT_EQ(hud->bar.size(), 1u);
    clone->CopyState(original);
    EXPECT_TRUE(clone->IsFound());
    ASSERT_EQ(hud->replaced.size(), 1u);
    EXPECT_EQ(hud->replaced[0], clone.get());
}

TEST_F(InventoryObjectTest, LevelStartGivesCarriedItemsBackAndRetiresUsedOnes)
{
    LoadLayers({"Background", "inv-rope", "inv-oilcan", "pick-cup"});
    Item("inv-oilcan").SetFound(true);
    Item("inv-oilcan").SetInInventory(true);
    Item("inv-rope").SetFound(true);
    Item("inv-rope").SetInInventory(true);
    // The rope is both a layer here and carried, the lamp is carried without a layer, and the
    // oilcan is a layer marked as picked but not carried. These are the three cases the restore
    // has to tell apart.
    Carried()["find/hall/rope"] = "inv-rope";
    Carried()["find/hall/lamp"] = "inv-lamp";
    Carried()["inv-lampcombinedName"] = "inv-lamp-oil";
    const std::size_t before = scene.GetObjects().size();

    RestoreCarriedItems(scene);

    // The existing rope object is reused: it takes over the carried picture path, and its sprite
    // in the scene is hidden since the item is on the bar.
    EXPECT_STREQ(Item("inv-rope").GetImagePath().c_str(), "find/hall/rope");
    EXPECT_FALSE(Item("inv-rope").GetSprite()->IsVisible());
    EXPECT_FALSE(Item("inv-rope").IsUsed());
    // Picked here but no longer carried: it was used up.
    EXPECT_TRUE(Item("inv-oilcan").IsUsed());
    // Just the lamp needs a new object, appended at the end. The "combinedName" entry in the map
    // is read as data of the lamp and does not become an item.
    ASSERT_EQ(scene.GetObjects().size(), before + 1);
    auto* lamp = dynamic_cast<qlCRestoredInventoryObject*>(scene.GetObjects().back().get());
    ASSERT_NE(lamp, nullptr);
    EXPECT_STREQ(lamp->GetCombinedName().c_str(), "inv-lamp-oil");
    ASSERT_EQ(hud->bar.size(), 2u);
    EXPECT_EQ(hud->bar[0], lamp);
    EXPECT_EQ(hud->bar[1], &Item("inv-rope"));
}

TEST_F(InventoryObjectTest, ARebuiltSceneKeepsItsCarriedItemsOnTheBar)
{
    LoadLayers({"Background", "inv-rope"});
    Item("inv-rope").SetFound(true);
    scene.GetObjects().push_back(std::make_unique<qlCRestoredInventoryObject>(&scene, "inv-lamp", "find/hall/lamp"));
    qlCPickableObject* before = scene.GetObjects().back().get();

    scene.ReloadScene(false, false, false);

    // The objects are looked up afresh, since the reload replaces them and earlier pointers no
    // longer refer to the scene's items.
    auto* lamp = dynamic_cast<qlCRestoredInventoryObject*>(scene.GetObjects().back().get());
    ASSERT_NE(lamp, nullptr);
    EXPECT_NE(lamp, before);
    EXPECT_TRUE(lamp->IsFound());
    EXPECT_STREQ(lamp->GetImagePath().c_str(), "find/hall/lamp");
    EXPECT_TRUE(Item("inv-rope").IsFound());
    // Both the layer's item and the carried one hand the bar their new object.
    EXPECT_EQ(hud->replaced, (std::vector<qlCInventoryObject*>{&Item("inv-rope"), lamp}));
}

TEST_F(InventoryObjectTest, AUsedItemDoesNotComeBackAfterSavingAndReloading)
{
    LoadLayers({"Background", "inv-rope", "inv-oilcan"});
    for (const char* name : {"inv-rope", "inv-oilcan"})
    {
        Item(name).SetFound(true);
        Item(name).SetInInventory(true);
    }
    scene.SaveProgress();
    // Reloading the user state makes the checks look at what was really stored, not at values left
    // in memory.
    GetGameApplication()->ReloadUserState();
    EXPECT_EQ(Carried().size(), 2u);

    // Saving after the item is used also removes the entry an earlier save had made, so the count
    // falls from two to one and later to zero.
    Item("inv-oilcan").SetUsed(true);
    scene.SaveProgress();
    GetGameApplication()->ReloadUserState();
    ASSERT_EQ(Carried().size(), 1u);
    EXPECT_STREQ(Carried()["find/castle/rope"].c_str(), "inv-rope");

    Item("inv-rope").SetUsed(true);
    scene.SaveProgress();
    GetGameApplication()->ReloadUserState();
    EXPECT_TRUE(Carried().empty());
    // The used item stays in the scene's own record, where the third flag is now 1. Its layer is
    // thus still known as used although the carried map is empty.
    EXPECT_GE(StoredText().Find("inv-oilcan 1 1 1 1End "), 0);
}

} // namespace
} // namespace HV50
