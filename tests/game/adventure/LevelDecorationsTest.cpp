/*
 * Checks the decorations a level window loads from its own description and which of them it shows.
 * Animated textures and particle effects are created when the level opens, run on the level's
 * clock and are kept as a list of effects, each with a sub-scene and a list of acts.
 * ApplyLayeredEffects then attaches to the root sprite those that fit the current sub-scene and
 * act, using the same whole-item matching that the first test covers by itself.
 */
#include "game/framework/qlIAnimTask.h"
#include "game/framework/qlIClock.h"
#include "tests/game/adventure/LevelWindowFixture.h"
#include "tests/game/framework/kit/FakeAnimated.h"
#include "tests/game/framework/kit/FakeSprite.h"

#include <gtest/gtest.h>
#include <set>

namespace HV50
{
namespace
{

using LevelDecorationsTest = LevelWindowFixture;

TEST(ActListTest, AnActMatchesAnEmptyListOrExactlyOneOfItsItems)
{
    struct Case
    {
        const char* acts;
        const char* act;
        bool matches;
    };
    // Items are compared whole, so act1 does not match act10 or the other way round. Blanks are
    // not trimmed: in "act1, act2" the second item starts with a space and does not match act2. An
    // empty list fits whatever the act is, but an empty act does not fit a list that has items.
    const Case cases[] = {
        {"", "act3", true},          {"", "", true},
        {"act1", "act1", true},      {"act1", "act10", false},
        {"act10", "act1", false},    {"act1,act2", "act2", true},
        {"act1,act2", "act1", true}, {"act1,act2", "act3", false},
        {"act1, act2", "act2", false}, {"act1,act2", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ActListMatches(c.acts, c.act), c.matches) << '"' << c.acts << "\" / \"" << c.act << '"';
}

TEST_F(LevelDecorationsTest, DecorationsLoadOnTheLevelsClockAtTheirPositions)
{
    // The sub-scene key differs between the two kinds: animTex0Scn for a texture, particle0SubScn
    // for an effect.
    LevelAssets("levelName = 'lab', animTex0 = 'anim/candle', animTex0X = 12.7, animTex0Y = 30, "
                "animTex0Scn = 'sub1', animTex0Act = 'act1,act2', particle0 = 'fx/sparks.lua', particle0X = 12.7, "
                "particle0Y = 40, particle0SubScn = 'sub2', particle0Act = 'act2'");
    ProbeLevel* level = OpenLevel();
    ASSERT_NE(level, nullptr);
    const auto clock = level->GetAnimTask()->GetClock();
    ASSERT_NE(clock, nullptr);

    ASSERT_EQ(m_factory.animatedSprites.size(), 1u);
    const auto& candle = *m_factory.animatedSprites[0];
    // 12.7 stays as it is here, whereas LoadLayeredAnimTextures cuts it to 12.
    EXPECT_FLOAT_EQ(candle.position.x, 12.7f) << "animated textures keep fractions";
    EXPECT_FLOAT_EQ(candle.position.y, 30.0f);
    EXPECT_FLOAT_EQ(candle.position.z, 1.0f);
    ASSERT_NE(candle.clock, nullptr);
    // Compares the engine clocks because the level and the sprite may hold different wrapper
    // objects around the same one.
    EXPECT_EQ(candle.clock->GetEngineClock(), clock->GetEngineClock());
    EXPECT_NE(candle.texture, nullptr);
    EXPECT_EQ(candle.calls.back(), "PlayAnimation");

    ASSERT_EQ(m_factory.fxSprites.size(), 1u);
    EXPECT_FLOAT_EQ(m_factory.fxSprites[0]->GetLocus().x, 12.0f) << "particles are placed by integers";
    EXPECT_FLOAT_EQ(m_factory.fxSprites[0]->GetLocus().y, 40.0f);
    ASSERT_NE(m_factory.fxTask->clock, nullptr);
    EXPECT_EQ(m_factory.fxTask->clock->GetEngineClock(), clock->GetEngineClock());

    // The list holds the animated textures first and the particles after them, so index 1 is
    // particle0.
    const auto& effects = level->GetLayeredEffects();
    ASSERT_EQ(effects.size(), 2u);
    EXPECT_EQ(effects[0]->scene, "sub1");
    EXPECT_EQ(effects[0]->acts, "act1,act2");
    EXPECT_EQ(effects[1]->scene, "sub2");
    EXPECT_EQ(effects[1]->acts, "act2");
}

TEST_F(LevelDecorationsTest, ListsStartAtZero)
{
    // Neither list has an entry 0, so the entries numbered 1 are not reached and the level opens
    // without decorations.
    LevelAssets("levelName = 'lab', animTex1 = 'anim/candle', particle1 = 'fx/sparks.lua'");
    ProbeLevel* level = OpenLevel();
    ASSERT_NE(level, nullptr);
    EXPECT_TRUE(level->GetLayeredEffects().empty());
    EXPECT_TRUE(m_factory.fxSprites.empty());
}

TEST_F(LevelDecorationsTest, OnlyTheDecorationsOfTheSceneAndActAreAttached)
{
    // Effect 0 everywhere in acts 1 and 2; effect 1 only in sub-scene 1.
    LevelAssets("levelName = 'lab', particle0 = 'fx/a.lua', particle0Act = 'act1,act2', particle1 = 'fx/b.lua', "
                "particle1SubScn = 'sub1'");
    ProbeLevel* level = OpenLevel();
    ASSERT_NE(level, nullptr);
    auto& root = static_cast<FakeSprite&>(*level->GetRootSprite());
    struct Case
    {
        const char* scene;
        const char* act;
        std::size_t attached;
    };
    // In act2 of sub0 effect 0 fits alone. In act1 of sub1 both fit. In act10 effect 0 drops out
    // because act10 is not in its list, and effect 1, which names no act, stays. In act3 of sub0
    // neither fits.
    const Case cases[] = {
        {"sub0", "act2", 1}, {"sub1", "act1", 2}, {"sub1", "act10", 1}, {"sub0", "act3", 0},
    };
    // The same level goes through the cases in turn, so the falls from 2 to 1 and from 1 to 0 also
    // show that effects which no longer fit are detached.
    for (const Case& c : cases)
    {
        level->ApplyLayeredEffects(c.scene, c.act);
        // The engine's sprites attach a child once however often it is added; the fake lists
        // each addition.
        const std::set<std::shared_ptr<qlISprite>> attached(root.children.begin(), root.children.end());
        EXPECT_EQ(attached.size(), c.attached) << c.scene << " " << c.act;
    }
}

} // namespace
} // namespace HV50
