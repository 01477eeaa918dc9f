/*
 * Checks how the tutorial leads a player through its steps. The controller collects the tutorial
 * objects of the current sub-scene; Update shows the next step once the player has been idle for
 * more than 3000 ms and no conversation is open, and AllowClick then blocks clicks elsewhere until
 * the step is done. A step is over when its target is clicked, the hint is used or the tutorial is
 * paused. What a player has seen is kept in preferences. Build collects the steps and starts the
 * idle time, so steps must be added before it.
 */
#include "core/ui/TText.h"
#include "game/adventure/CEphemeralSprite.h"
#include "game/adventure/CTutorialController.h"
#include "game/adventure/SceneObjectNames.h"
#include "game/adventure/qlCTutorialObject.h"
#include "tests/game/adventure/HudFixture.h"

#include <gtest/gtest.h>

namespace HV50
{
namespace
{

// Stands for a key object: it answers to the key marker.
class KeyLikeObject : public qlCPickableObject
{
public:
    using qlCPickableObject::qlCPickableObject;
    bool MatchesLayerName(const TString& layerName) override { return ContainsMarker(layerName, "key-"); }
};

class TutorialControllerTest : public HudFixture
{
protected:
    void SetUp() override
    {
        HudFixture::SetUp();
        m_hud = OpenHud();
        // A fatal failure in SetUp makes the test body be skipped, so tests may use m_hud without
        // a check.
        ASSERT_NE(m_hud, nullptr);
        // The key is tutorial- plus the last segment of the layer name: tut-pick-cup reads
        // tutorial-cup, tutN-hint-button reads tutorial-button.
        SetStrings({{"tutorial-cup", "Click the cup."}, {"tutorial-button", "Press for a hint."}});
    }

    void TutorialMode(bool on) { Prefs().SetInt("tutorialMode", on ? 1 : 0, -2, true); }
    // The controller made at platform time now over the objects added so far.
    CTutorialController& Build(std::uint32_t now = 1000)
    {
        // Set first, because the new controller counts the idle time from the clock it finds:
        // built at 1000, it waits until 4001. The reference returned is good only until the next
        // rebuild, which makes a new controller.
        m_fakes.platform.time = now;
        m_scene->RebuildTutorialController();
        return *m_scene->GetTutorialController();
    }
    void UpdateAt(std::uint32_t now)
    {
        m_fakes.platform.time = now;
        m_scene->GetTutorialController()->Update();
    }
    qlCTutorialObject& Step(qlCPickableObject& object) { return dynamic_cast<qlCTutorialObject&>(object); }
    bool InScene(qlCPickableObject& object)
    {
        const auto& children = dynamic_cast<FakeSprite&>(*m_scene->GetSceneSprite()).children;
        return std::find(children.begin(), children.end(), object.GetSprite()) != children.end();
    }
    std::string TutorialText()
    {
        TText* text = DialogueText("tutorialDialogue");
        return text ? text->GetText().c_str() : "<closed>";
    }

    CHiddenObjectGameGUI* m_hud = nullptr;
};

TEST_F(TutorialControllerTest, StepsStayHiddenUntilThePlayerIsIdleForMoreThanThreeSeconds)
{
    TutorialMode(true);
    Add("pick-cup");
    qlCPickableObject& step = Add("tut-pick-cup");
    // Lies in sub-scene 1, so the controller built for the main scene leaves it out and holds one
    // step.
    Add("tut-pick-other", 1);
    CTutorialController& tutorial = Build(1000);
    ASSERT_EQ(tutorial.GetSteps().size(), 1u);
    EXPECT_TRUE(tutorial.IsEnabled());
    EXPECT_TRUE(tutorial.IsActive());
    EXPECT_FALSE(step.IsEnabled());
    EXPECT_FALSE(InScene(step));

    // 4000 - 1000 is exactly 3000, which is not more than three seconds; one millisecond later the
    // step shows.
    UpdateAt(4000);
    EXPECT_FALSE(step.IsEnabled());
    EXPECT_EQ(TutorialText(), "<closed>");

    UpdateAt(4001);
    EXPECT_TRUE(step.IsEnabled());
    EXPECT_TRUE(InScene(step));
    EXPECT_EQ(TutorialText(), "Click the cup.");
    EXPECT_EQ(Step(step).GetShownAt(), 4001u);
}

TEST_F(TutorialControllerTest, AConversationOnScreenPostponesTheStep)
{
    TutorialMode(true);
    qlCPickableObject& step = Add("tut-pick-cup");
    Build(1000);
    RunFile("scripts/conversation.lua");
    UpdateAt(9000);
    EXPECT_FALSE(step.IsEnabled());

    TWindow* conversation = Find("Dialogue");
    // Taken from its parent before the delete, so that the parent keeps no pointer to it.
    conversation->GetParent()->RemoveChild(conversation);
    delete conversation;
    // The update at 9000 counted the open conversation as activity, so the wait starts there:
    // 12000 - 9000 is 3000, still one short.
    UpdateAt(12000);
    EXPECT_FALSE(step.IsEnabled());
    UpdateAt(12001);
    EXPECT_TRUE(step.IsEnabled());
}

// The last close-up done ends the level: the main scene shows again for the closing line, with
// its objects but without the step still waiting there, which no longer shows.
TEST_F(TutorialControllerTest, TheMainSceneShownForTheClosingLineLeavesAWaitingStepOut)
{
    TutorialMode(true);
    Add("Background");
    qlCPickableObject& cup = Add("pick-cup");
    qlCPickableObject& step = Add("tutS-hint-button");
    Add("Background", 1);
    Add("pick-one", 1);
    Build(1000);
    ASSERT_TRUE(m_scene->GoToSubScene(1));

    m_scene->ShowMainSceneAtTheEnd();
    EXPECT_TRUE(InScene(cup));
    EXPECT_FALSE(InScene(step));
    EXPECT_FALSE(step.IsEnabled());
}

TEST_F(TutorialControllerTest, WhileAStepShowsOnlyAClickOnItsTargetGetsThrough)
{
    TutorialMode(true);
    qlCPickableObject& cup = Add("pick-cup");
    qlCPickableObject& door = Add("sub1-door");
    qlCPickableObject& step = Add("tut-pick-cup");
    CTutorialController& tutorial = Build(1000);
    UpdateAt(5000);
    ASSERT_TRUE(step.IsEnabled());

    EXPECT_FALSE(tutorial.AllowClick(door));
    EXPECT_TRUE(step.IsEnabled());
    // A tutorial spot itself always lets the press through, to what lies below.
    EXPECT_TRUE(tutorial.AllowClick(step));
    EXPECT_TRUE(step.IsEnabled());

    // The allowed click on the target also ends the step: found, disabled, out of the scene and
    // its text closed, all inside AllowClick.
    EXPECT_TRUE(tutorial.AllowClick(cup));
    EXPECT_TRUE(step.IsFound());
    EXPECT_FALSE(step.IsEnabled());
    EXPECT_FALSE(InScene(step));
    EXPECT_FALSE(DialogueOpen("tutorialDialogue"));
    // Nothing is shown now: every click gets through.
    EXPECT_TRUE(tutorial.AllowClick(door));
}

TEST_F(TutorialControllerTest, StepsAreDoneByTheKindTheyNameEvenBeforeTheyShow)
{
    // KeyLikeObject is a class of this test alone, so it is built and added by hand.
    m_scene->GetObjects().push_back(std::make_unique<KeyLikeObject>("key-brass", m_scene.get(), 0));
    qlCPickableObject& key = *m_scene->GetObjects().back();
    qlCPickableObject& cup = Add("pick-cup");
    qlCPickableObject& keyStep = Add("tut-key-door");
    qlCPickableObject& requiredStep = Add("tut-req-lock");
    CTutorialController& tutorial = Build(1000);

    m_fakes.platform.time = 2500;
    // No update has run, so neither step is on show, yet a click on a matching object still marks
    // its step done.
    EXPECT_TRUE(tutorial.AllowClick(key));
    EXPECT_TRUE(keyStep.IsFound());
    EXPECT_FALSE(requiredStep.IsFound());
    // A click while nothing shows counts as activity and moves the start of the idle time to 2500.
    EXPECT_EQ(tutorial.GetLastBusyTime(), 2500u);
    // The step for a required object takes a plain pick object too.
    EXPECT_TRUE(tutorial.AllowClick(cup));
    EXPECT_TRUE(requiredStep.IsFound());
    EXPECT_EQ(Pref("HOGTutorial"), 1);
}

TEST_F(TutorialControllerTest, TheHintButtonCompletesEveryHintStep)
{
    TutorialMode(true);
    qlCPickableObject& hint = Add("tutN-hint-button");
    qlCPickableObject& other = Add("tut-key-door");
    CTutorialController& tutorial = Build(1000);
    UpdateAt(5000);
    ASSERT_TRUE(hint.IsEnabled());
    EXPECT_EQ(TutorialText(), "Press for a hint.");

    tutorial.OnHintUsed();
    EXPECT_TRUE(hint.IsFound());
    EXPECT_FALSE(hint.IsEnabled());
    EXPECT_FALSE(hint.GetSprite()->IsVisible());
    EXPECT_FALSE(InScene(hint));
    EXPECT_FALSE(DialogueOpen("tutorialDialogue"));
    EXPECT_EQ(Pref("hintTutorial"), 1);
    EXPECT_FALSE(other.IsFound());
}

// The crate's step read and its text closed, the player idles: the step keeps waiting for its
// click, and the hint lamp's step comes only after it.
TEST_F(TutorialControllerTest, AStepOnShowHoldsBackTheNextUntilItIsDone)
{
    TutorialMode(true);
    qlCPickableObject& cup = Add("pick-cup");
    qlCPickableObject& cupStep = Add("tut-pick-cup");
    qlCPickableObject& hintStep = Add("tutN-hint-button");
    CTutorialController& tutorial = Build(1000);
    UpdateAt(5000);
    ASSERT_TRUE(cupStep.IsEnabled());
    m_hud->CloseTutorialDialogue();
    tutorial.OnStepRead();
    EXPECT_TRUE(cupStep.IsEnabled()) << "read, it still points at the cup";

    // Fifteen seconds idle would be enough for the next step, but the one on show is not done.
    UpdateAt(20000);
    EXPECT_FALSE(hintStep.IsEnabled());
    EXPECT_EQ(TutorialText(), "<closed>");
    EXPECT_TRUE(tutorial.AllowClick(cup));
    EXPECT_TRUE(cupStep.IsFound());
    // One millisecond after the click: the next step needs no new wait, because a click that ends
    // the step on show does not restart the idle time.
    UpdateAt(20001);
    EXPECT_TRUE(hintStep.IsEnabled());
    EXPECT_EQ(TutorialText(), "Press for a hint.");
}

// The hint lamp's step asks for nothing in the scene: read, it ends and lets every click through.
TEST_F(TutorialControllerTest, ReadingTheHintLampsStepEndsIt)
{
    TutorialMode(true);
    qlCPickableObject& door = Add("sub1-door");
    qlCPickableObject& hintStep = Add("tutN-hint-button");
    CTutorialController& tutorial = Build(1000);
    UpdateAt(5000);
    ASSERT_TRUE(hintStep.IsEnabled());
    ASSERT_FALSE(tutorial.AllowClick(door));

    tutorial.OnStepRead();
    EXPECT_TRUE(hintStep.IsFound());
    EXPECT_FALSE(hintStep.IsEnabled());
    EXPECT_FALSE(DialogueOpen("tutorialDialogue"));
    EXPECT_TRUE(tutorial.AllowClick(door));
}

TEST_F(TutorialControllerTest, AStepThisPlayerSawBeforeIsSkipped)
{
    // Player 0 has seen the hint tutorial; player 1 has not.
    Prefs().SetInt("hintTutorial", 1, 0, true);
    Prefs().SetInt("hintTutorial", 0, 1, true);
    for (const int player : {0, 1})
    {
        SCOPED_TRACE(player);
        Prefs().SetCurrentUser(player);
        TutorialMode(true);
        // The objects go first and the controller is rebuilt at once, so that it holds no steps of
        // the destroyed ones.
        m_scene->GetObjects().clear();
        m_scene->RebuildTutorialController();
        qlCPickableObject& hint = Add("tut-hint-button");
        qlCPickableObject& cup = Add("tut-pick-cup");
        Build(1000);
        UpdateAt(5000);
        // The hint step comes first in order: player 1 gets it and the cup waits, while for player
        // 0 it is passed over and the cup shows.
        EXPECT_EQ(hint.IsEnabled(), player == 1);
        EXPECT_EQ(cup.IsEnabled(), player == 0);
        m_hud->CloseTutorialDialogue();
    }
}

TEST_F(TutorialControllerTest, ARefreshKeepsTheStepAndARebuildKeepsOnOrPaused)
{
    TutorialMode(true);
    Add("tut-pick-a");
    qlCPickableObject& second = Add("tut-pick-b");
    Add("tut-pick-c");
    CTutorialController& tutorial = Build(1000);
    UpdateAt(5000);
    // At 5000 the step for pick-a is on show; this click ends it, so the second step is current at
    // 9000.
    ASSERT_TRUE(tutorial.AllowClick(Add("pick-a")));
    UpdateAt(9000);
    ASSERT_EQ(tutorial.GetCurrentStep(), &Step(second));
    ASSERT_TRUE(second.IsEnabled());

    // After a device loss the steps are collected again: the found one is gone, the place kept,
    // and the step shown is placed again.
    tutorial.Refresh(m_scene->GetObjects());
    EXPECT_EQ(tutorial.GetSteps().size(), 2u);
    EXPECT_EQ(tutorial.GetCurrentStep(), &Step(second));
    EXPECT_TRUE(second.IsEnabled());
    EXPECT_TRUE(InScene(second));

    // A sub-scene entry makes a new controller that keeps the paused state.
    tutorial.SetActive(false);
    EXPECT_TRUE(second.IsFound());
    // The variable tutorial refers to the controller this replaces, so the new one is fetched
    // again.
    m_scene->RebuildTutorialController();
    CTutorialController* rebuilt = m_scene->GetTutorialController();
    EXPECT_TRUE(rebuilt->IsEnabled());
    EXPECT_FALSE(rebuilt->IsActive());
    EXPECT_EQ(Pref("tutorialMode"), 1);
    // Paused is passed on from controller to controller, so a second rebuild keeps it as well.
    m_scene->RebuildTutorialController();
    EXPECT_FALSE(m_scene->GetTutorialController()->IsActive());
}

TEST_F(TutorialControllerTest, TutorialEnableFromLuaSwitchesTheModeOnUntilTheControllerGoes)
{
    TutorialMode(false);
    CTutorialController& tutorial = Build(1000);
    EXPECT_FALSE(tutorial.IsEnabled());
    ASSERT_TRUE(Run("tutorialEnable()"));
    EXPECT_TRUE(tutorial.IsEnabled());
    EXPECT_TRUE(tutorial.IsActive());

    // The controller goes with the scene and takes the Lua function with it, so a script cannot
    // call into a destroyed controller; the mode stays 1.
    m_scene.reset();
    EXPECT_EQ(Pref("tutorialMode"), 1);
    EXPECT_EQ(Peek("tutorialEnable"), "nil");
}

TEST_F(TutorialControllerTest, KindsAreTriedInOrderAndEachIsShownOncePerPlayer)
{
    struct Case
    {
        const char* layer;
        const char* key;
        bool matchesSub;
        bool matchesSubH;
    };
    // subH is tried before sub: tut-subH-chest also contains sub, yet it takes the subH key and
    // does not match sub.
    const Case cases[] = {
        {"tut-subH-chest", "HOGSubSceneTutorial", false, true},
        {"tut-sub-door", "subSceneTutorial", true, false},
        {"tut-hint-button", "hintTutorial", false, false},
        {"tut-req-lock", "HOGTutorial", false, false},
        {"tut-inv-bag", "invTutorial", false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.layer);
        auto& step = Step(Add(c.layer));
        EXPECT_STREQ(step.GetPreferenceKey(), c.key);
        EXPECT_EQ(step.MatchesTutorialKind("sub"), c.matchesSub);
        EXPECT_EQ(step.MatchesTutorialKind("subH"), c.matchesSubH);
        EXPECT_FALSE(step.WasShown());
        step.MarkShown();
        EXPECT_TRUE(step.WasShown());
        EXPECT_EQ(Pref(c.key), 1);
    }
    EXPECT_EQ(Pref("subSceneTutorial"), 1);
    // A pick step has no key, so code that reads the key must be ready for null.
    EXPECT_EQ(Step(Add("tut-pick-cup")).GetPreferenceKey(), nullptr);
}

TEST_F(TutorialControllerTest, TheDirectionComesFromTheMarkerAndTheHintStepSparklesAtTheButton)
{
    // N, E, S and W give 0 to 3 and a marker without a letter gives 4. The letter is read from the
    // tut marker wherever it stands, as in scn2-tutW-pick-f.
    const std::pair<const char*, int> directions[] = {
        {"tut-pick-a", 4}, {"tutN-hint-b", 0}, {"tutE-pick-c", 1}, {"tutS-pick-d", 2},
        {"tutW-pick-e", 3}, {"scn2-tutW-pick-f", 3},
    };
    for (const auto& [layer, direction] : directions)
    {
        EXPECT_EQ(Step(Add(layer)).GetDirection(), direction) << layer;
    }

    auto& hint = Step(Add("tutN-hint-button"));
    m_fakes.platform.time = 700;
    // Show works without the controller's wait: the step is enabled, its text opened and its
    // preference set at once.
    hint.Show(*m_scene);
    EXPECT_TRUE(hint.IsEnabled());
    EXPECT_EQ(TutorialText(), "Press for a hint.");
    EXPECT_EQ(Pref("hintTutorial"), 1);
    ASSERT_NE(hint.GetHintEffect(), nullptr);
    EXPECT_TRUE(hint.GetHintEffect()->IsRunning());
    EXPECT_EQ(hint.GetHintEffect()->GetLifetime(), 2000u);
    EXPECT_EQ(hint.GetOverlay()->GetPosition().x, 948.0f);
    EXPECT_EQ(hint.GetOverlay()->GetPosition().y, 712.0f);

    auto& plain = Step(Add("tut-pick-cup"));
    plain.Show(*m_scene);
    EXPECT_EQ(plain.GetHintEffect(), nullptr);
}

TEST_F(TutorialControllerTest, TheHighlightPulsesOverOneAndAHalfSeconds)
{
    auto& step = Step(Add("tut-pick-cup"));
    // One round takes 1600 ms: 2000 is 400 into the second and gives 0.5 again.
    const std::pair<std::uint32_t, float> pulse[] = {{0, 1.0f}, {400, 0.5f}, {800, 0.0f}, {1600, 1.0f}, {2000, 0.5f}};
    for (const auto& [time, alpha] : pulse)
    {
        m_fakes.platform.time = time;
        EXPECT_TRUE(step.UpdatePulse());
        EXPECT_FLOAT_EQ(step.GetSpriteColour().a, alpha) << time;
    }
    // A found step leaves its colour alone.
    step.SetFound(true);
    // At 800 the pulse would be 0; the alpha stays at the 0.5 left from time 2000.
    m_fakes.platform.time = 800;
    EXPECT_TRUE(step.UpdatePulse());
    EXPECT_FLOAT_EQ(step.GetSpriteColour().a, 0.5f);
}

TEST_F(TutorialControllerTest, PausingDismissesTheStepShownAndOutsideTheModeNothingChanges)
{
    qlCPickableObject& step = Add("tut-pick-cup");
    CTutorialController& tutorial = Build(1000);
    // Has no effect while the mode is off, so the update at 9000 shows nothing either, 8000 ms
    // after the build.
    tutorial.SetActive(true);
    EXPECT_FALSE(tutorial.IsActive());
    UpdateAt(9000);
    EXPECT_FALSE(step.IsEnabled());

    tutorial.Enable();
    // The wait now counts from 9000 and no longer from 1000, so the step shows at 12001.
    UpdateAt(9000);
    EXPECT_FALSE(step.IsEnabled());
    UpdateAt(12001);
    ASSERT_TRUE(step.IsEnabled());
    tutorial.SetActive(false);
    EXPECT_TRUE(step.IsFound());
    EXPECT_FALSE(step.IsEnabled());
    EXPECT_FALSE(DialogueOpen("tutorialDialogue"));
}

} // namespace
} // namespace HV50
