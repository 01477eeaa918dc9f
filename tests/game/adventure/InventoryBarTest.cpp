/*
 * Exercises the inventory bar of the HUD: slot layout, picking up, dropping and swapping items,
 * combining two items, messages for refused uses, and the rollover label. Pick puts a scene item
 * on the bar, Press takes it in hand through the HUD's mouse handler, and MoveHeld with
 * UseHeldItem plays the drag and the drop. An item must be held before MoveHeld is called.
 * Expected positions follow from 80 x 80 pictures in slots 90 apart, centred on x = 512 at y =
 * 713.
 */
#include "core/ui/TText.h"
#include "game/adventure/CHiddenObjectGameGUI.h"
#include "game/adventure/CHiddenObjectGameGUIInventory.h"
#include "game/adventure/CInventoryRollover.h"
#include "game/adventure/InventoryItemAccess.h"
#include "game/adventure/SBarItem.h"
#include "game/adventure/qlCInventoryObject.h"
#include "game/framework/qlIDrawSpec.h"
#include "game/framework/qlIText.h"
#include "game/framework/qlIWindow.h"
#include "tests/game/adventure/HudFixture.h"
#include "tests/game/framework/kit/FakeSprite.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace HV50
{
namespace
{

// The HUD of the hall with its rollover script; items get 80 x 80 pictures beside the scene picture.
class InventoryBarTest : public HudFixture
{
protected:
    // Script, panel texture and picture name are set before OpenHud, so that the HUD finds them
    // when it is built. The picture name also makes "find/hall" the folder of the item pictures.
    // The label width of 90 gives the offset of 45 in the rollover checks. If the HUD does not
    // open, the fatal assertion keeps the test body from running with a null pointer.
    void SetUp() override
    {
        HudFixture::SetUp();
        Assets({{"rollOver/rollOver.lua",
                 "MakeDialog{Text{name = 'rolloverTxt', label = '', x = 0, y = 0, w = 90, h = 20}}"}});
        m_factory.AddTexture("gui/panel", 768, 64);
        m_scene->SetPictureName("find/hall/hall.psd", "");
        hud = OpenHud();
        ASSERT_NE(hud, nullptr);
    }

    // An item of the scene picked onto the bar.
    qlCInventoryObject& Pick(const char* name)
    {
        // The cast throws for a name that does not make an inventory item. The item itself tells
        // its picture path, and that texture is registered before the item goes to the panel,
        // since the bar shows it.
        auto& item = dynamic_cast<qlCInventoryObject&>(Add(name));
        TString picture;
        TString key;
        item.GetInventoryImage(picture, key);
        m_factory.AddTexture(picture, 80, 80);
        item.SetFound(true);
        qlCInventoryObject::AddToInventoryPanel(&item);
        return item;
    }
    // Returns the x positions in bar order and checks along the way that the items share the
    // height of 713.
    std::vector<float> SlotsX()
    {
        std::vector<float> xs;
        for (const auto& item : hud->GetBarItems())
        {
            EXPECT_FLOAT_EQ(item->GetPosition().y, 713.0f);
            xs.push_back(item->GetPosition().x);
        }
        return xs;
    }
    // Returns what the HUD's handler returns: true when the bar takes the press, false when the
    // point hits no item.
    bool Press(float x, float y)
    {
        qlPoint point{static_cast<int>(x), static_cast<int>(y)};
        return hud->OnMouseDown(&point);
    }
    // Moves the sprite directly, as no mouse movement is simulated. Something must be held, or the
    // pointer used here is null.
    void MoveHeld(float x, float y)
    {
        qlV3d position(x, y, 1.0f);
        hud->GetHeldItem()->sprite->SetPosition(&position);
    }
    // With no hint dialogue open this gives an empty text, so a missing message fails the
    // comparison and does not crash.
    std::string Message()
    {
        TText* text = DialogueText("hintDialogue");
        return text ? text->GetText().c_str() : "";
    }

    CHiddenObjectGameGUI* hud = nullptr;
};

TEST_F(InventoryBarTest, ItemsSitInARowCentredOnTheBar)
{
    qlCInventoryObject& oilcan = Pick("inv-oilcan");
    EXPECT_TRUE(oilcan.IsInInventory());
    EXPECT_EQ(SlotsX(), (std::vector<float>{512.0f}));
    Pick("inv-rope");
    qlCInventoryObject& key = Pick("inv-key");
    // With n items the first slot is at 512 - 45 * (n - 1): 512 for one, 422 for three, and 467
    // for the two left after the removal below.
    EXPECT_EQ(SlotsX(), (std::vector<float>{422.0f, 512.0f, 602.0f}));
    EXPECT_STREQ(hud->GetBarItems()[1]->sprite->GetTexture()->GetName().c_str(), "find/hall/rope");

    hud->RemoveBarItem(&oilcan, m_scene.get());
    EXPECT_TRUE(oilcan.IsUsed());
    EXPECT_FALSE(oilcan.IsEnabled());
    // The removal marks the item used and disabled; the new positions are read after an explicit
    // layout.
    hud->LayoutBar();
    EXPECT_EQ(SlotsX(), (std::vector<float>{467.0f, 557.0f}));
    // Not on the bar (any more): nothing happens.
    hud->RemoveBarItem(&oilcan, m_scene.get());
    EXPECT_EQ(hud->GetBarItems().size(), 2u);
    EXPECT_EQ(hud->GetBarItems()[1]->object, &key);
}

TEST_F(InventoryBarTest, TheGameWindowPutsOnlyInventoryItemsOnTheBar)
{
    qlCPickableObject& cup = Add("pick-cup");
    qlCPickableObject& rope = Add("inv-rope");
    m_factory.AddTexture("find/hall/rope", 80, 80);
    // For a plain pick object both calls do nothing, so callers may pass any pickable object.
    AddToInventoryPanel(cup);
    MarkInInventory(cup);
    EXPECT_TRUE(hud->GetBarItems().empty());
    EXPECT_FALSE(IsInInventory(cup));
    // Adding alone also sets the inventory flag of the rope; MarkInInventory is not needed for it.
    AddToInventoryPanel(rope);
    ASSERT_EQ(hud->GetBarItems().size(), 1u);
    EXPECT_TRUE(IsInInventory(rope));
    EXPECT_FALSE(IsUsedItem(rope));
    hud->HoldItemByName("inv-rope");
    // Holding takes the full name "inv-rope", whereas removal asks for the key "rope".
    EXPECT_TRUE(hud->RemoveHeldItemByName("rope", m_scene.get()));
    EXPECT_TRUE(IsUsedItem(rope));
    EXPECT_FALSE(IsUsedItem(cup));
}

TEST_F(InventoryBarTest, AHeldItemDroppedNearItsSlotGoesBackQuietly)
{
    Pick("inv-oilcan");
    Pick("inv-rope");
    ASSERT_TRUE(Press(467, 713));
    ASSERT_NE(hud->GetHeldItem(), nullptr);
    EXPECT_STREQ(hud->GetHeldItem()->object->GetName().c_str(), "inv-oilcan");

    // The drop is 30 right of the slot and 40 above it, a distance of 50, which still counts as
    // near. The unchanged slots show that the sprite went back.
    MoveHeld(467 + 30, 713 - 40);
    hud->UseHeldItem(nullptr, qlPoint{497, 673}, false);
    EXPECT_EQ(hud->GetHeldItem(), nullptr);
    EXPECT_FALSE(DialogueOpen("hintDialogue"));
    EXPECT_EQ(SlotsX(), (std::vector<float>{467.0f, 557.0f}));

    // Clicking the other item while one is held swaps them without a word.
    ASSERT_TRUE(Press(467, 713));
    // The held item is moved far from its slot first, so the silence below comes from the swap and
    // not from a drop close to home.
    MoveHeld(300, 300);
    ASSERT_TRUE(Press(557, 713));
    EXPECT_STREQ(hud->GetHeldItem()->object->GetName().c_str(), "inv-rope");
    EXPECT_FALSE(hud->GetBarItems()[0]->held);
    EXPECT_FALSE(DialogueOpen("hintDialogue"));
    // Presses beside the items are not the bar's.
    EXPECT_FALSE(Press(700, 713));
}

TEST_F(InventoryBarTest, AnItemTheTargetDoesNotTakeExplainsWhy)
{
    // The label joins the target's part and the item's part: pick-door and act1-inv-key give
    // "door-key", without the act1 prefix. There is no "window-key", so the window falls back to a
    // general message, as does a drop on no target at all.
    SetStrings({{"door-key", "The key is for another door."}, {"cantUse3", "That does not work."}});
    qlCPickableObject& door = Add("pick-door");
    qlCPickableObject& window = Add("pick-window");
    Pick("act1-inv-key");
    struct Case
    {
        qlCPickableObject* target;
        const char* message;
    };
    m_fakes.platform.randomValues = {6, 2};
    for (const Case c : {Case{&door, "The key is for another door."}, Case{&window, "That does not work."},
                         Case{nullptr, "That does not work."}})
    {
        // Each pass can press at 512 again because a refused item returns to its slot. The
        // dialogue is closed at the end of the pass, so a message cannot leak into the next one.
        ASSERT_TRUE(Press(512, 713));
        MoveHeld(400, 300);
        hud->UseHeldItem(c.target, qlPoint{400, 300}, false);
        EXPECT_EQ(Message(), c.message);
        hud->CloseHintDialogue();
    }
    // Over the bar band nothing is said.
    ASSERT_TRUE(Press(512, 713));
    // At x = 300 the item is 212 away from its slot, and the door does have a message for this
    // key. The silence therefore comes from the height of the drop alone.
    MoveHeld(300, 720);
    hud->UseHeldItem(&door, qlPoint{300, 720}, false);
    EXPECT_FALSE(DialogueOpen("hintDialogue"));
}

TEST_F(InventoryBarTest, MasksTakeTheHeldItemByItsKeyWhateverItsListName)
{
    SetStrings({{"inv-golden_key", "Goldener Schluessel"}, {"inv-lens-frame", "framed lens"}});
    qlCInventoryObject& key = Pick("inv-golden_key");
    EXPECT_FALSE(hud->RemoveHeldItemByName("golden key", m_scene.get())) << "not held";
    hud->HoldItemByName("inv-golden_key");
    // The underscore in the item's name reads as a space in the key. The translated list name and
    // a part of the key both fail, and a failed request leaves the item in hand, so the last one
    // succeeds without holding it again.
    EXPECT_FALSE(hud->RemoveHeldItemByName("Goldener Schluessel", m_scene.get()));
    EXPECT_FALSE(hud->RemoveHeldItemByName("golden", m_scene.get()));
    EXPECT_TRUE(hud->RemoveHeldItemByName("golden key", m_scene.get()));
    EXPECT_TRUE(key.IsUsed());
    EXPECT_TRUE(hud->GetBarItems().empty());

    qlCInventoryObject& lens = Pick("inv-lens-glass");
    // Combining replaces the last part, so the key changes from "glass" to "frame" and the old key
    // no longer fits.
    lens.Combine("frame");
    hud->HoldItemByName("inv-lens-glass");
    EXPECT_FALSE(hud->RemoveHeldItemByName("glass", m_scene.get()));
    EXPECT_TRUE(hud->RemoveHeldItemByName("frame", m_scene.get()));
    EXPECT_TRUE(lens.IsUsed());
}

TEST_F(InventoryBarTest, HoldingOneLensOnTheOtherLeavesTheFramedLens)
{
    SetStrings({{"inv-lens-frame", "framed lens"}});
    qlCInventoryObject& glass = Pick("inv-lens-glass");
    qlCInventoryObject& framed = Pick("inv-lens-glass-frame");
    // The combined item shows a new picture, which must exist before the second press joins the
    // two.
    m_factory.AddTexture("find/hall/frame", 80, 80);
    ASSERT_TRUE(Press(467, 713));
    // The first press holds the glass at 467; this one hits the framed lens at 557 and combines
    // them. The pressed item survives under the combined name, the held one is used up, and the
    // bar centres the remaining item at 512.
    ASSERT_TRUE(Press(557, 713));

    ASSERT_EQ(hud->GetBarItems().size(), 1u);
    const SBarItem& item = *hud->GetBarItems()[0];
    EXPECT_EQ(item.object, &framed);
    EXPECT_STREQ(framed.GetCombinedName().c_str(), "inv-lens-frame");
    EXPECT_STREQ(item.sprite->GetTexture()->GetName().c_str(), "find/hall/frame");
    EXPECT_FLOAT_EQ(item.GetPosition().x, 512.0f);
    EXPECT_TRUE(glass.IsUsed());
    EXPECT_FALSE(framed.IsUsed());
    EXPECT_TRUE(item.ShowsCombinedName(framed));

    hud->UpdateBarRollover(qlPoint{512, 713});
    ASSERT_TRUE(hud->GetRollover()->IsShown());
    TWindow* label = hud->GetRollover()->GetWindow()->GetEngineWindow()->FindChild("rolloverTxt", -1);
    ASSERT_NE(label, nullptr);
    EXPECT_STREQ(static_cast<TText*>(label)->GetText().c_str(), "framed lens");
    hud->UpdateBarRollover(qlPoint{100, 100});
    EXPECT_FALSE(hud->GetRollover()->IsShown());
}

TEST_F(InventoryBarTest, PictureTestsAndReplacingTheBarObject)
{
    qlCInventoryObject& knife = Pick("inv-kitchen-red-knife");
    for (const char* texture : {"find/hall/red-knife", "find/hall/red knife"})
    {
        m_factory.AddTexture(texture, 80, 80);
        // For inv-kitchen-red-knife the picture name is "red-knife", and a space in place of the
        // hyphen matches as well. Nothing has been combined, so the combined-name test must fail
        // for both.
        auto item = std::make_unique<SBarItem>(&knife, nullptr);
        std::shared_ptr<qlITexture> picture = m_factory.LoadTexture(texture);
        item->sprite->SetTexture(picture);
        EXPECT_TRUE(item->ShowsName(knife)) << texture;
        EXPECT_FALSE(item->ShowsCombinedName(knife)) << texture;
    }

    // After a rebuild the bar shows the new objects.
    qlCInventoryObject rebuilt("inv-kitchen-red-knife", m_scene.get(), 0);
    // The new object has the same name as the one on the bar, and it takes over that slot.
    hud->ReplaceBarObject(&rebuilt);
    EXPECT_EQ(hud->GetBarItems()[0]->object, &rebuilt);
}

TEST_F(InventoryBarTest, TheRolloverStretchesItsBackgroundToTheLabel)
{
    SetStrings({{"inv-rope", "rope"}, {"inv-rope-long", "rope"}, {"inv-oilcan", "oil can"}});
    Pick("inv-rope");
    Pick("inv-rope-long");
    Pick("inv-oilcan");
    CInventoryRollover& rollover = *hud->GetRollover();
    EXPECT_FALSE(rollover.IsShown());

    // The items stand at 422, 512 and 602. A label 90 wide is centred on its item, so its left
    // edge is 422 - 45 = 377. The background is centred on the same x and drawn at half its width.
    hud->UpdateBarRollover(qlPoint{422, 713});
    EXPECT_TRUE(rollover.IsShown());
    EXPECT_EQ(rollover.GetWindow()->GetPosition().x, 422 - 45);
    EXPECT_EQ(rollover.GetWindow()->GetPosition().y, 642);
    EXPECT_FLOAT_EQ(rollover.GetBackground()->GetPosition().x, 422.0f);
    EXPECT_FLOAT_EQ(rollover.GetBackground()->GetPosition().y, 658.0f);
    EXPECT_FLOAT_EQ(rollover.GetBackground()->GetDrawSpec()->GetEngineDrawSpec()->transform.m[0][0], 0.5f);

    // The same text on the next item leaves the label where it is; another text moves it.
    hud->UpdateBarRollover(qlPoint{512, 713});
    EXPECT_EQ(rollover.GetWindow()->GetPosition().x, 422 - 45);
    hud->UpdateBarRollover(qlPoint{602, 713});
    EXPECT_EQ(rollover.GetWindow()->GetPosition().x, 602 - 45);

    // A press on the bar hides it.
    ASSERT_TRUE(Press(602, 713));
    EXPECT_FALSE(rollover.IsShown());
}

TEST_F(InventoryBarTest, ThePanelSitsOnTheBottomEdgeFromXOf128)
{
    CHiddenObjectGameGUIInventory* panel = hud->GetInventoryPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->GetPanel(), nullptr);
    // Sprites are placed by their centre. The 768 x 64 panel with its left edge at 128 has its
    // centre at 128 + 384 = 512, and on a screen 768 high at 768 - 32 = 736.
    EXPECT_FLOAT_EQ(panel->GetPanel()->GetPosition().x, 512.0f);
    EXPECT_FLOAT_EQ(panel->GetPanel()->GetPosition().y, 736.0f);
    EXPECT_STREQ(panel->GetPanel()->GetTexture()->GetName().c_str(), "gui/panel");
    // Drawn under the find list only: the decorations, drawn over the list, do not hold it.
    const auto& decorations = dynamic_cast<FakeSprite&>(*hud->GetDecorationSprite()).children;
    EXPECT_EQ(std::find(decorations.begin(), decorations.end(), panel->GetPanel()), decorations.end());
}

} // namespace
} // namespace HV50
