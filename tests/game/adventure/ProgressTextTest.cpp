/*
 * Checks the text that stores a level's progress, first through the string functions alone and
 * then through a scene that saves and restores it. The text opens with an act token, followed by
 * the run section with its acts and sub-scenes, the object records and the dialogues. The scene
 * tests write it with SaveProgress and read it with RestoreAct or LoadProgress, and StoredText
 * lets them inspect or replace the same string in between.
 */
#include "game/adventure/ProgressText.h"

#include "tests/game/adventure/SceneFixture.h"

#include <gtest/gtest.h>

namespace HV50::ProgressText
{
namespace
{

// Each call takes the section an earlier call returned and gives back a new text, so second and
// third can be used again as input further down.
TEST(ProgressTextTest, TheRunSectionGrowsByActsAndSubScenes)
{
    const TString first = WriteRunSection("", "act1", SubSceneToken(0));
    EXPECT_STREQ(first.c_str(), "subScenesStart  act1  0, subScenesActEnd  subScenesRunEnd ");
    const TString second = WriteRunSection(first, "act1", SubSceneToken(2));
    EXPECT_STREQ(second.c_str(), "subScenesStart  act1  0,  2, subScenesActEnd  subScenesRunEnd ");
    const TString third = WriteRunSection(second, "act2", SubSceneToken(0));
    EXPECT_STREQ(third.c_str(),
                 "subScenesStart  act1  0,  2, subScenesActEnd   act2  0, subScenesActEnd  subScenesRunEnd ");
    // A recorded sub-scene changes nothing.
    EXPECT_STREQ(WriteRunSection(second, "act1", SubSceneToken(2)).c_str(), second.c_str());
    // A new sub-scene of a later act takes the earlier acts' tokens into its entry.
    EXPECT_STREQ(WriteRunSection(third, "act2", SubSceneToken(3)).c_str(),
                 "subScenesStart  act1  0,  2, act2  0,  3, subScenesActEnd  subScenesRunEnd ");
}

// A token is the number with a comma, and "10," contains "0,". A plain substring search would
// therefore report sub-scene 0 as visited once 10 is recorded. An act can count as started while
// the sub-scene asked for is not visited.
TEST(ProgressTextTest, VisitsCompareWholeSubSceneTokens)
{
    const TString section = WriteRunSection("", "act1", SubSceneToken(10));
    EXPECT_TRUE(FindVisit(section, "act1", SubSceneToken(10)).subSceneVisited);
    EXPECT_FALSE(FindVisit(section, "act1", SubSceneToken(0)).subSceneVisited);
    EXPECT_TRUE(FindVisit(section, "act1", SubSceneToken(0)).actStarted);
    const Visit other = FindVisit(section, "act2", SubSceneToken(10));
    EXPECT_FALSE(other.actStarted);
    EXPECT_FALSE(other.subSceneVisited);
    // The sub-scene counts only inside the act's own entry.
    const TString two = WriteRunSection(section, "act2", SubSceneToken(0));
    EXPECT_FALSE(FindVisit(two, "act2", SubSceneToken(10)).subSceneVisited);
}

// A bare digit is the act to play. A "c" or "h" before it marks that act as finished, so "c2" and
// "h2" both give act 3, and only "h" reports the main scene as done. Without a token at the very
// start the result is act 1 and not present, even if a digit follows later, as in "Background 1
// 0End ".
TEST(ProgressTextTest, ActTokensReadBackAsTheActToPlay)
{
    struct Case
    {
        const char* text;
        bool present;
        int act;
        bool mainSceneDone;
    };
    const Case cases[] = {
        {"1 subScenesStart  act1  0, subScenesActEnd  subScenesRunEnd ", true, 1, false},
        {"2 subScenesStart  act2  0, subScenesActEnd  subScenesRunEnd ", true, 2, false},
        {"c2 subScenesStart  act2  0, subScenesActEnd  subScenesRunEnd ", true, 3, false},
        {"h2 subScenesStart  act2  0, subScenesActEnd  subScenesRunEnd ", true, 3, true},
        {"Background 1 0End ", false, 1, false},
        {"subScenesStart  act1  0, subScenesActEnd  subScenesRunEnd ", false, 1, false},
        {"", false, 1, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const StoredAct act = ReadStoredAct(c.text);
        EXPECT_EQ(act.present, c.present);
        EXPECT_EQ(act.number, c.act);
        EXPECT_EQ(act.finishedInMainScene, c.mainSceneDone);
    }
    // The writing side of the same tokens; an empty act name is written as act 1.
    EXPECT_STREQ(ActToken("", ActState::Open).c_str(), "1 ");
    EXPECT_STREQ(ActToken("act2", ActState::Open).c_str(), "2 ");
    EXPECT_STREQ(ActToken("act2", ActState::FinishedInSubScene).c_str(), "c2 ");
    EXPECT_STREQ(ActToken("act2", ActState::FinishedInMainScene).c_str(), "h2 ");
    EXPECT_STREQ(SubSceneToken(3).c_str(), "3,");
    EXPECT_STREQ(StoredRunSection("1 subScenesStart  x subScenesRunEnd Background 1 0End ").c_str(),
                 "subScenesStart  x subScenesRunEnd ");
    // A section without its end mark is not returned in part: the result is empty.
    EXPECT_TRUE(StoredRunSection("1 subScenesStart  x").IsEmpty());
}

using SceneProgressTest = SceneFixture;

TEST_F(SceneProgressTest, AHiddenObjectLevelWritesItsWholeText)
{
    LoadLayers({"Background", "pick-cup"});
    scene.dialogues = "subSceneDialogue End ";
    // No act name is set in this test, and the progress is still written under act1.
    scene.EnterSubScene(0);
    scene.SaveProgress();
    EXPECT_STREQ(StoredText().c_str(), "1 subScenesStart  act1  0, subScenesActEnd  subScenesRunEnd "
                                       "Background 1 0End pick-cup 1 0End subSceneDialogue End ");
    // Saving again in the same act and sub-scene gives the same text.
    const TString first = StoredText();
    // Sub-scene 0 is already in the stored run section, so a second save must not append it again.
    scene.SaveProgress();
    EXPECT_STREQ(StoredText().c_str(), first.c_str());
    // The application wrote it into the player's preferences.
    EXPECT_GE(fakes.factory.prefs->saves, 1);
}

TEST_F(SceneProgressTest, AFinishedMainSceneRestartsInTheNextActWithItsNextLevel)
{
    // A required object keeps the act open until it is found.
    LoadLayers({"Background", "req-lock"});
    // The key is the act that play continues with: finishing act 2 leads to act 3, whose entry
    // RestoreAct passes on to SetActNextLevel.
    scene.GetNextLevelByAct()[3] = "harbour";
    scene.SetActName("act2");
    scene.EnterSubScene(0);
    EXPECT_FALSE(scene.IsActDone());
    Object("req-lock").SetFound(true);
    scene.SaveProgress();
    // Find gives a position, so 0 means that the token opens the text.
    EXPECT_EQ(StoredText().Find("h2 "), 0);
    scene.RestoreAct();
    EXPECT_STREQ(scene.GetActName().c_str(), "act3");
    EXPECT_TRUE(scene.IsMainSceneDone());
    EXPECT_STREQ(scene.nextLevel.c_str(), "harbour");
}

// Both cups share a name, so only the order of the records can tell which of them was found.
TEST_F(SceneProgressTest, ObjectRecordsReadBackInListOrderAndATextWithoutRunHoldsNoAct)
{
    LoadLayers({"Background", "pick-cup", "sub1-chest", "Background", "pick-cup"});
    scene.EnterSubScene(0);
    Object("pick-cup", 1).SetFound(true);
    scene.SaveProgress();
    LoadLayers({"Background", "pick-cup", "sub1-chest", "Background", "pick-cup"});
    // The second load appended a second set of objects: they read the records in order.
    auto& objects = scene.GetObjects();
    // Must stop the test on failure, because the erase below needs at least five objects.
    ASSERT_EQ(objects.size(), 10u);
    // Drops the first set, which holds the cup marked by hand, so a found flag seen below can only
    // come from the stored text.
    objects.erase(objects.begin(), objects.begin() + 5);
    scene.LoadProgress();
    EXPECT_FALSE(Object("pick-cup").IsFound());
    EXPECT_TRUE(Object("pick-cup", 1).IsFound());

    // With neither an act token nor a run section to read, RestoreAct has to leave act2 in place
    // and report nothing as visited or started.
    StoredText() = "Background 1 0End ";
    scene.SetActName("act2");
    scene.RestoreAct();
    EXPECT_STREQ(scene.GetActName().c_str(), "act2");
    EXPECT_FALSE(scene.IsSubSceneVisited());
    EXPECT_FALSE(scene.IsActStarted());
}

} // namespace
} // namespace HV50::ProgressText
