/*
 * Checks what happens when the three special kinds of scene object are picked: an exit sends its
 * level on to the next script, a key opens a card and then counts as found, and a bonus passes its
 * position to a shared action and hides. Each test builds an object from its name, gives it an
 * owner or a real level window, calls MarkFound and looks at the state left behind. The exit's
 * target must be read from the level table before the pick, and it also travels through the saved
 * record.
 */
#include "core/ui/TImage.h"
#include "core/ui/TText.h"
#include "game/adventure/CHintState.h"
#include "game/adventure/CPickableScene.h"
#include "game/adventure/SceneObjectNames.h"
#include "game/adventure/qlCBonusObject.h"
#include "game/adventure/qlCKeyObject.h"
#include "game/adventure/qlCNavigationObject.h"
#include "game/app/GameStartup.h"
#include "game/framework/qlIWindowStyle.h"
#include "tests/game/adventure/FakePickableObjectOwner.h"
#include "tests/game/adventure/LevelWindowFixture.h"

#include <gtest/gtest.h>
#include <map>
#include <string>

namespace HV50
{
namespace
{

// A level table of fixed strings.
class LevelTable : public qlIWindowStyle
{
public:
    LevelTable(std::initializer_list<std::pair<const std::string, std::string>> strings) : m_strings(strings) {}
    // An unknown key yields an empty string, which the test of the missing target relies on.
    TString GetString(const TString& key) override
    {
        const auto found = m_strings.find(key.c_str());
        return found == m_strings.end() ? TString() : TString(found->second.c_str());
    }

private:
    std::map<std::string, std::string> m_strings;
};

TEST(NavigationObjectTest, TheDirectionComesFromTheMarkerOrFromTheSecondSegmentOfASceneName)
{
    ScopedFrameworkFakes fakes;
    FakePickableObjectOwner owner;
    // The directions count clockwise from north in eighths of a turn, so east is 2 and west is 6.
    // The marker is either the first segment, as in navE-hall, or the second one after an act or
    // scene, as in scn2-navS-cellar.
    const std::pair<const char*, int> cases[] = {
        {"navN-hall", 0},      {"navNE-hall", 1},        {"navE-hall", 2},       {"navSE-hall", 3},
        {"navS-hall", 4},      {"navSW-hall", 5},        {"navW-hall", 6},       {"navNW-hall", 7},
        {"act2-navN-gallery", 0}, {"scn2-navNW-attic", 7}, {"scn2-navS-cellar", 4},
    };
    for (const auto& [name, direction] : cases)
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(qlCNavigationObject(name, &owner, 0).GetDirection(), direction);
    }
    EXPECT_FALSE(qlCNavigationObject("navN-hall", &owner, 0).IsListItem());
    EXPECT_FALSE(qlCNavigationObject("navN-hall", &owner, 0).IsFindable());
}

TEST(NavigationObjectTest, TheTargetIsReadUnderTheListNameAndSurvivesTheRecordWithItsBlanks)
{
    ScopedFrameworkFakes fakes;
    fakes.platform.CreateStringTable();
    // Two lookups follow each other: the string table turns navE-garden into the list name "front
    // door", and the level table is then asked for front_door, with the blank replaced by an
    // underscore.
    fakes.platform.strings->texts["navE-garden"] = "front door";
    FakePickableObjectOwner owner;
    LevelTable table{{"front_door", "scripts/levels/the old mill.lua"}};

    qlCNavigationObject exit("navE-garden", &owner, 0);
    exit.ReadTarget(table);
    EXPECT_EQ(exit.GetTarget(), "scripts/levels/the old mill.lua");
    TString text;
    exit.SaveState(text);
    EXPECT_EQ(text, "navE-garden 1 0 targ scripts/levels/the old mill.lua");
    // SaveState leaves the record open, so the end mark that LoadState needs is added here. The
    // target contains blanks itself and so can't be cut at the first one.
    text += "End ";

    qlCNavigationObject restored("navE-garden", &owner, 0);
    // Switched off first, so that being active afterwards can only come from the record.
    restored.SetActive(false);
    restored.LoadState(text);
    EXPECT_EQ(restored.GetTarget(), "scripts/levels/the old mill.lua");
    EXPECT_TRUE(restored.IsActive());
    // The blank after the end mark is all that remains of the text.
    EXPECT_EQ(text, " ") << "the record was cut out";

    // A missing key gives an empty target; a missing record keeps the table's.
    qlCNavigationObject unknown("navW-shed", &owner, 0);
    unknown.ReadTarget(table);
    EXPECT_EQ(unknown.GetTarget(), "");
    // This record belongs to another object, so the exit finds nothing of its own and keeps its
    // target.
    TString other = "pick-cup 1 0End ";
    exit.LoadState(other);
    EXPECT_EQ(exit.GetTarget(), "scripts/levels/the old mill.lua");
}

// A level window that is its own scene, as the scene windows are.
class ExitLevel : public ProbeLevel, public CPickableScene
{
public:
    static TWindow* Create() { return new ExitLevel(); }
    // The address of Create serves as the class's identity, as it differs from that of any other
    // function.
    static const void* ClassId() { return reinterpret_cast<const void*>(&ExitLevel::Create); }
    bool IsKindOf(const void* classId) const override
    {
        // Asking the base as well keeps the window recognisable as each of its base kinds.
        return classId == ClassId() || ProbeLevel::IsKindOf(classId);
    }
    TString GetSceneLevelName() override { return "lab"; }
    bool IsHiddenObjectGame() override { return true; }
    // Rebuilds no objects and only ends the rebuilding state.
    void RebuildScene() override { SetRebuilding(false); }
};

class ExitLevelTest : public LevelWindowFixture
{
protected:
    void SetUp() override
    {
        LevelWindowFixture::SetUp();
        // The application is created after the window system and before the level opens; TearDown
        // takes it down before the windows.
        CreateGameApplication();
        m_windows->RegisterWindowType("ExitLevel", &ExitLevel::Create);
        LevelAssets("levelName = 'lab'", "ExitLevel");
        level = dynamic_cast<ExitLevel*>(OpenLevel());
        ASSERT_NE(level, nullptr);
    }
    void TearDown() override
    {
        DestroyGameApplication();
        LevelWindowFixture::TearDown();
    }
    // Makes an exit whose target is already read. The table's single key is the name's second
    // segment, so navN-gallery is looked up as gallery. The fixture owns the exit through a
    // pointer, so the returned reference stays valid when later exits make the vector grow.
    qlCNavigationObject& Exit(const char* name, const char* target)
    {
        LevelTable table{{NameSegment(1, name).c_str(), target}};
        exits.push_back(std::make_unique<qlCNavigationObject>(name, static_cast<CPickableScene*>(level), 0));
        exits.back()->ReadTarget(table);
        return *exits.back();
    }

    ExitLevel* level = nullptr;
    std::vector<std::unique_ptr<qlCNavigationObject>> exits;
};

TEST_F(ExitLevelTest, AnExitLeavesTheLevelOnceAndStaysInTheScene)
{
    qlCNavigationObject& first = Exit("navN-gallery", "scripts/levels/gallery.lua");
    qlCNavigationObject& second = Exit("navS-yard", "scripts/levels/yard.lua");
    EXPECT_TRUE(first.MarkFound(nullptr));
    EXPECT_EQ(level->GetNextLevel(), "scripts/levels/gallery.lua");
    EXPECT_TRUE(level->IsLevelCompleteLatched());
    // The pick succeeds, but the exit isn't marked as found and so remains in the scene.
    EXPECT_FALSE(first.IsFound());

    EXPECT_TRUE(second.MarkFound(nullptr));
    // The level was already latched as complete by the first exit, so the second pick can't
    // replace the next level.
    EXPECT_EQ(level->GetNextLevel(), "scripts/levels/gallery.lua") << "the first exit is taken";
}

TEST_F(ExitLevelTest, AnExitClickedInAListSubSceneIsPickedButLeadsNowhere)
{
    (*m_factory.files)["find/lab/split/coords.txt"] =
        "Background.png, 0, 0\nsubH1-box.png, 10, 10\nBackground.png, 0, 0\npick-a.png, 20, 20\n"
        "navN-gallery.png, 30, 30\n";
    // Each Background line in the coordinates begins a new sub-scene: the box that opens the
    // close-up is in sub-scene 0, while pick-a and the exit are in sub-scene 1.
    level->SetPictureName("", "lab");
    level->LoadSceneLayers();
    level->SetRandomObjectCount(1);
    ASSERT_TRUE(level->GoToSubScene(1));
    ASSERT_TRUE(level->IsListFlagSet());
    // The exit is the last line of the coordinates and therefore the last object.
    auto* exit = dynamic_cast<qlCNavigationObject*>(level->GetObjects().back().get());
    ASSERT_NE(exit, nullptr);
    EXPECT_TRUE(exit->MarkFound(nullptr));
    // The press still counts as a pick, but inside a list sub-scene it neither completes the level
    // nor sets the next one.
    EXPECT_FALSE(level->IsLevelCompleteLatched());
    EXPECT_EQ(level->GetNextLevel(), "");
}

// The card script of the demo in small: the modal "keyitems" with its text, image and close.
const char kKeyItemScript[] = R"(
MakeDialog{
  name = 'keyitems',
  Window{name = 'card', x = 200, y = 150, w = 600, h = 400,
    Bitmap{name = 'image', x = 20, y = 20, w = 200, h = 200},
    Text{name = 'description', label = '', x = 240, y = 20, w = 340, h = 300, font = {'__DEFAULT', 20}},
    Button{name = 'close', x = 250, y = 340, w = 100, h = 40, close = true},
  },
}
)";

// Notes, at the find sound, which modal is on top and whether the key was already taken.
class CardOwner : public FakePickableObjectOwner
{
public:
    void PlaySoundEffect(const TString& name) override
    {
        // The sound is recorded by the base as usual, so tests can still check the list of sounds.
        FakePickableObjectOwner::PlaySoundEffect(name);
        TModalWindow* top = TWindowManager::Instance()->GetTopModal();
        // Both facts are taken at the moment of the sound, because after MarkFound returns their
        // order could no longer be told. With no key set, the text says unfound.
        atSound = std::string(top ? top->GetName().c_str() : "") + (key && key->IsFound() ? " found" : " unfound");
    }
    qlCPickableObject* key = nullptr;
    std::string atSound;
};

class KeyObjectTest : public LevelWindowFixture
{
protected:
    void SetUp() override
    {
        LevelWindowFixture::SetUp();
        Assets({{"scripts/keyitem.lua", kKeyItemScript}});
        Start("while true do WaitForMessage() end");
        SetStrings({{"golden_key", "A key of gold."}});
        // The card's image is searched for in the folder of this picture, under the name of the
        // key.
        owner.pictureName = "find/hall/hall.psd";
    }
    CardOwner owner;
};

TEST_F(KeyObjectTest, TheCardOpensWithThePictureAndTextBeforeTheKeyIsTakenOffTheList)
{
    qlCKeyObject key("key-golden_key", &owner, 0);
    key.SetSprite(m_factory.CreateSprite());
    // The owner needs the key to note its state when the sound plays.
    owner.key = &key;
    EXPECT_TRUE(key.IsListItem());
    EXPECT_TRUE(key.MarkFound(nullptr));

    // The card was already the top modal while the key wasn't yet marked as found.
    EXPECT_EQ(owner.atSound, "keyitems unfound");
    EXPECT_EQ(owner.sounds, std::vector<std::string>{"audio/sfx/find.ogg"});
    EXPECT_TRUE(key.IsFound());
    EXPECT_FALSE(key.GetSprite()->IsVisible());
    EXPECT_TRUE(Called("RunLuaString"));
    // The folder of find/hall/hall.psd and the name part golden_key give find/hall/golden_key.
    EXPECT_NE(std::find(m_factory.loaded.begin(), m_factory.loaded.end(), "find/hall/golden_key"),
              m_factory.loaded.end());
    auto* text = FindKitWindow<TText>(*m_windows->GetTopModal(), "description");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetText(), "A key of gold.");
}

// Records each bonus action.
class RecordingBonusAction : public qlCBonusObject::FncBonusAction
{
public:
    void Invoke(qlCBonusObject& bonus, const qlV3d& position) override
    {
        taken = &bonus;
        // The position is copied, so it can be checked after the call has ended.
        at = position;
    }
    qlCBonusObject* taken = nullptr;
    qlV3d at;
};

class BonusObjectTest : public ::testing::Test
{
protected:
    // Runs after the members below are initialised, so the bonus already exists and can be given
    // its sprite, position and enabled state.
    BonusObjectTest()
    {
        bonus->SetSprite(fakes.factory.CreateSprite());
        qlV3d position(120.0f, 340.0f, 1.0f);
        bonus->GetSprite()->SetPosition(&position);
        bonus->SetEnabled(true);
    }
    // The action is set for the whole class and the test's action is a local, so a pointer left in
    // place would outlast it and reach the next test.
    ~BonusObjectTest() override { qlCBonusObject::SetBonusAction(nullptr); }

    ScopedFrameworkFakes fakes;
    FakePickableObjectOwner owner;
    // Owns the object; the pointer below is only a typed view of it and must be declared after it.
    std::unique_ptr<qlCPickableObject> made = MakeBonusObject("BNS-gull", &owner, 0);
    qlCBonusObject* bonus = static_cast<qlCBonusObject*>(made.get());
};

TEST_F(BonusObjectTest, APickedBonusHandsItsPositionOnAndIsHiddenAtOnce)
{
    ASSERT_NE(bonus->GetEffect(), nullptr);
    EXPECT_EQ(fakes.factory.fxSprites.front()->scriptName, "fx/hints/recharge.lua");
    bonus->Activate();
    // Activate draws the glimmer once, at the position of the bonus's sprite.
    EXPECT_EQ(fakes.factory.fxSprites.front()->draws, 1);
    EXPECT_EQ(fakes.factory.fxSprites.front()->locus.x, 120.0f);

    RecordingBonusAction action;
    qlCBonusObject::SetBonusAction(&action);
    EXPECT_TRUE(bonus->MarkFound(nullptr));
    EXPECT_EQ(action.taken, bonus);
    EXPECT_EQ(action.at.x, 120.0f);
    EXPECT_EQ(action.at.y, 340.0f);
    // The action receives the sprite's full position, depth included.
    EXPECT_EQ(action.at.z, 1.0f);
    EXPECT_TRUE(bonus->IsFound());
    EXPECT_FALSE(bonus->GetSprite()->IsVisible());
    EXPECT_TRUE(owner.sounds.empty()) << "the action plays what it plays";
}

TEST_F(BonusObjectTest, WithoutABonusActionThePickOnlyHidesItAndItIsNeverListedOrHinted)
{
    // Without an action the pick must still succeed and hide the sprite.
    EXPECT_TRUE(bonus->MarkFound(nullptr));
    EXPECT_TRUE(bonus->IsFound());
    EXPECT_FALSE(bonus->GetSprite()->IsVisible());

    auto fresh = MakeBonusObject("BNS-star", &owner, 0);
    fresh->SetSprite(fakes.factory.CreateSprite());
    // The new bonus is enabled, has a sprite and isn't found yet, so neither of those states
    // explains why no hint is given for it.
    fresh->SetEnabled(true);
    EXPECT_FALSE(fresh->IsListItem());
    std::vector<std::unique_ptr<qlCPickableObject>> range;
    // Ownership moves into the range, so fresh is null from here on.
    range.push_back(std::move(fresh));
    CHintState hints(fakes.factory.CreateSprite(), nullptr);
    EXPECT_FALSE(hints.ShowHint(range));
}

} // namespace
} // namespace HV50
