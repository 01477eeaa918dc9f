/*
 * Drives the hidden-object HUD through its find list, its hint and tutorial dialogues and its tip
 * spots, and checks the results in the window tree. Objects added to the scene feed
 * MakeFindListLabels, while FillList places a scene's labels as child windows of the HUD.
 * Dialogues are opened from C++ and closed either by C++ calls or through Lua, so scripts and HUD
 * must agree on window names. Tests that need the HUD call OpenHud first, and whatever scripts or
 * window types it should use have to be in place before that call.
 */
#include "core/ui/TButton.h"
#include "core/ui/TText.h"
#include "game/adventure/CHiddenObjectGameGUI.h"
#include "game/adventure/CHints.h"
#include "game/adventure/FindListLabels.h"
#include "game/adventure/qlCMessageObject.h"
#include "game/framework/qlIText.h"
#include "tests/game/adventure/HudFixture.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace HV50
{
namespace
{

using HudWindowTest = HudFixture;

// Reads the whole file below HV50_DEMO_FOLDER, which the build has to define as a string. A file
// that cannot be opened gives an empty string and no error, so a wrong folder only shows up later,
// as a script without content.
std::string DemoFile(const char* path)
{
    std::ifstream file(std::string(HV50_DEMO_FOLDER) + "/" + path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Folds text and grey state into one string, so that a single vector comparison covers order,
// wording and colour: a label "key" with allFound set becomes "key [grey]".
std::vector<std::string> Texts(const std::vector<TFindListLabel>& labels)
{
    std::vector<std::string> texts;
    for (const TFindListLabel& label : labels)
    {
        texts.emplace_back(std::string(label.text.c_str()) + (label.allFound ? " [grey]" : ""));
    }
    return texts;
}

TEST_F(HudWindowTest, ListLabelsCountWhatIsLeftAndTurnGreyWhenAllAreFound)
{
    // Three keys, one lever group whose name carries a required-object part, and a hidden coin.
    SetStrings({{"pick-lever", "lever-req-2"}});
    // The order matters because the objects are addressed by index below: keys at 0, 2 and 4,
    // levers at 1 and 3, the coin at 5.
    for (const char* name : {"pick-key", "pick-lever", "pick-key", "pick-lever", "pick-key", "pick-coin"})
    {
        Add(name);
    }
    auto& objects = m_scene->GetObjects();
    objects[5]->SetActive(false);
    EXPECT_EQ(Texts(MakeFindListLabels(objects, 0, objects.size())),
              (std::vector<std::string>{"key (3)", "lever"}));

    // Two of the three keys found leave one, and a remainder of one is shown without a number:
    // "key", not "key (1)".
    objects[0]->SetFound(true);
    objects[2]->SetFound(true);
    EXPECT_EQ(Texts(MakeFindListLabels(objects, 0, objects.size())),
              (std::vector<std::string>{"key", "lever"}));

    objects[4]->SetFound(true);
    EXPECT_EQ(Texts(MakeFindListLabels(objects, 0, objects.size())),
              (std::vector<std::string>{"key [grey]", "lever"}));
    // Only the given range counts.
    EXPECT_EQ(Texts(MakeFindListLabels(objects, 1, 2)), (std::vector<std::string>{"lever"}));
    // The name is what stands before the first bracketed part. This strips the count, but it also
    // cuts a name that has brackets of its own.
    EXPECT_STREQ(FindListLabelName("key (3)").c_str(), "key");
    EXPECT_STREQ(FindListLabelName("old (rusty) key").c_str(), "old");
}

TEST_F(HudWindowTest, TheFindListLaysLabelsOutInRowsOfTheStrideAndFindsThemByName)
{
    CHiddenObjectGameGUI* hud = OpenHud();
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(hud->GetListStride(), 4);
    EXPECT_EQ(hud->GetLabelWidth(), 170);
    for (const char* name : {"pick-a", "pick-b", "pick-c", "pick-d", "pick-e", "pick-e"})
    {
        Add(name);
    }
    auto& objects = m_scene->GetObjects();

    // Outside list mode nothing is listed.
    hud->FillList(objects, 0, objects.size());
    EXPECT_TRUE(hud->GetListLabels().empty());

    hud->SetListMode(true);
    hud->FillList(objects, 0, objects.size());
    const auto& labels = hud->GetListLabels();
    ASSERT_EQ(labels.size(), 5u);
    // Label i stands at x = 170 * (i % 4 + 1) and y = 685 + 20 * (i / 4), so index 4 wraps to
    // {170, 705}. The two pick-e objects share one label, which is why six objects give five
    // positions.
    const qlPoint expected[] = {{170, 685}, {340, 685}, {510, 685}, {680, 685}, {170, 705}};
    for (std::size_t i = 0; i < labels.size(); ++i)
    {
        EXPECT_EQ(labels[i]->GetPosition(), expected[i]) << i;
        EXPECT_EQ(labels[i]->GetWidth(), 170) << i;
    }
    EXPECT_STREQ(labels[4]->GetText().c_str(), "e (2)");
    EXPECT_EQ(hud->FindChild("e (2)", -1), nullptr);

    // The lookup goes by the name without its count, so "e" finds the label that reads "e (2)".
    // Its centre is 170 + 85 = 255 across and half the label's height below 705. A name that is
    // not listed returns false.
    qlPoint centre;
    ASSERT_TRUE(hud->GetListLabelCentre("e", centre));
    EXPECT_EQ(centre, qlPoint(170 + 85, 705 + labels[4]->GetHeight() / 2));
    EXPECT_FALSE(hud->GetListLabelCentre("f", centre));

    hud->ClearList();
    EXPECT_TRUE(hud->GetListLabels().empty());
    // The label list is empty at once, but the child windows are counted only after the deferred
    // destroy has run.
    m_windows->ProcessDeferredDestroy();
    int children = 0;
    for (auto it = hud->GetChildren().Begin(); it != hud->GetChildren().End(); ++it)
    {
        ++children;
    }
    EXPECT_EQ(children, 0);

    // Labels still listed go with the HUD.
    hud->FillList(objects, 0, objects.size());
    // The HUD leaves its parent before it is deleted. The deferred destroy then runs with the HUD
    // already gone and labels still listed at its deletion, which must not fail.
    hud->GetParent()->RemoveChild(hud);
    delete hud;
    m_windows->ProcessDeferredDestroy();
}

TEST_F(HudWindowTest, TipsAndTutorialsOpenBesideTheGameAndTheLuaCloseTakesOnlyTheTutorial)
{
    CHiddenObjectGameGUI* hud = OpenHud();
    ASSERT_NE(hud, nullptr);
    hud->ShowHintDialogue("a tip");
    hud->ShowTutorialDialogue("a lesson");
    ASSERT_NE(DialogueText("hintDialogue"), nullptr);
    ASSERT_NE(DialogueText("tutorialDialogue"), nullptr);
    EXPECT_STREQ(DialogueText("hintDialogue")->GetText().c_str(), "a tip");
    EXPECT_STREQ(DialogueText("tutorialDialogue")->GetText().c_str(), "a lesson");
    // Beside the holder of the game, in its modal window.
    EXPECT_EQ(Find("hintDialogue")->GetParent(), Find("sceneImage")->GetParent());

    // Despite its name, the Lua function closes the tutorial. The hint stays open until
    // CloseHintDialogue is called from C++.
    ASSERT_TRUE(Run("hintDialogueclose()"));
    EXPECT_FALSE(DialogueOpen("tutorialDialogue"));
    EXPECT_TRUE(DialogueOpen("hintDialogue"));

    hud->CloseHintDialogue();
    EXPECT_FALSE(DialogueOpen("hintDialogue"));
    // Closing what is not open does nothing.
    hud->CloseHintDialogue();
    hud->CloseTutorialDialogue();
}

TEST_F(HudWindowTest, WithoutTheGameNoDialogueOpensAndAGoneHudIsNotReachedFromLua)
{
    CHiddenObjectGameGUI* hud = OpenHud();
    ASSERT_NE(hud, nullptr);
    // With the hiddenObjectGame window gone, ShowHintDialogue has nowhere to put a dialogue and
    // must return without opening one.
    TWindow* game = Find("hiddenObjectGame");
    game->GetParent()->RemoveChild(game);
    delete game;
    hud->ShowHintDialogue("a tip");
    EXPECT_FALSE(DialogueOpen("hintDialogue"));

    hud->GetParent()->RemoveChild(hud);
    delete hud;
    // The Lua function outlives the HUD, so a call without one still has to run without a script
    // error.
    EXPECT_TRUE(Run("hintDialogueclose()"));
}

TEST_F(HudWindowTest, ATipSpotShowsItsTipOnEveryClickAndIsNeverFound)
{
    ASSERT_NE(OpenHud(), nullptr);
    SetStrings({{"tip-noticeboard", "Read the board."}});
    // The object msg-noticeboard takes its text from the string "tip-noticeboard". MarkFound
    // returns false even though the click had an effect, because the spot never counts as found.
    // Closing the dialogue in each pass makes the second click prove a fresh opening.
    qlCPickableObject& tip = Add("msg-noticeboard");
    EXPECT_FALSE(tip.IsListItem());
    EXPECT_FALSE(tip.IsFindable());
    EXPECT_TRUE(tip.CanDeactivate());
    for (int click = 0; click < 2; ++click)
    {
        qlPoint point(1, 1);
        EXPECT_FALSE(tip.MarkFound(&point));
        EXPECT_FALSE(tip.IsFound());
        ASSERT_NE(DialogueText("hintDialogue"), nullptr);
        EXPECT_STREQ(DialogueText("hintDialogue")->GetText().c_str(), "Read the board.");
        CHiddenObjectGameGUI::Find()->CloseHintDialogue();
        EXPECT_FALSE(DialogueOpen("hintDialogue"));
    }
}

TEST_F(HudWindowTest, TheDemosScriptsMakeTheHudAndDialoguesThatTheirButtonsClose)
{
    for (const char* script :
         {"scripts/hiddenGUI.lua", "scripts/hints.lua", "scripts/hintDialogue/hintDialogue.lua",
          "scripts/hintDialogue/tutorialDialogue.lua"})
    {
        Assets({{script, DemoFile(script)}});
    }
    // The window type is registered before OpenHud, so that it is known by the time the HUD's
    // scripts run.
    m_windows->RegisterWindowType("Hints", &CHints::Create);
    // Button commands run in the main loop, as in the game.
    Start("while true do WaitForMessage() end");
    CHiddenObjectGameGUI* hud = OpenHud();
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(hud->GetPosition(), qlPoint(0, 0));
    EXPECT_EQ(hud->GetWidth(), 1024);
    EXPECT_EQ(hud->GetHeight(), 768);
    EXPECT_EQ(hud->GetListStride(), 4);
    EXPECT_EQ(hud->GetLabelWidth(), 170);

    hud->ShowHintDialogue("a tip");
    hud->ShowTutorialDialogue("a lesson");
    ASSERT_NE(DialogueText("hintDialogue"), nullptr);
    ASSERT_NE(DialogueText("tutorialDialogue"), nullptr);
    EXPECT_STREQ(DialogueText("tutorialDialogue")->GetText().c_str(), "a lesson");

    auto* tutorialClose = FindKitWindow<TButton>(*Find("tutorialDialogue"), "tutorialClose");
    ASSERT_NE(tutorialClose, nullptr);
    // Press alone is not enough: the button's command is handled by the waiting Lua loop, which
    // gets its turn in Update. The dialogue is therefore checked after both calls.
    tutorialClose->Press();
    Update();
    EXPECT_FALSE(DialogueOpen("tutorialDialogue"));
    EXPECT_TRUE(DialogueOpen("hintDialogue"));

    auto* hintClose = FindKitWindow<TButton>(*Find("hintDialogue"), "hintClose");
    ASSERT_NE(hintClose, nullptr);
    hintClose->Press();
    Update();
    EXPECT_FALSE(DialogueOpen("hintDialogue"));
}

} // namespace
} // namespace HV50
