/*
 * Plays a spot-the-difference level on a fake clock and reads back which objects are found, the
 * circles, the counter text, the sounds played, the miss count and the hint. Fixture tests open
 * the level through OpenGallery, take objects by name with Diff and press at a point worked out
 * from the object's place. Time moves only when a test sets it, so a limit can be tried on its
 * last millisecond and on the next. Wear-off of misses is driven by Update and the end of a hint
 * by Draw, so a test must make the matching call after moving the clock.
 */
#include "core/ui/TText.h"
#include "game/adventure/CHintTimer.h"
#include "game/adventure/CHints.h"
#include "game/app/CCursorSet.h"
#include "game/app/CTimer.h"
#include "game/framework/qlCMessageKV.h"
#include "game/framework/qlIAnimatedSprite.h"
#include "game/framework/qlIFxSprite.h"
#include "game/minigames/CSpotTheDifference.h"
#include "tests/game/minigames/PictureGameFixture.h"

#include <gtest/gtest.h>

namespace HV50
{
namespace
{

using Names = std::vector<std::string>;
const std::string kCorrect = "audio/sfx/correct.ogg";
const std::string kWrong = "audio/sfx/wrong.ogg";

// Two pictures side by side, left from x 0 and right from x 512: five differences of 60 x 60,
// "a" on the left and "b" at the same place on the right. The counter is the level's child; the
// hint button and its window lie on the screen beside the level's timer.
class SpotTheDifferenceTest : public PictureGameFixture
{
protected:
    // The coordinates are centres: pair 2 lies at x 200 and at 512 + 200 = 712. Each "a" comes
    // just before its "b", and pick-diff5b is last, which the test of a lone object relies on when
    // it drops the last layer.
    static std::vector<Layer> FivePairs()
    {
        std::vector<Layer> layers;
        for (int n = 1; n <= 5; ++n)
        {
            layers.push_back({"pick-diff" + std::to_string(n) + "a", 100 * n, 300, 60, 60});
            layers.push_back({"pick-diff" + std::to_string(n) + "b", 512 + 100 * n, 300, 60, 60});
        }
        return layers;
    }
    // The layers come by value, so putting the background in front of them leaves the caller's
    // list as it was. Picture, animations, strings and the Hints window type are in place before
    // the scripts that use them run.
    CSpotTheDifference* OpenGallery(std::vector<Layer> layers = FivePairs())
    {
        layers.insert(layers.begin(), {"Background", 512, 384, 1024, 768});
        Picture("paintings", layers);
        m_factory.AddAnimatedTexture("diff/circle.xml", 6);
        m_factory.AddAnimatedTexture("diff/cross.xml", 4);
        SetStrings({{"differences", "Differences"}, {"of", "of"}});
        m_windows->RegisterWindowType("Hints", &CHints::Create);
        Assets({{"scripts/hints.lua", R"(
MakeDialog{
  Button{name = 'hintButton', x = 900, y = 664, w = 96, h = 96},
  Hints{name = 'Hints', x = 0, y = 0, w = 0, h = 0},
}
)"}});
        CSpotTheDifference* game = Open<CSpotTheDifference>(
            "SpotTheDiff", "levelName = 'paintings', act1NextLev = 'scripts/levels/hall.lua', "
                           "Text{name = 'remainingDiffs', label = '', x = 0, y = 0, w = 300, h = 30, "
                           "font = {'__DEFAULT', 20}}");
        RunFile("scripts/hints.lua");
        return game;
    }
    // Looks the object up by name on each call. Presses reorder the game's objects and a texture
    // restore rebuilds them, so a test should ask again rather than keep an index or an old
    // pointer.
    qlCPickableObject* Diff(CSpotTheDifference* game, int n, char side)
    {
        return Object(*game, "pick-diff" + std::to_string(n) + side);
    }
    void Press(CSpotTheDifference* game, qlPoint point) { game->OnMouseDown(&point); }
    // The point is clear of the objects: the nearest one, pick-diff1a, covers x 70 to 130 and y
    // 270 to 330.
    void Miss(CSpotTheDifference* game) { Press(game, qlPoint(50, 700)); }
    std::string Counter() { return FindWindow<TText>("remainingDiffs")->GetText().c_str(); }
    void Now(std::uint32_t time) { m_fakes.platform.time = time; }
    static qlV3d Position(const std::shared_ptr<qlIAnimatedSprite>& sprite) { return sprite->GetPosition(); }
    // Gives a reference to the level's own timer, so a test can set interval and lastUse before a
    // hint and see the game's changes afterwards.
    CHintTimer& HintTimer() { return FindWindow<CTimer>("Timer")->GetHintTimer(); }
};

TEST_F(SpotTheDifferenceTest, TheCounterStartsAtNoneOfHalfTheObjects)
{
    CSpotTheDifference* game = OpenGallery();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(Counter(), "Differences 0 of 5");
    EXPECT_EQ(game->CountDifferences(), 5);
    EXPECT_TRUE(game->IsInputEnabled());
}

TEST_F(SpotTheDifferenceTest, PressingTheBObjectFindsBothAndCirclesEach)
{
    CSpotTheDifference* game = OpenGallery();
    ASSERT_NE(game, nullptr);
    Now(5000);
    // The press is 10 off the centre both ways, still inside the 60 x 60 object. Circles at
    // exactly 200 and 712 then show that they follow the objects and not the press.
    Press(game, At(Diff(game, 2, 'b'), 10, -10));
    EXPECT_TRUE(Diff(game, 2, 'a')->IsFound());
    EXPECT_TRUE(Diff(game, 2, 'b')->IsFound());
    EXPECT_FALSE(Diff(game, 1, 'a')->IsFound());
    EXPECT_EQ(game->GetFoundCount(), 1);
    EXPECT_EQ(Counter(), "Differences 1 of 5");
    // One press finds two objects but plays a single sound and counts as one difference.
    EXPECT_EQ(PlayedSounds(), Names{kCorrect});
    EXPECT_EQ(game->GetLastFoundTime(), 5000u);
    ASSERT_EQ(game->GetCircles().size(), 2u);
    // The partner's circle first, each at its object's centre, both playing.
    EXPECT_EQ(Position(game->GetCircles()[0]).x, 200.0f);
    EXPECT_EQ(Position(game->GetCircles()[1]).x, 712.0f);
    for (const auto& circle : game->GetCircles())
    {
        EXPECT_EQ(Position(circle).y, 300.0f);
        EXPECT_TRUE(circle->IsAnimating());
    }
    EXPECT_FALSE(game->GetMissMark()->IsAnimating());
    EXPECT_FALSE(game->IsLevelCompleteLatched());
}

TEST_F(SpotTheDifferenceTest, APressOnAFoundObjectFallsThroughAsAMiss)
{
    CSpotTheDifference* game = OpenGallery();
    ASSERT_NE(game, nullptr);
    const qlPoint onA = At(Diff(game, 1, 'a'));
    Press(game, onA);
    Press(game, onA);
    EXPECT_EQ(game->GetFoundCount(), 1);
    EXPECT_EQ(game->GetCircles().size(), 2u);
    EXPECT_EQ(PlayedSounds(), (Names{kCorrect, kWrong}));
    // The count is 1 after two presses: the find added nothing to it and only the second press was
    // a miss.
    EXPECT_EQ(game->GetCursorSet()->clickCount, 1);
    ASSERT_TRUE(game->GetMissMark()->IsAnimating());
    EXPECT_EQ(Position(game->GetMissMark()).x, 100.0f) << "the cross lies at the press";
    EXPECT_EQ(Counter(), "Differences 1 of 5");
}

// Misses in a row, whether a press while locked is tried, then how many quiet spells of more than
// 650 ms unlock the input.
struct MissCase
{
    int misses;
    bool locks;
    bool pressWhileLocked;
    // The spells needed are the capped miss count less 6: 7 misses need 1, 8 need 2, and both 12
    // and 15 need 6.
    int spells;
};

class SpotTheDifferenceMisses : public SpotTheDifferenceTest, public ::testing::WithParamInterface<MissCase>
{
};

TEST_P(SpotTheDifferenceMisses, QuickMissesLockInputUntilTheyHaveWornOff)
{
    const MissCase c = GetParam();
    CSpotTheDifference* game = OpenGallery();
    ASSERT_NE(game, nullptr);
    std::uint32_t now = 10000;
    for (int n = 0; n < c.misses; ++n)
    {
        // 600 ms between misses is shorter than the 650 ms quiet spell, so the Update after each
        // miss takes none of them off and the count reaches its full value.
        Now(now += 600);
        Miss(game);
        game->Update();
    }
    EXPECT_EQ(game->GetCursorSet()->clickCount, std::min(c.misses, CSpotTheDifference::kMaxMisses));
    EXPECT_EQ(game->IsInputEnabled(), !c.locks);
    if (!c.locks)
        return;
    if (c.pressWhileLocked)
    {
        // Locked, a press on a difference is one more miss, at most the twelfth.
        Press(game, At(Diff(game, 3, 'a')));
        EXPECT_FALSE(Diff(game, 3, 'a')->IsFound());
        EXPECT_EQ(PlayedSounds().back(), kWrong);
        // The cases that press here already stand at the cap, so this extra miss leaves the count
        // unchanged and adds no spell to the wait.
        EXPECT_EQ(game->GetCursorSet()->clickCount, CSpotTheDifference::kMaxMisses);
    }
    Now(now += 650);
    game->Update();
    EXPECT_FALSE(game->IsInputEnabled()) << "650 ms is not yet more than 650 ms";
    // One Update takes off at most one spell, however long the gap. The first Update here comes
    // 650 + 651 = 1301 ms after the last miss, yet with 8 misses the input is still locked when
    // spell 2 begins.
    for (int spell = 1; spell <= c.spells; ++spell)
    {
        EXPECT_FALSE(game->IsInputEnabled()) << "before spell " << spell;
        Now(now += 651);
        game->Update();
    }
    EXPECT_TRUE(game->IsInputEnabled());
    // Unlocking clears the count to 0. Were it left at 6, the very next miss would lock the input
    // again.
    EXPECT_EQ(game->GetCursorSet()->clickCount, 0);
    Press(game, At(Diff(game, 3, 'a')));
    EXPECT_TRUE(Diff(game, 3, 'a')->IsFound());
}

// 6 is the last count that leaves the input open and 7 the first that locks it; 12 is the cap and
// 15 goes beyond it.
INSTANTIATE_TEST_SUITE_P(Counts, SpotTheDifferenceMisses,
                         ::testing::Values(MissCase{6, false, false, 0}, MissCase{7, true, false, 1},
                                           MissCase{8, true, false, 2}, MissCase{12, true, true, 6},
                                           MissCase{15, true, true, 6}));

TEST_F(SpotTheDifferenceTest, TheHintShowsBothObjectsOfTheFirstUnfoundPairForFourSeconds)
{
    CSpotTheDifference* game = OpenGallery();
    ASSERT_NE(game, nullptr);
    CHints* hints = FindWindow<CHints>("Hints");
    ASSERT_NE(hints, nullptr);
    Press(game, At(Diff(game, 1, 'b')));
    // An interval of 0 means none is set yet, and lengthening then starts from kBaseInterval. The
    // expectation below allows for both starts.
    const int before = HintTimer().interval;
    Now(20000);
    EXPECT_TRUE(game->ShowHint());
    EXPECT_TRUE(game->IsHintShowing());
    EXPECT_TRUE(game->IsHintOnPartner());
    EXPECT_EQ(game->GetHintEffect(1)->GetLocus().x, 200.0f) << "diff2a, the first unfound";
    EXPECT_EQ(game->GetHintEffect(2)->GetLocus().x, 712.0f);
    EXPECT_EQ(HintTimer().lastUse, 20000);
    // Lengthened twice: by the game and by the hint window's recharge.
    EXPECT_EQ(HintTimer().interval,
              (before == 0 ? CHintTimer::kBaseInterval : before) + 2 * CHintTimer::kIntervalStep);
    // The hint began at 20000, so 23999 is its last millisecond and the Draw at 24000 ends it.
    Now(23999);
    game->Draw();
    EXPECT_TRUE(game->IsHintShowing());
    // Found meanwhile, the hint still runs its time.
    Press(game, At(Diff(game, 2, 'a')));
    Now(24000);
    game->Draw();
    EXPECT_FALSE(game->IsHintShowing());
}

TEST_F(SpotTheDifferenceTest, ShowHintWithEverythingFoundAnswersFalseAfterOneLengthening)
{
    CSpotTheDifference* game = OpenGallery();
    ASSERT_NE(game, nullptr);
    // Setting the flags directly skips the press handling, so the game has nothing left to hint at
    // while no find has been played through.
    for (const auto& object : game->GetObjects())
        object->SetFound(true);
    HintTimer().interval = 30000;
    HintTimer().lastUse = 7;
    // The message takes the same path as a direct ShowHint call and passes on its false answer.
    // The interval grows by one step, 30000 to 35000, although there is no pair to show.
    std::shared_ptr<qlCMessageKV> message = std::make_shared<qlCMessageKV>(nullptr, "ShowHint");
    EXPECT_FALSE(game->OnMessage(message));
    EXPECT_FALSE(game->IsHintShowing());
    EXPECT_EQ(HintTimer().interval, 35000);
    EXPECT_EQ(HintTimer().lastUse, 7) << "no recharge started";
    // At the longest interval a further request must not lengthen it again.
    HintTimer().interval = CHintTimer::kLongestInterval;
    EXPECT_FALSE(game->ShowHint());
    EXPECT_EQ(HintTimer().interval, CHintTimer::kLongestInterval);
}

TEST_F(SpotTheDifferenceTest, TheLastPairShowsTheRewardScreenOnce)
{
    CSpotTheDifference* game = OpenGallery();
    ASSERT_NE(game, nullptr);
    // Odd pairs are pressed on the left and even ones on the right, so either side has to count
    // towards the end.
    for (int n = 1; n <= 4; ++n)
        Press(game, At(Diff(game, n, n % 2 ? 'a' : 'b')));
    EXPECT_FALSE(game->IsLevelCompleteLatched());
    Press(game, At(Diff(game, 5, 'a')));
    EXPECT_TRUE(game->IsLevelCompleteLatched());
    EXPECT_EQ(Counter(), "Differences 5 of 5");
    EXPECT_EQ(game->GetCircles().size(), 10u);
    // The fixture has no rewardScreen window, so the log line is the sign that the game asked for
    // it.
    EXPECT_TRUE(Logged("no rewardScreen window for paintings"));
}

TEST_F(SpotTheDifferenceTest, ADifferenceWithoutItsPartnerIsADifferenceOfOne)
{
    // Nine objects still make five differences: four whole pairs and one lone object, hence 4 * 2
    // + 1 = 9 circles at the end.
    std::vector<Layer> layers = FivePairs();
    layers.pop_back(); // pick-diff5b
    CSpotTheDifference* game = OpenGallery(layers);
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(Counter(), "Differences 0 of 5");
    for (int n = 1; n <= 4; ++n)
        Press(game, At(Diff(game, n, 'a')));
    // The hint points at the lone object only.
    EXPECT_TRUE(game->ShowHint());
    EXPECT_EQ(game->GetHintEffect(1)->GetLocus().x, 500.0f);
    EXPECT_FALSE(game->IsHintOnPartner());
    Press(game, At(Diff(game, 5, 'a')));
    EXPECT_TRUE(Diff(game, 5, 'a')->IsFound());
    EXPECT_EQ(game->GetCircles().size(), 9u);
    EXPECT_EQ(Counter(), "Differences 5 of 5");
    EXPECT_TRUE(game->IsLevelCompleteLatched());
}

TEST_F(SpotTheDifferenceTest, ALostDeviceAfterFindsKeepsEachFoundObject)
{
    CSpotTheDifference* game = OpenGallery();
    ASSERT_NE(game, nullptr);
    Press(game, At(Diff(game, 1, 'b')));
    Press(game, At(Diff(game, 4, 'a')));
    // The list is now out of layer order, so found flags carried over by index would land on the
    // wrong rebuilt objects.
    ASSERT_EQ(game->GetObjects().back().get(), Diff(game, 4, 'a')) << "the pressed object goes last";
    game->OnTexturesRestored();
    EXPECT_FALSE(game->IsRebuilding());
    for (int n = 1; n <= 5; ++n)
    {
        const bool found = n == 1 || n == 4;
        EXPECT_EQ(Diff(game, n, 'a')->IsFound(), found) << n;
        EXPECT_EQ(Diff(game, n, 'b')->IsFound(), found) << n;
    }
    Press(game, At(Diff(game, 2, 'a')));
    // Two finds came before the rebuild, so the count goes on from 2 to 3 and does not start
    // afresh.
    EXPECT_EQ(game->GetFoundCount(), 3);
    EXPECT_EQ(Counter(), "Differences 3 of 5");
}

TEST(SpotTheDifferencePartner, TheLastCharacterSwapsBetweenAAndB)
{
    const struct
    {
        // The swap is not symmetrical: a final 'a' becomes 'b', while 'b' and 'c' both become 'a',
        // so diff1c leads to diff1a but diff1a leads to diff1b.
        const char* name;
        const char* partner;
    } cases[] = {{"diff1a", "diff1b"}, {"diff1b", "diff1a"}, {"diff1c", "diff1a"}, {"a", "b"}, {"", "a"}};
    for (const auto& c : cases)
        EXPECT_EQ(CSpotTheDifference::PartnerName(c.name), c.partner) << c.name;
}

} // namespace
} // namespace HV50
