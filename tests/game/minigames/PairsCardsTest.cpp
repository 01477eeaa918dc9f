/*
 * Checks the rules of a card-pairing game without its window: which names form a pair, what a
 * press does to turned cards, and when the level ends. Deal writes a row of cards into the fake
 * files and loads them as a scene, PressAt turns them by their x, and the fake clock is moved by
 * hand to reach the time limits. The first and second card are state kept between presses, so the
 * order of presses within a test matters.
 */
#include "game/minigames/CPairsCards.h"

#include "game/adventure/CarriedItems.h"
#include "tests/game/adventure/FakePickableObjectOwner.h"
#include "tests/game/adventure/SceneFixture.h"

#include <gtest/gtest.h>

namespace HV50
{
namespace
{

// Replaces the two outward actions by records, so a test can read which pair was shown and how
// often the level was asked to end. The effect's timing stays that of the base class.
class TestPairs : public CPairsCards
{
public:
    using CPairsCards::CPairsCards;

    void ShowSuccessEffect(qlCPickableObject& first, qlCPickableObject& second) override
    {
        effects.emplace_back(first.GetName().c_str(), second.GetName().c_str());
    }
    void FinishLevel() override { ++finished; }

    std::vector<std::pair<std::string, std::string>> effects;
    int finished = 0;
};

TEST(PairsRuleTest, ANameEndingInAPairsWithTheSameNameEndingInB)
{
    ScopedFrameworkFakes fakes;
    FakePickableObjectOwner owner;
    struct Case
    {
        const char* first;
        const char* second;
        bool pair;
    };
    // The last letter decides and its case counts: 1a takes 1b but not 1B, and 1c is matched with
    // 1a as 1b is, but not with 1b. Two equal names are no pair.
    const Case cases[] = {
        {"pick-img1a", "pick-img1b", true},  {"pick-img1b", "pick-img1a", true},
        {"pick-img1a", "pick-img1a", false}, {"pick-img1a", "pick-img2b", false},
        {"pick-img1c", "pick-img1a", true},  {"pick-img1c", "pick-img1b", false},
        {"pick-img1a", "pick-img1B", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.first) + " " + c.second);
        qlCPickableObject first(c.first, &owner, 0);
        qlCPickableObject second(c.second, &owner, 0);
        EXPECT_EQ(CPairsCards::FormPair(&first, &second), c.pair);
    }
    qlCPickableObject card("pick-img1a", &owner, 0);
    EXPECT_FALSE(CPairsCards::FormPair(&card, nullptr));
    EXPECT_FALSE(CPairsCards::FormPair(nullptr, &card));
}

// Cards 100 pixels apart on one row, 50 x 50, at x = 100, 200, ...; nothing at x = 0.
class PairsCardsTest : public SceneFixture
{
protected:
    // The card files and the coords text have to be in place before LoadSceneLayers reads them.
    // The first card lies at x = 100, the next at 200, in the order given. The clock starts at
    // 1000 because a solved time of 0 means not solved yet.
    void Deal(std::initializer_list<const char*> cards)
    {
        std::string coords = "Background.png, 512, 384\nreverse.png, 900, 700\n";
        fakes.factory.AddTexture("find/castle/split/reverse.png", 50, 50);
        int x = 100;
        for (const char* card : cards)
        {
            fakes.factory.AddTexture(TString("find/castle/split/") + card + ".png", 50, 50);
            coords += std::string(card) + ".png, " + std::to_string(x) + ", 100\n";
            x += 100;
        }
        (*fakes.factory.files)["find/castle/split/coords.txt"] = coords;
        scene.hiddenObject = false;
        scene.SetPictureName("", "castle");
        scene.LoadSceneLayers();
        scene.EnterSubScene(0);
        fakes.platform.time = 1000;
    }

    // The result tells whether a card was hit. The first card covers x from 75 to 125, so a press
    // at 0 misses the row but still settles the cards turned before.
    bool PressAt(int x)
    {
        qlPoint point(x, 100);
        return pairs.Press(scene.GetObjects(), &point);
    }

    // Built after the base fixture's scene and destroyed before it, so the reference it is given
    // is valid for its whole life.
    TestPairs pairs{scene};
};

TEST_F(PairsCardsTest, AWrongPairTurnsBackAtTheNextPressWhichThenTurnsItsCard)
{
    Deal({"pick-img1a", "pick-img2a", "pick-img1b", "pick-img2b"});
    EXPECT_TRUE(PressAt(100));
    EXPECT_TRUE(PressAt(200));
    EXPECT_EQ(pairs.GetSecondCard(), &Object("pick-img2a"));
    EXPECT_TRUE(pairs.effects.empty());
    EXPECT_TRUE(PressAt(300));
    EXPECT_EQ(pairs.GetFirstCard(), &Object("pick-img1b"));
    EXPECT_EQ(pairs.GetSecondCard(), nullptr);
    EXPECT_FALSE(Object("pick-img1a").IsFound());
    // The same card again is no pair; an empty press turns the card back.
    EXPECT_TRUE(PressAt(300));
    EXPECT_TRUE(pairs.effects.empty());
    // The press before made 1b both first and second card. This one clears that failed try and
    // turns 1b anew, so it is the first card again.
    EXPECT_TRUE(PressAt(300));
    EXPECT_EQ(pairs.GetFirstCard(), &Object("pick-img1b"));
    EXPECT_FALSE(PressAt(0));
    EXPECT_EQ(pairs.GetFirstCard(), nullptr);
}

TEST_F(PairsCardsTest, APairShowsTheEffectAndStaysUpAfterItOrAtTheNextPress)
{
    Deal({"pick-img1a", "pick-img2a", "pick-img1b", "pick-img2b"});
    PressAt(100);
    PressAt(300);
    ASSERT_EQ(pairs.effects.size(), 1u);
    EXPECT_EQ(pairs.effects[0], std::make_pair(std::string("pick-img1a"), std::string("pick-img1b")));
    EXPECT_TRUE(pairs.IsEffectActive());
    // The pair was made at 1000, so the clock stands at 2499 here and at 2500 after the next step:
    // the effect ends at 1500 ms exactly, and the cards count as found from then on.
    fakes.platform.time += 1499;
    pairs.UpdateEffect();
    EXPECT_FALSE(Object("pick-img1a").IsFound());
    fakes.platform.time += 1;
    pairs.UpdateEffect();
    EXPECT_FALSE(pairs.IsEffectActive());
    EXPECT_TRUE(Object("pick-img1a").IsFound());
    EXPECT_TRUE(Object("pick-img1b").IsFound());
    EXPECT_EQ(pairs.GetFirstCard(), nullptr);

    // A press during the effect settles the pair at once; the effect then ends on no cards.
    PressAt(200);
    PressAt(400);
    // It hits no card and so returns false, yet marks 2a and 2b as found without waiting for the
    // effect, which runs on until its own time is up.
    EXPECT_FALSE(PressAt(0));
    EXPECT_TRUE(Object("pick-img2a").IsFound());
    fakes.platform.time += 1500;
    pairs.UpdateEffect();
    EXPECT_FALSE(pairs.IsEffectActive());
    EXPECT_EQ(scene.CountObjects(true), 0);
}

TEST_F(PairsCardsTest, TheLevelEndsHalfASecondAfterTheLastPairOrAtOnceOnALoneCard)
{
    Deal({"pick-img1a", "pick-img1b", "pick-img3a"});
    PressAt(100);
    PressAt(200);
    PressAt(0);
    EXPECT_EQ(pairs.finished, 0);
    // The pair is settled and 3a has no partner left to look for, so turning it ends the level
    // within the press, without the half second.
    PressAt(300);
    EXPECT_EQ(pairs.finished, 1);

    // Marked by hand, as no press can pair this card. Update then sees a finished table and notes
    // the time; at 500 ms after it nothing happens, at 501 the second request comes.
    Object("pick-img3a").SetFound(true);
    pairs.Update();
    const std::uint32_t solved = pairs.GetSolvedTime();
    EXPECT_EQ(solved, fakes.platform.time);
    fakes.platform.time = solved + 500;
    pairs.Update();
    EXPECT_EQ(pairs.finished, 1);
    fakes.platform.time = solved + 501;
    pairs.Update();
    EXPECT_EQ(pairs.finished, 2);
}

TEST_F(PairsCardsTest, ACarriedItemAndAnExitInTheSceneDoNotHoldTheEndBack)
{
    Deal({"pick-img1a", "pick-img1b", "navN-hall"});
    StoreCarriedItem("inventory/lens.png", "inv-lens-glass");
    RestoreCarriedItems(scene);
    // Everything is made active so that the lens and the exit cannot be passed over merely for
    // being inactive; they must be left out because they are no cards.
    for (const auto& object : scene.GetObjects())
        object->SetActive(true);
    PressAt(100);
    PressAt(200);
    PressAt(0);
    ASSERT_TRUE(Object("pick-img1b").IsFound());
    pairs.Update();
    ASSERT_NE(pairs.GetSolvedTime(), 0u) << "nothing is left to turn";
    fakes.platform.time += 501;
    pairs.Update();
    EXPECT_EQ(pairs.finished, 1);
}

} // namespace
} // namespace HV50
