/*
 * Plays through masks that need an inventory item and the list mask that waits for them.
 * LoadCabinet builds a scene whose cabinet holds the trigger text "hingelatch"; a click on an item
 * mask with the right item held marks it found and takes its name out of that text, and the
 * cabinet hides once the text is empty. Click joins the two steps, the pick and the notice to the
 * list masks. The tests also cover hints for a missing item, a delayed find behind an animation,
 * and the saved record of a list mask. The held item, the bar and the hints are read from the fake
 * hud, and sounds from the scene.
 */
#include "game/adventure/qlCPrerequisteInventoryMaskObject.h"
#include "game/adventure/qlCPrerequisteListMaskObject.h"
#include "game/framework/qlISprite.h"
#include "game/framework/qlIWindowStyle.h"
#include "tests/game/adventure/InventoryFixture.h"

#include <map>
#include <sstream>

namespace HV50
{
namespace
{

// A window style backed by a map, so a test can hand trigger texts to ReadListMaskTriggers without
// a script. A key that is not in the map gives an empty string.
class TableStyle : public qlIWindowStyle
{
public:
    TString GetString(const TString& key) override
    {
        const auto found = strings.find(key.c_str());
        return found == strings.end() ? TString() : TString(found->second.c_str());
    }
    std::map<std::string, std::string> strings;
};

class MaskObjectTest : public InventoryFixture
{
protected:
    // The hall's cabinet: two item masks and the list mask waiting for both.
    void LoadCabinet(const char* triggers = "hingelatch")
    {
        LoadLayers({"Background", "pre-oilcan-hinge", "pre-screwdriver-latch", "mmask-cabinet"});
        TableStyle style;
        // The key is the mask's layer name without its "mmask-" prefix.
        style.strings["cabinet"] = triggers;
        // Must come before the OnPick calls: a list mask that has no triggers at that point is not
        // placed in the scene sprite.
        ReadListMaskTriggers(scene.GetObjects(), &style);
        for (const auto& object : scene.GetObjects())
        {
            object->OnPick(scene.GetSceneSprite(), false, "act1");
        }
    }
    qlCPrerequisteInventoryMaskObject& Mask(const char* name)
    {
        // The cast is to a reference, so an object of another type throws std::bad_cast here
        // instead of handing the test a null pointer.
        return dynamic_cast<qlCPrerequisteInventoryMaskObject&>(Object(name));
    }
    qlCPrerequisteListMaskObject& Cabinet()
    {
        return dynamic_cast<qlCPrerequisteListMaskObject&>(Object("mmask-cabinet"));
    }
    // The scene window's pick of an object: its click, then the list masks hear of it.
    bool Click(qlCPickableObject& object)
    {
        qlPoint point{0, 0};
        const bool picked = object.MarkFound(&point);
        // A refused click, such as one without the item, must leave the triggers alone. A mask
        // with a use animation also returns false here; its trigger is cleared later, during
        // Activate.
        if (picked)
        {
            NotifyListMasks(scene.GetObjects(), object);
        }
        return picked;
    }
};

TEST_F(MaskObjectTest, TheRequiredItemIsTheMiddleOfTheName)
{
    // The item lies between "pre-" and the last hyphen, so "pre-lens-frame-lamp" needs
    // "lens-frame". An act prefix is skipped and underscores turn into blanks.
    const std::pair<const char*, const char*> cases[] = {
        {"pre-golden_key-door", "golden key"},
        {"act2-pre-golden_key-door", "golden key"},
        {"pre-rope", "rope"},
        {"pre-lens-frame-lamp", "lens-frame"},
    };
    for (const auto& [layerName, required] : cases)
    {
        qlCPrerequisteInventoryMaskObject mask(layerName, &scene, 0);
        EXPECT_STREQ(mask.RequiredItemName().c_str(), required) << layerName;
    }
}

TEST_F(MaskObjectTest, TheRightItemClearsAMaskWithoutUseFilesAtOnce)
{
    LoadCabinet();
    hud->held = "oilcan";
    EXPECT_TRUE(Click(Mask("pre-oilcan-hinge")));
    EXPECT_EQ(hud->askedScene, &scene);
    EXPECT_TRUE(Mask("pre-oilcan-hinge").IsFound());
    EXPECT_FALSE(Mask("pre-oilcan-hinge").GetSprite()->IsVisible());
    // No sound file bears the name of this mask, so the general find sound is played. The latch
    // below has its own file and plays that instead.
    EXPECT_EQ(scene.sounds, std::vector<std::string>{"audio/sfx/find.ogg"});
    // Taking "hinge" out of "hingelatch" leaves "latch", and the cabinet stays visible while any
    // text is left.
    EXPECT_STREQ(Cabinet().GetTriggers().c_str(), "latch");
    EXPECT_TRUE(Cabinet().GetSprite()->IsVisible());

    (*fakes.factory.files)["audio/sfx/latch.ogg"] = "ogg";
    hud->held = "screwdriver";
    EXPECT_TRUE(Click(Mask("pre-screwdriver-latch")));
    EXPECT_EQ(scene.sounds.back(), "audio/sfx/latch.ogg");
    EXPECT_TRUE(Cabinet().GetTriggers().IsEmpty());
    EXPECT_FALSE(Cabinet().GetSprite()->IsVisible());
    // Neither mask has an animation or effect file, so no sprite was made and both were found
    // within the click itself.
    EXPECT_TRUE(fakes.factory.animatedSprites.empty());
    EXPECT_TRUE(fakes.factory.fxSprites.empty());
}

TEST_F(MaskObjectTest, WithoutTheItemTheMaskShowsItsHintAndStays)
{
    // The hint's key is built from the last part of the mask's name, here "hinge" from
    // "pre-oilcan-hinge".
    SetString("hint-hinge", "The hinge is rusted stiff.");
    LoadCabinet();
    hud->held = "screwdriver";
    EXPECT_FALSE(Click(Mask("pre-oilcan-hinge")));
    // The hud is asked for the item the mask needs, not for the one that is held.
    EXPECT_EQ(hud->askedNames, std::vector<std::string>{"oilcan"});
    EXPECT_EQ(hud->hints, std::vector<std::string>{"The hinge is rusted stiff."});
    // A wrong item is not used up by the attempt; it stays in hand.
    EXPECT_STREQ(hud->held.c_str(), "screwdriver");
    EXPECT_FALSE(Mask("pre-oilcan-hinge").IsFound());
    EXPECT_TRUE(Mask("pre-oilcan-hinge").GetSprite()->IsVisible());
    EXPECT_TRUE(scene.sounds.empty());
    EXPECT_STREQ(Cabinet().GetTriggers().c_str(), "hingelatch");
}

// The tip speaks of what the bar holds: the lens in one piece, in two, or no part of it.
TEST_F(MaskObjectTest, WithoutTheItemTheTipSpeaksOfWhatTheBarHolds)
{
    SetString("hint-lamp", "The lamp wants its lens.");
    SetString("hint-lamp-frame", "Click the framed lens, then the lamp.");
    SetString("hint-lamp-glass", "Still two pieces? Click the glass, then the frame.");
    struct Case
    {
        const char* bar;
        bool framed; // the frame holds the glass
        const char* tip;
    };
    // The frame is combined last: it stays framed.
    const Case cases[] = {
        {"", false, "The lamp wants its lens."},
        {"inv-lens-glass-frame", false, "The lamp wants its lens."},
        {"inv-lens-glass-frame inv-lens-glass", false, "Still two pieces? Click the glass, then the frame."},
        {"inv-lens-glass inv-lens-glass-frame", false, "Still two pieces? Click the glass, then the frame."},
        {"inv-lens-glass-frame", true, "Click the framed lens, then the lamp."},
    };
    // The scene is loaded once for all cases, so changes to an item carry over from one case to
    // the next, while the bar and hints are reset in the loop.
    LoadLayers({"Background", "inv-lens-glass", "inv-lens-glass-frame", "pre-frame-lamp"});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bar);
        hud->bar.clear();
        hud->hints.clear();
        std::istringstream names(c.bar);
        for (std::string name; names >> name;)
        {
            // The bar holds pointers to the scene's own items, so the scene's objects must outlive
            // its use.
            hud->bar.push_back(&Item(name.c_str()));
        }
        if (c.framed)
        {
            Item("inv-lens-glass-frame").Combine("frame");
        }
        // The frame alone, not yet holding the glass, gets the plain hint. The hint about two
        // pieces needs both in the bar, in either order.
        EXPECT_FALSE(Click(Mask("pre-frame-lamp")));
        EXPECT_EQ(hud->hints, std::vector<std::string>{c.tip});
        EXPECT_FALSE(Mask("pre-frame-lamp").IsFound());
    }
}

TEST_F(MaskObjectTest, AMaskWithAUseAnimationIsFoundOnTheFrameAfterItEnds)
{
    (*fakes.factory.files)["find/castle/hinge.xml"] = "<animation/>";
    (*fakes.factory.files)["find/castle/hinge.lua"] = "-- sparks";
    // The files above are in place before the scene is loaded and the mask clicked; they are what
    // makes this mask take the slow path.
    LoadCabinet();
    hud->held = "oilcan";
    qlCPrerequisteInventoryMaskObject& hinge = Mask("pre-oilcan-hinge");
    qlV3d place{300.0f, 200.0f, 1.0f};
    // The mask gets a place of its own, so the check below can tell that the animation is put
    // where the mask is.
    hinge.GetSprite()->SetPosition(&place);
    // The fake sprite animates once the test says so.
    fakes.factory.animatedTextures["find/castle/hinge.xml"] =
        std::make_shared<FakeAnimatedTexture>("find/castle/hinge.xml", 4);

    // The right item is held, yet the click reports no find: the mask only starts its animation
    // and effect.
    EXPECT_FALSE(Click(hinge));
    ASSERT_EQ(fakes.factory.animatedSprites.size(), 1u);
    ASSERT_EQ(fakes.factory.fxSprites.size(), 1u);
    FakeAnimatedSprite& animation = *fakes.factory.animatedSprites[0];
    FakeFxSprite& effect = *fakes.factory.fxSprites[0];
    EXPECT_STREQ(effect.scriptName.c_str(), "find/castle/hinge.lua");
    EXPECT_EQ(animation.texture, fakes.factory.animatedTextures["find/castle/hinge.xml"]);
    EXPECT_FLOAT_EQ(animation.position.x, 300.0f);
    EXPECT_FLOAT_EQ(animation.position.y, 200.0f);
    EXPECT_TRUE(animation.animating);
    EXPECT_FALSE(hinge.IsFound());
    // The mask hides as soon as the animation starts, so hidden does not yet mean found.
    EXPECT_FALSE(hinge.GetSprite()->IsVisible());

    // The end of the effect alone is not enough. While the animation still runs, Activate goes on
    // drawing and the mask is not found.
    effect.done = true;
    hinge.Activate();
    EXPECT_FALSE(hinge.IsFound());
    EXPECT_EQ(effect.draws, 1);
    EXPECT_EQ(animation.calls.back(), "Draw");

    animation.animating = false;
    hinge.Activate();
    EXPECT_TRUE(hinge.IsFound());
    // No click follows the animation, so the list mask was told from within Activate.
    EXPECT_STREQ(Cabinet().GetTriggers().c_str(), "latch");
}

TEST_F(MaskObjectTest, TriggersClearByTheCharactersOfTheMaskNames)
{
    struct Case
    {
        const char* triggers;
        const char* left;
        bool hidden;
    };
    // A separator stays behind: the text never empties, so the mask stays.
    for (const Case c : {Case{"hinge,latch", ",", false}, Case{"hingelatch", "", true},
                         Case{"latchhinge", "", true}})
    {
        SCOPED_TRACE(c.triggers);
        // Drops the masks of the previous case, which are already found, before the scene is
        // loaded afresh.
        scene.GetObjects().clear();
        LoadCabinet(c.triggers);
        hud->held = "oilcan";
        Click(Mask("pre-oilcan-hinge"));
        hud->held = "screwdriver";
        Click(Mask("pre-screwdriver-latch"));
        // The name is removed as a piece of text, wherever it stands: "hinge,latch" becomes
        // ",latch" and then ",".
        EXPECT_STREQ(Cabinet().GetTriggers().c_str(), c.left);
        EXPECT_EQ(!Cabinet().GetSprite()->IsVisible(), c.hidden);
    }

    // Only item masks clear triggers.
    scene.GetObjects().clear();
    LoadCabinet("hingelatch");
    // The name ends in "hinge" like the mask's, so only the kind of the object can make the
    // difference.
    qlCPickableObject hinge("pick-hinge", &scene, 0);
    NotifyListMasks(scene.GetObjects(), hinge);
    EXPECT_STREQ(Cabinet().GetTriggers().c_str(), "hingelatch");
}

TEST_F(MaskObjectTest, TheListMaskRecordKeepsItsTriggers)
{
    LoadCabinet();
    TString text;
    Cabinet().SaveState(text);
    // After the name come the active flag, the found flag, the word "trig" and the trigger text.
    // The closing "End" is not written by SaveState.
    EXPECT_STREQ(text.c_str(), "mmask-cabinet 1 0 trig hingelatch");

    hud->held = "oilcan";
    Click(Mask("pre-oilcan-hinge"));
    hud->held = "screwdriver";
    Click(Mask("pre-screwdriver-latch"));
    text = "";
    Cabinet().SaveState(text);
    // An empty trigger text is saved as the word "empty"; the found flag stays 0 although the mask
    // is hidden.
    EXPECT_STREQ(text.c_str(), "mmask-cabinet 1 0 trig empty");

    // A fresh scene reads both records back: the cleared mask hides and is never placed again.
    text += "End mmask-other 1 0 trig latchEnd ";
    scene.GetObjects().clear();
    // This fills the triggers with "hingelatch" again, so the empty text checked below can only
    // come from the record.
    LoadCabinet();
    qlCPrerequisteListMaskObject other("mmask-other", &scene, 0);
    Cabinet().LoadState(text);
    other.LoadState(text);
    EXPECT_TRUE(Cabinet().GetTriggers().IsEmpty());
    EXPECT_FALSE(Cabinet().GetSprite()->IsVisible());
    EXPECT_STREQ(other.GetTriggers().c_str(), "latch");
    EXPECT_FALSE(Cabinet().OnPick(scene.GetSceneSprite(), true, "act1"));
}

TEST_F(MaskObjectTest, AListMaskWithoutTriggersIsNeverPlacedAndStopsClicksWhilePlaced)
{
    LoadCabinet("");
    EXPECT_FALSE(InSceneSprite(Cabinet()));
    qlPoint point{0, 0};
    // A mask that was not placed takes no hits, even at a point given directly.
    EXPECT_FALSE(Cabinet().HitTest(&point, 1));

    scene.GetObjects().clear();
    LoadCabinet();
    EXPECT_TRUE(InSceneSprite(Cabinet()));
    EXPECT_TRUE(Cabinet().IsEnabled());
    Cabinet().SetFound(true);
    // A list mask is never picked by a click, even when its found flag is set; it goes away only
    // through its triggers.
    EXPECT_FALSE(Cabinet().MarkFound(&point));
    EXPECT_FALSE(Cabinet().IsFindable());
}

} // namespace
} // namespace HV50
