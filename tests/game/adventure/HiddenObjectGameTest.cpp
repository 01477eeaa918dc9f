#include "game/adventure/CHiddenObjectGame.h"
#include "game/adventure/CHiddenObjectGameGUI.h"
#include "game/adventure/CTutorialController.h"
#include "game/adventure/SBarItem.h"
#include "game/adventure/SceneObjectFactory.h"
#include "game/adventure/qlCInventoryObject.h"
#include "game/adventure/qlCNavigationObject.h"
#include "game/adventure/qlCPickableObject.h"
#include "game/app/CCursorSet.h"
#include "game/app/CGameApplication.h"
#include "game/app/GameStartup.h"
#include "game/framework/qlIText.h"
#include "tests/game/adventure/LevelWindowFixture.h"
#include "tests/game/framework/kit/FakeSprite.h"

#include <gtest/gtest.h>
#include <string>

namespace HV50
{
namespace
{

// The level "castle": a main scene with two hidden-object close-ups, the chest (a key twice and
// a ring) and the box (a cup), and a plain close-up behind the door. Every layer is 40 x 40.
class HiddenObjectGameTest : public LevelWindowFixture
{
protected:
    void SetUp() override
    {
        LevelWindowFixture::SetUp();
        CreateGameApplication();
    }
    void TearDown() override
    {
        // The application's Lua globals go before the window script.
        DestroyGameApplication();
        LevelWindowFixture::TearDown();
    }

    CHiddenObjectGame* Open(const std::string& extraKeys = "")
    {
        const char* layers[][3] = {
            {"Background", "512", "384"}, {"subH1-chest", "100", "100"}, {"subH2-box", "200", "100"},
            {"sub3-door", "300", "100"},  {"Background", "512", "384"},  {"pick-key", "100", "300"},
            {"pick-key", "200", "300"},   {"pick-ring", "300", "300"},   {"sub0-back", "900", "600"},
            {"Background", "512", "384"}, {"pick-cup", "100", "300"},    {"sub0-back", "900", "600"},
            {"Background", "512", "384"}, {"hot-bell", "100", "300"},    {"sub0-back", "900", "600"},
        };
        std::string coords;
        for (const auto& layer : layers)
        {
            const std::string name = layer[0];
            const int size = name == "Background" ? 1024 : 40;
            m_factory.AddTexture(TString("find/castle/split/") + name.c_str() + ".png", size,
                                 name == "Background" ? 768 : 40);
            coords += name + ".png, " + layer[1] + ", " + layer[2] + "\n";
        }
        (*m_factory.files)["find/castle/split/coords.txt"] = coords;
        m_windows->RegisterWindowType("HiddenObjectGame", &CHiddenObjectGame::Create);
        m_windows->RegisterWindowType("HiddenGUI", &CHiddenObjectGameGUI::Create);
        Assets({{"scripts/hiddenGUI.lua",
                 "MakeDialog{HiddenGUI{name = 'HiddenGUI', x = 0, y = 0, w = 1024, h = 768}}"}});
        m_fakes.platform.time = 1000;
        LevelAssets("levelName = 'castle', randomObjectCount = 5, act1NextLev = 'scripts/levels/hall.lua'" +
                        extraKeys,
                    "HiddenObjectGame");
        EXPECT_TRUE(m_windows->RunScriptFile(m_root, "scripts/level.lua"));
        game = FindWindow<CHiddenObjectGame>("level");
        if (game)
        {
            // The intro conversation has no pages: it ends at once and the level fades in.
            game->Draw();
            for (int i = 0; i < 40; ++i)
                Step(100);
            EXPECT_EQ(FindWindow<TWindow>("fadeDialog"), nullptr) << "the fade-in is over";
        }
        return game;
    }
    bool Press(int x, int y)
    {
        qlPoint point(x, y);
        return game->OnMouseDown(&point);
    }
    qlCPickableObject& Object(const char* name, int skip = 0)
    {
        for (const auto& object : game->GetObjects())
            if (object->GetName() == name && skip-- == 0)
                return *object;
        ADD_FAILURE() << "no object " << name;
        return *game->GetObjects().front();
    }
    // Lets the platform clock run and draws a frame.
    void Frame(std::uint32_t milliseconds)
    {
        m_fakes.platform.time += milliseconds;
        game->Draw();
    }
    CConversationWindow* Dialogue() { return FindWindow<CConversationWindow>("Dialogue"); }
    std::vector<std::string> Labels()
    {
        std::vector<std::string> texts;
        for (const auto& label : CHiddenObjectGameGUI::Find()->GetListLabels())
            texts.emplace_back(label->GetText().c_str());
        return texts;
    }
    // Finds every listed object of the current close-up and lets the effects run out.
    void FindAll(std::initializer_list<std::pair<int, int>> points)
    {
        for (const auto& [x, y] : points)
            EXPECT_TRUE(Press(x, y)) << x << "," << y;
        // The effects end in one frame; the next one sees the close-up done.
        Frame(900);
        Frame(16);
    }

    CHiddenObjectGame* game = nullptr;
};

TEST_F(HiddenObjectGameTest, AFoundObjectFadesAndSwellsForItsEffectThenHides)
{
    ASSERT_NE(Open(), nullptr);
    ASSERT_TRUE(Press(100, 100));
    ASSERT_EQ(game->GetSubScene(), 1);
    EXPECT_EQ(Labels(), (std::vector<std::string>{"key (2)", "ring"}));

    ASSERT_TRUE(Press(300, 300));
    qlCPickableObject& ring = Object("pick-ring");
    EXPECT_TRUE(ring.IsFound());
    ASSERT_EQ(game->GetPickEffects().size(), 1u);
    Frame(400);
    const auto& spec = dynamic_cast<FakeSprite&>(*ring.GetSprite()).spec;
    EXPECT_FLOAT_EQ(spec.alpha, 0.5f);
    EXPECT_FLOAT_EQ(spec.transform.m[0][0], 1.125f);
    EXPECT_TRUE(ring.GetSprite()->IsVisible());

    Frame(400);
    EXPECT_TRUE(game->GetPickEffects().empty());
    EXPECT_FALSE(ring.GetSprite()->IsVisible());
    // A second press on the found object picks nothing.
    Press(300, 300);
    EXPECT_TRUE(game->GetPickEffects().empty());
}

TEST_F(HiddenObjectGameTest, ExitsAndItemMasksGetNoPickEffect)
{
    ASSERT_NE(Open(), nullptr);
    qlCNavigationObject exit("navN-gate", game, 0);
    game->OnObjectFound(&exit, qlPoint(10, 10));
    EXPECT_TRUE(game->GetPickEffects().empty());
    qlCPickableObject mask("pre-oilcan-hinge", game, 0);
    game->OnObjectFound(&mask, qlPoint(10, 10));
    EXPECT_TRUE(game->GetPickEffects().empty());
}

TEST_F(HiddenObjectGameTest, AFinishedCloseUpWaitsForItsEffectsThenMarksItsOpenerAndReturns)
{
    ASSERT_NE(Open(), nullptr);
    Press(100, 100);
    Press(100, 300);
    Press(200, 300);
    Press(300, 300);
    // The effects still run.
    Frame(100);
    EXPECT_EQ(game->GetSubScene(), 1);
    EXPECT_FALSE(Object("subH1-chest").IsFound());

    Frame(800);
    EXPECT_EQ(game->GetSubScene(), 1) << "the effects ended in this frame, after the check";
    Frame(16);
    EXPECT_EQ(game->GetSubScene(), 0);
    EXPECT_TRUE(Object("subH1-chest").IsFound());
    EXPECT_FALSE(game->IsLevelCompleteLatched());
}

TEST_F(HiddenObjectGameTest, TheLevelWaitsWhileAPopUpIsOpen)
{
    ASSERT_NE(Open(), nullptr);
    Press(100, 100);
    FindAll({{100, 300}, {200, 300}});
    Run("MakeDialog{Window{name = 'keyitems'}}");
    Press(300, 300);
    Frame(900);
    Frame(16);
    EXPECT_EQ(game->GetSubScene(), 1);
}

TEST_F(HiddenObjectGameTest, TheLastCloseUpCompletesTheLevelWithOneOutro)
{
    SetStrings({{"castlec1m1", "All found."}});
    ASSERT_NE(Open(), nullptr);
    Press(300, 100);
    FindAll({{100, 300}});
    Press(100, 100);
    FindAll({{100, 300}, {200, 300}, {300, 300}});
    ASSERT_EQ(game->GetSubScene(), 0);
    EXPECT_FALSE(game->IsLevelCompleteLatched());
    Press(200, 100);
    ASSERT_EQ(game->GetSubScene(), 2);
    FindAll({{100, 300}});
    EXPECT_EQ(game->GetSubScene(), 0);
    EXPECT_TRUE(game->IsLevelCompleteLatched());
    ASSERT_NE(Dialogue(), nullptr);
    EXPECT_EQ(Dialogue()->GetConversationName(), "castle");
    const int page = Dialogue()->GetPage();
    Frame(100);
    Frame(100);
    EXPECT_EQ(Dialogue()->GetPage(), page) << "one outro";
}

TEST_F(HiddenObjectGameTest, AFinishedFindListLeavesTheBarToTheCarriedItemsAsTheLevelEnds)
{
    ASSERT_NE(Open(), nullptr);
    CHiddenObjectGameGUI* hud = CHiddenObjectGameGUI::Find();
    ASSERT_NE(hud, nullptr);
    Press(300, 100);
    FindAll({{100, 300}});
    Press(100, 100);
    FindAll({{100, 300}, {200, 300}, {300, 300}});
    Press(200, 100);
    ASSERT_EQ(game->GetSubScene(), 2);
    EXPECT_TRUE(hud->IsListMode());
    EXPECT_EQ(Labels(), std::vector<std::string>{"cup"});

    // The last find's label fades on the list; then the list is done and the bar comes back for
    // the level's outro.
    ASSERT_TRUE(Press(100, 300));
    Frame(100);
    EXPECT_TRUE(hud->IsListMode());
    EXPECT_EQ(Labels(), std::vector<std::string>{"cup"});
    Frame(800);
    Frame(16);
    EXPECT_TRUE(game->IsLevelCompleteLatched());
    EXPECT_FALSE(hud->IsListMode());
    EXPECT_TRUE(Labels().empty());
}

TEST_F(HiddenObjectGameTest, AFinishedPlainCloseUpRearmsTheLevelInItsMainScene)
{
    ASSERT_NE(Open(), nullptr);
    ASSERT_TRUE(Press(300, 100));
    ASSERT_EQ(game->GetSubScene(), 3);
    Frame(10);
    EXPECT_EQ(game->GetSubScene(), 3) << "the bell is still to find";
    FindAll({{100, 300}});
    EXPECT_EQ(game->GetSubScene(), 0);
    EXPECT_TRUE(game->IsResumed());
    EXPECT_FALSE(game->IsLevelCompleteLatched());
}

TEST_F(HiddenObjectGameTest, AForcedEmptySceneIsCheckedWhileOtherwiseWaiting)
{
    ASSERT_NE(Open(", forcedEmptyScene = 1"), nullptr);
    Press(200, 100);
    ASSERT_TRUE(Press(100, 300));
    Press(100, 100);
    // Checked at once, before the effect has run out.
    Frame(0);
    EXPECT_EQ(game->GetSubScene(), 0);
}

TEST_F(HiddenObjectGameTest, EachCloseUpPlaysItsDialogueOnceAlsoAfterASaveAndLoad)
{
    SetStrings({{"castle-sub1c1m1", "A chest."}});
    ASSERT_NE(Open(), nullptr);
    ASSERT_EQ(Dialogue(), nullptr);
    Press(100, 100);
    ASSERT_NE(Dialogue(), nullptr);
    EXPECT_EQ(Dialogue()->GetConversationName(), "castle-sub1");
    EXPECT_EQ(game->GetPlayedDialogues(), (std::vector<int>{1}));
    // Its one page read, the conversation ends.
    Dialogue()->Start();
    Update();

    game->GoToSubScene(0);
    game->GoToSubScene(1);
    EXPECT_EQ(Dialogue(), nullptr);
    game->SaveProgress();
    const TString stored = GetGameApplication()->GetProgress().levels["castle"];
    EXPECT_NE(stored.Find("subSceneDialogue 1 End "), -1) << stored.c_str();

    // A new window over the saved progress knows the dialogue has played.
    game->LoadSubSceneDialogues(TString());
    game->LoadProgress();
    EXPECT_EQ(game->GetPlayedDialogues(), (std::vector<int>{1}));
    game->GoToSubScene(0);
    game->GoToSubScene(1);
    EXPECT_EQ(Dialogue(), nullptr);
}

TEST_F(HiddenObjectGameTest, APressOnATutorialSpotFallsThroughToTheObjectBelow)
{
    ASSERT_NE(Open(), nullptr);
    Press(100, 100);
    ASSERT_NE(game->GetTutorialController(), nullptr);
    // A spot over the ring, on top of the list.
    auto spot = CreateSceneObject("tut-pick-ring", game, 1);
    ASSERT_NE(spot, nullptr);
    spot->SetSprite(Object("pick-ring").GetSprite());
    spot->SetEnabled(true);
    game->GetObjects().push_back(std::move(spot));
    EXPECT_TRUE(Press(300, 300));
    EXPECT_TRUE(Object("pick-ring").IsFound());
}

// An item of the main scene already picked onto the bar; its picture beside the scene's.
qlCInventoryObject& PutOnTheBar(CHiddenObjectGame& game, RecordingFactory& factory, const char* name)
{
    auto made = CreateSceneObject(name, &game, 0);
    auto* item = dynamic_cast<qlCInventoryObject*>(made.get());
    EXPECT_NE(item, nullptr) << name;
    TString picture, key;
    item->GetInventoryImage(picture, key);
    factory.AddTexture(picture, 40, 40);
    item->SetFound(true);
    game.GetObjects().push_back(std::move(made));
    qlCInventoryObject::AddToInventoryPanel(item);
    return *item;
}

std::vector<std::string> BarNames()
{
    std::vector<std::string> names;
    for (const auto& item : CHiddenObjectGameGUI::Find()->GetBarItems())
        names.emplace_back(item->object->GetName().c_str());
    return names;
}

// The refusal's words are the HUD's (its own tests); here the scene hands the held item back.
TEST_F(HiddenObjectGameTest, AHeldItemTheSceneRefusesGoesBackToTheBar)
{
    ASSERT_NE(Open(), nullptr);
    // A spoon's mask over the door's opener, and a cup on the bar.
    auto mask = CreateSceneObject("pre-spoon-door", game, 0);
    mask->SetSprite(Object("sub3-door").GetSprite());
    mask->SetEnabled(true);
    game->GetObjects().push_back(std::move(mask));
    PutOnTheBar(*game, m_factory, "inv-cup");
    CHiddenObjectGameGUI* hud = CHiddenObjectGameGUI::Find();
    // On the mask, and on nothing.
    for (const auto& [x, y] : {std::pair{300, 100}, std::pair{600, 500}})
    {
        hud->HoldItemByName("inv-cup");
        ASSERT_NE(hud->GetHeldItem(), nullptr);
        EXPECT_TRUE(Press(x, y)) << x << "," << y;
        EXPECT_EQ(hud->GetHeldItem(), nullptr) << x << "," << y;
        EXPECT_EQ(BarNames(), std::vector<std::string>{"inv-cup"});
    }
    EXPECT_FALSE(Object("pre-spoon-door").IsFound());
    EXPECT_EQ(game->GetSubScene(), 0) << "the door behind the mask stays shut";
}

TEST_F(HiddenObjectGameTest, ItemsOnTheBarStayThereInsideACloseUp)
{
    ASSERT_NE(Open(), nullptr);
    PutOnTheBar(*game, m_factory, "inv-rope");
    ASSERT_TRUE(Press(100, 100));
    ASSERT_EQ(game->GetSubScene(), 1);
    EXPECT_EQ(BarNames(), std::vector<std::string>{"inv-rope"});
}

TEST_F(HiddenObjectGameTest, WithoutTheHUDTheScenePicksNothing)
{
    ASSERT_NE(Open(), nullptr);
    TWindow* hud = CHiddenObjectGameGUI::Find();
    ASSERT_NE(hud, nullptr);
    hud->SetName("elsewhere");
    EXPECT_FALSE(Press(100, 100));
    EXPECT_EQ(game->GetSubScene(), 0);
}

// A script may end the game while its HUD stays: the HUD forgets the game and draws and takes
// the pointer on without it.
TEST_F(HiddenObjectGameTest, AGameEndedByAScriptLeavesItsHudUnbound)
{
    ASSERT_NE(Open(), nullptr);
    CHiddenObjectGameGUI* hud = CHiddenObjectGameGUI::Find();
    ASSERT_NE(hud, nullptr);
    ASSERT_EQ(hud->GetGame(), game);
    EXPECT_TRUE(m_windows->DoLuaString(m_root, "DestroyWindow('level')"));
    m_windows->ProcessDeferredDestroy();
    ASSERT_EQ(FindWindow<CHiddenObjectGame>("level"), nullptr);
    EXPECT_EQ(hud->GetGame(), nullptr);
    hud->Draw();
    hud->OnMouseMove(qlPoint(100, 100));
}

TEST_F(HiddenObjectGameTest, APauseGivesThePointerBackAndTheCursorSetTakesItAgainOnResume)
{
    ASSERT_NE(Open(), nullptr);
    // The level scripts name the hidden-object game so; the pause looks for it by that name.
    game->SetName("hiddenObjectGame");
    CCursorSet* cursor = CHiddenObjectGameGUI::Find()->GetCursorSet();
    ASSERT_NE(cursor, nullptr);
    cursor->mode = CCursorSet::kCollect;
    m_fakes.platform.cursorShown = false;
    m_fakes.platform.time = 5000;
    GetGameApplication()->PauseTimer();
    EXPECT_TRUE(m_fakes.platform.cursorShown) << "the pause dialog is used with the system pointer";
    CTimer* timer = FindWindow<CTimer>("Timer");
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->GetPauseStart(), 5000u) << "the level timer is paused as well";
    EXPECT_TRUE(timer->IsOverlayShown());
    // Back in the level, the next frame hands the pointer to the game's cursor again.
    CHiddenObjectGameGUI::Find()->Update();
    EXPECT_FALSE(m_fakes.platform.cursorShown);
    EXPECT_EQ(cursor->mode, CCursorSet::kCollect);
    m_windows->ProcessDeferredDestroy();
}

} // namespace
} // namespace HV50
