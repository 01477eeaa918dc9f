/*
 * Checks which scene object a hint request points at, using a state that remembers what it has
 * already hinted. Tests place objects at distinct x positions and the sparkle's layer moves to the
 * chosen one, so its x tells which object won. The order in which objects are added and the
 * requests made so far both affect the answer.
 */
#include "game/adventure/CEphemeralSprite.h"
#include "game/adventure/CHintState.h"
#include "game/adventure/qlCActionObject.h"
#include "game/adventure/qlCEmptySceneObject.h"
#include "tests/game/adventure/FakePickableObjectOwner.h"
#include "tests/game/framework/kit/ScopedFrameworkFakes.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace HV50
{
namespace
{

// A sub-scene's objects in list order, each placed with a sprite of its size, and a hint state
// whose sparkle shows on its own layer.
class HintStateTest : public ::testing::Test
{
protected:
    // The returned reference stays valid as more objects are added, because growing the list moves
    // only the owning pointers.
    template <typename Kind = qlCPickableObject>
    Kind& Add(const char* name, int x, int y, int w = 20, int h = 20)
    {
        auto object = std::make_unique<Kind>(name, &owner, 0);
        object->SetSprite(fakes.factory.CreateSpriteFromTexture(
            fakes.factory.AddTexture(TString::Printf("%s.png", name), w, h), 0));
        qlV3d position(static_cast<float>(x), static_cast<float>(y), 1.0f);
        object->GetSprite()->SetPosition(&position);
        object->SetEnabled(true);
        Kind& added = *object;
        objects.push_back(std::move(object));
        return added;
    }
    // The x of the point each request sparkled at; 0 when it gave false.
    std::vector<int> Requests(int count)
    {
        std::vector<int> points;
        for (int i = 0; i < count; ++i)
            points.push_back(state.ShowHint(objects) ? static_cast<int>(layer->GetPosition().x) : 0);
        return points;
    }

    // Declaration order matters: the layer comes from the fakes, the state takes the layer, and
    // the objects, which are given the owner's address, are destroyed first.
    ScopedFrameworkFakes fakes;
    FakePickableObjectOwner owner;
    std::shared_ptr<qlISprite> layer = fakes.factory.CreateSprite();
    CHintState state{layer, nullptr};
    std::vector<std::unique_ptr<qlCPickableObject>> objects;
};

TEST_F(HintStateTest, RequestsMoveOnThroughTheFindsThenStartTheCycleOver)
{
    Add("pick-a", 100, 50);
    Add("pick-b", 200, 50);
    Add("pick-gone", 300, 50).SetFound(true);
    Add<qlCEmptySceneObject>("EMP-frame", 400, 50);
    // The fourth request gives 100 again and not 200, so the third cleared the list without
    // recording its own target. The found object at 300 and the empty one at 400 are skipped.
    EXPECT_EQ(Requests(4), (std::vector<int>{100, 200, 100, 100}));
    ASSERT_EQ(state.GetHinted().size(), 1u) << "the third request forgot both";
    EXPECT_EQ(state.GetHinted().front(), objects[0].get());

    // Each hint sparkles for 5 s and plays the hint sound.
    ASSERT_EQ(fakes.factory.fxSprites.size(), 1u);
    EXPECT_EQ(fakes.factory.fxSprites.front()->scriptName, "fx/hints/hint.lua");
    EXPECT_EQ(state.GetSparkle()->GetLifetime(), 5000u);
    EXPECT_EQ(fakes.audio.plays.size(), 4u);
    EXPECT_EQ(fakes.audio.plays.front(), (RecordingAudioManager::Play{"audio/sfx/hint.ogg", false, false}));
}

TEST_F(HintStateTest, AFindInsideAnUnfoundItemMaskIsPassedOverAndTheMaskComesLast)
{
    // Boxes are centred, so the mask spans 450 to 550 on both axes. The coin spans 450 to 470 and
    // counts as covered although it shares the mask's edges; the ring reaches from 550 to 570 in
    // x.
    qlCPickableObject& mask = Add("pre-chest", 500, 500, 100, 100);
    Add("pick-coin", 460, 460, 20, 20);  // its box touches the mask's corner: covered
    Add("pick-ring", 560, 500, 20, 20);  // partly outside the mask
    Add("pick-other", 100, 100);
    EXPECT_EQ(Requests(3), (std::vector<int>{560, 100, 500})) << "the coin is never pointed at";

    // Once the mask is found the coin is in plain view.
    mask.SetFound(true);
    state.Reset();
    EXPECT_EQ(Requests(1), (std::vector<int>{460}));
}

TEST_F(HintStateTest, AnUnopenedOpenerComesBeforeTheItemMask)
{
    Add("pre-lock", 500, 500, 100, 100);
    auto& opener = Add<qlCActionObject>("sub1-door", 300, 300);
    EXPECT_EQ(Requests(1), (std::vector<int>{300}));
    opener.MarkFound(nullptr);
    EXPECT_EQ(Requests(1), (std::vector<int>{500})) << "no unopened opener left";
}

TEST_F(HintStateTest, AClickedOpenerIsStillPointedAtRatherThanReportingNoHints)
{
    Add<qlCActionObject>("sub2-drawer", 250, 300).MarkFound(nullptr);
    Add("pick-found", 100, 100).SetFound(true);
    // With no other target left the opener serves as a fallback, and a repeated request returns it
    // again.
    EXPECT_EQ(Requests(2), (std::vector<int>{250, 250}));
}

TEST_F(HintStateTest, AWayBackIsNeverPointedAtAndNothingLeftGivesFalse)
{
    EXPECT_EQ(Requests(1), (std::vector<int>{0})) << "an empty range";
    Add<qlCActionObject>("sub0-return", 10, 10);
    // One way back is unopened and the other already clicked, so both the normal choice and the
    // clicked-opener fallback have to pass them over.
    Add<qlCActionObject>("sub3-goback", 20, 20).MarkFound(nullptr);
    Add("pick-found", 100, 100).SetFound(true);
    EXPECT_EQ(Requests(2), (std::vector<int>{0, 0}));
    EXPECT_TRUE(fakes.audio.plays.empty());
}

TEST_F(HintStateTest, ResetForgetsEverythingAndTakesTheSparkleOff)
{
    Add("pick-a", 100, 50);
    Add("pick-b", 200, 50);
    ASSERT_EQ(Requests(1), (std::vector<int>{100}));
    ASSERT_EQ(dynamic_cast<FakeSprite&>(*layer).children.size(), 1u);
    state.Reset();
    EXPECT_TRUE(state.GetHinted().empty());
    EXPECT_TRUE(dynamic_cast<FakeSprite&>(*layer).children.empty());
    EXPECT_FALSE(state.GetSparkle()->IsRunning());
    // A state that still remembered the first hint would move on to 200 here.
    EXPECT_EQ(Requests(1), (std::vector<int>{100}));
}

} // namespace
} // namespace HV50
