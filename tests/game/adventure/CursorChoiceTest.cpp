/*
 * Checks which cursor mode a point in the scene leads to and how a chosen mode reaches the cursor
 * set. Scene objects are laid under a point and ChooseCursor is asked for the mode,
 * ApplyCursorChoice is run against the platform's record of calls, and UpdateCursor and the HUD's
 * mouse move take the whole path from point to cursor set. The tests share the HUD that SetUp
 * opens, and those that look at the cursor set call CreateCursorSet first.
 */
#include "game/adventure/CursorChoice.h"
#include "game/app/CCursorSet.h"
#include "tests/game/adventure/HudFixture.h"

#include <gtest/gtest.h>

namespace HV50
{
namespace
{

class CursorChoiceTest : public HudFixture
{
protected:
    void SetUp() override
    {
        HudFixture::SetUp();
        m_hud = OpenHud();
        ASSERT_NE(m_hud, nullptr);
        m_scene->hiddenObject = false;
    }
    // Drops the direction of the choice, so tests built on it compare the mode alone.
    int ModeAt(qlPoint point) { return ChooseCursor(*m_hud, *m_scene, point).mode; }

    CHiddenObjectGameGUI* m_hud = nullptr;
};

TEST_F(CursorChoiceTest, TheTopMostObjectUnderThePointChoosesByItsKind)
{
    struct Case
    {
        std::vector<const char*> layers; // bottom first, all under the point
        int mode;
    };
    const Case cases[] = {
        {{}, CCursorSet::kDefault},
        {{"pick-cup"}, CCursorSet::kDefault},
        {{"subH1-box"}, CCursorSet::kInvestigate},
        {{"sub2-door"}, CCursorSet::kInvestigate},
        {{"inv-rope"}, CCursorSet::kCollect},
        {{"key-brass"}, CCursorSet::kCollect},
        {{"msg-board"}, CCursorSet::kInfo},
        {{"pre-gate"}, CCursorSet::kInfo},
        {{"navE-garden"}, CCursorSet::kArrowOnly},
        // Tutorial spots are looked through; the top-most other object decides.
        {{"subH1-box", "tut-subH-box"}, CCursorSet::kInvestigate},
        {{"msg-board", "pick-cup"}, CCursorSet::kDefault},
        {{"pick-cup", "msg-board"}, CCursorSet::kInfo},
    };
    for (const Case& c : cases)
    {
        // back() on an empty vector is undefined, so the case without layers gets its own label.
        SCOPED_TRACE(c.layers.empty() ? "nothing" : c.layers.back());
        // The scene outlives each case; without the clearing, objects of earlier cases would still
        // lie under the point.
        m_scene->GetObjects().clear();
        for (const char* layer : c.layers)
        {
            Add(layer);
        }
        EXPECT_EQ(ModeAt({1, 1}), c.mode);
    }
}

TEST_F(CursorChoiceTest, TheBarBandAndThePopUpShowTheDefaultCursor)
{
    // The bar band starts just below y 700: at 700 the box still decides, at 701 the bar does.
    Add("subH1-box", 0, 0, 700);
    EXPECT_EQ(ModeAt({0, 700}), CCursorSet::kInvestigate);
    EXPECT_EQ(ModeAt({0, 701}), CCursorSet::kDefault);
    EXPECT_TRUE(m_hud->IsOverBar({0, 701}));
    EXPECT_FALSE(m_hud->IsOverBar({0, 700}));

    RunFile("scripts/popup.lua");
    EXPECT_EQ(ModeAt({0, 700}), CCursorSet::kDefault);
}

TEST_F(CursorChoiceTest, ItemsAndKeysCollectOnlyOutsideAListScene)
{
    Add("Background");
    Add("subH1-box", 0, 500, 500);
    Add("Background", 1);
    Add("pick-a", 1, 500, 500);
    Add("inv-rope", 1);
    Add("key-brass", 1, 100, 100);
    Add("msg-board", 1, 200, 200);
    m_scene->EnterSubScene(1);
    ASSERT_TRUE(m_scene->IsListFlagSet());
    // With every object enabled, the default cursor over the rope and the key can't be put down to
    // a disabled object.
    for (auto& object : m_scene->GetObjects())
    {
        object->SetEnabled(true);
    }
    EXPECT_EQ(ModeAt({1, 1}), CCursorSet::kDefault);
    EXPECT_EQ(ModeAt({101, 101}), CCursorSet::kDefault);
    EXPECT_EQ(ModeAt({201, 201}), CCursorSet::kInfo);
}

TEST_F(CursorChoiceTest, ApplyingAChoiceSwitchesTheSystemPointerAndKeepsAnExitsDirection)
{
    m_hud->CreateCursorSet();
    CCursorSet& cursors = *m_hud->GetCursorSet();
    // Forgets the calls made while setting up, as the whole list is compared below.
    m_fakes.platform.calls.clear();

    ApplyCursorChoice(cursors, {CCursorSet::kArrowOnly, 2});
    EXPECT_EQ(cursors.mode, CCursorSet::kArrowOnly);
    EXPECT_EQ(cursors.direction, 2);
    // The same mode again changes nothing, not even the direction.
    ApplyCursorChoice(cursors, {CCursorSet::kArrowOnly, 5});
    EXPECT_EQ(cursors.direction, 2);
    // A direction belongs to the arrow mode: the 3 passed with kInvestigate is stored as
    // kNoDirection.
    ApplyCursorChoice(cursors, {CCursorSet::kInvestigate, 3});
    EXPECT_EQ(cursors.direction, CCursorSet::kNoDirection);
    ApplyCursorChoice(cursors, {CCursorSet::kDefault, CCursorSet::kNoDirection});
    // Four choices were applied but three calls are recorded, because the repeated arrow mode made
    // none.
    EXPECT_EQ(m_fakes.platform.calls,
              (std::vector<std::string>{"ShowSystemCursor(0)", "ShowSystemCursor(0)", "ShowSystemCursor(1)"}));

    // Resetting from another mode shows the system pointer again.
    cursors.mode = CCursorSet::kCollect;
    cursors.direction = 1;
    m_hud->ResetCursor();
    EXPECT_EQ(cursors.mode, CCursorSet::kDefault);
    EXPECT_EQ(cursors.direction, CCursorSet::kNoDirection);
    EXPECT_EQ(m_fakes.platform.calls.back(), "ShowSystemCursor(1)");
}

TEST_F(CursorChoiceTest, PointerMovesChooseTheCursorUnlessAConversationIsOn)
{
    m_hud->CreateCursorSet();
    m_hud->SetGame(nullptr);
    Add("msg-board");
    CCursorSet& cursors = *m_hud->GetCursorSet();
    UpdateCursor(*m_hud, *m_scene, {1, 1});
    EXPECT_EQ(cursors.mode, CCursorSet::kInfo);

    RunFile("scripts/conversation.lua");
    // The point is the one that gave kInfo over the board a moment ago.
    m_hud->OnMouseMove(qlPoint(1, 1));
    EXPECT_EQ(cursors.mode, CCursorSet::kDefault);
}

} // namespace
} // namespace HV50
