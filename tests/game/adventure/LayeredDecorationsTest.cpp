/*
 * Checks how numbered entries in a window description become animated sprites and particle effects
 * on a scene sprite. The loaders read animTex0, animTex1 and so on, or particle0, particle1 and so
 * on, and stop at the first number without an entry; each entry's X and Y keys give its position.
 * TableStyle plays the part of the description, while fake factories record what was created,
 * where it was placed and which clock it got. One test uses the engine's own animated sprites
 * instead, because the fakes have no engine sprite that could be attached to a parent.
 */
#include "game/adventure/LayeredDecorations.h"

#include "core/base/TClock.h"
#include "core/anim/TAnimatedSprite.h"
#include "game/framework/qlCAnimatedSpriteKV.h"
#include "game/framework/qlCClockKV.h"
#include "game/framework/qlCSpriteKV.h"
#include "game/framework/qlIWindowStyle.h"
#include "tests/game/framework/kit/ScopedFrameworkFakes.h"

#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <string>

namespace HV50
{
namespace
{

// A description of texts and numbers, as a window table gives them.
class TableStyle : public qlIWindowStyle
{
public:
    TableStyle(std::map<std::string, std::string> texts, std::map<std::string, double> numbers)
        : m_texts(std::move(texts)), m_numbers(std::move(numbers))
    {
    }
    // A missing number reads as zero, so a layer without X or Y keys ends up at the origin on that
    // axis.
    double GetNumber(const TString& key) override
    {
        const auto found = m_numbers.find(key.c_str());
        return found == m_numbers.end() ? 0.0 : found->second;
    }
    // Truncation goes toward zero, not down: 12.7 becomes 12 and -3.9 becomes -3, where rounding
    // down would give -4.
    int GetInt(const TString& key) override { return static_cast<int>(std::trunc(GetNumber(key))); }
    // A missing text comes back as a default TString, which is how a loader meets the gap that
    // ends its list.
    TString GetString(const TString& key) override
    {
        const auto found = m_texts.find(key.c_str());
        return found == m_texts.end() ? TString() : TString(found->second.c_str());
    }

private:
    std::map<std::string, std::string> m_texts;
    std::map<std::string, double> m_numbers;
};

// Makes a new clock on each call. Tests that compare clocks keep the pointer in a variable and
// pass that same one to the loader.
std::shared_ptr<qlIClock> AClock()
{
    return std::make_shared<qlCClockKV>(TClock::Create());
}

TEST(LayeredDecorationsTest, AnimatedLayersPlayTheirMainTimelineAtIntegerPositionsUntilTheFirstGap)
{
    ScopedFrameworkFakes fakes;
    // animTex2 is left out on purpose: animTex3 must not be reached even though it has a texture.
    // The second layer has no X key and a negative, fractional Y.
    TableStyle style({{"animTex0", "anims/a.xml"}, {"animTex1", "anims/b.xml"}, {"animTex3", "anims/c.xml"}},
                     {{"animTex0X", 12.7}, {"animTex0Y", 5.0}, {"animTex1Y", -3.9}});
    const std::shared_ptr<qlIClock> clock = AClock();
    FakeSprite parent(nullptr, 0);
    LoadLayeredAnimTextures(style, parent, clock);
    ASSERT_EQ(fakes.factory.animatedSprites.size(), 2u) << "the list ends before the missing animTex2";
    // The first layer's 12.7 is cut to 12, the second layer's missing X becomes 0 and its -3.9
    // becomes -3. The loader puts the layers at depth 1.
    const std::pair<const char*, qlV3d> expected[] = {{"anims/a.xml", {12.0f, 5.0f, 1.0f}},
                                                      {"anims/b.xml", {0.0f, -3.0f, 1.0f}}};
    for (std::size_t i = 0; i < 2; ++i)
    {
        FakeAnimatedSprite& sprite = *fakes.factory.animatedSprites[i];
        SCOPED_TRACE(expected[i].first);
        EXPECT_EQ(static_cast<FakeAnimatedTexture&>(*sprite.texture).name, expected[i].first);
        EXPECT_EQ(sprite.position, expected[i].second);
        EXPECT_EQ(sprite.clock, clock);
        // Playing has to be the last call on the sprite, after its texture, position and clock
        // have been set.
        EXPECT_EQ(sprite.calls.back(), "PlayAnimation");
    }
    EXPECT_TRUE(parent.children.empty()) << "a fake animated sprite has no engine sprite to add";
}

TEST(LayeredDecorationsTest, ListsThatDoNotStartAtZeroYieldNothing)
{
    ScopedFrameworkFakes fakes;
    // Both lists have an entry at number 1 but none at 0, so the search ends at its first step and
    // nothing is created.
    TableStyle style({{"animTex1", "anims/a.xml"}, {"particle1", "fx/a.lua"}}, {});
    FakeSprite parent(nullptr, 0);
    LoadLayeredAnimTextures(style, parent, AClock());
    LoadLayeredParticles(style, parent, AClock());
    EXPECT_TRUE(fakes.factory.animatedSprites.empty());
    EXPECT_TRUE(fakes.factory.fxSprites.empty());
}

TEST(LayeredDecorationsTest, ParticleLayersRunOnTheClockAtTheirPosition)
{
    ScopedFrameworkFakes fakes;
    TableStyle style({{"particle0", "fx/sparks.lua"}, {"particle1", "fx/smoke.lua"}},
                     {{"particle0X", 12.7}, {"particle0Y", 300.0}});
    const std::shared_ptr<qlIClock> clock = AClock();
    FakeSprite parent(nullptr, 0);
    LoadLayeredParticles(style, parent, clock);
    ASSERT_EQ(fakes.factory.fxSprites.size(), 2u);
    EXPECT_EQ(fakes.factory.fxSprites[0]->scriptName, "fx/sparks.lua");
    EXPECT_EQ(fakes.factory.fxSprites[0]->locus, qlV3d(12.0f, 300.0f, 1.0f));
    // The second effect has no position keys and lands at the origin, again at depth 1.
    EXPECT_EQ(fakes.factory.fxSprites[1]->locus, qlV3d(0.0f, 0.0f, 1.0f));
    // The clock is set on the task that runs the effects, not on the single effect sprites.
    EXPECT_EQ(fakes.factory.fxTask->clock, clock);
}

// The engine's own animated sprites, over textures that do not load.
class EngineSpritesFactory : public FakeEngineFactory
{
public:
    // Names the base class explicitly to go past the fake's own version, so the sprites made here
    // have a real engine sprite.
    std::shared_ptr<qlIAnimatedSprite> CreateAnimatedSprite(int layer) override
    {
        return qlCKorvaneEngineFactory::CreateAnimatedSprite(layer);
    }
};

TEST(LayeredDecorationsTest, EngineAnimatedSpritesJoinTheParentSprite)
{
    EngineSpritesFactory factory;
    const qlServiceOverrides previous = SetServiceOverrides({&factory});
    TableStyle style({{"animTex0", "anims/missing.xml"}, {"animTex1", "anims/other.xml"}}, {{"animTex1X", 40.0}});
    const std::shared_ptr<qlISprite> parent = qlCSpriteKV::Create(0, nullptr);
    LoadLayeredAnimTextures(style, *parent, AClock());
    const auto& children = parent->GetEngineSprite()->GetChildren();
    ASSERT_EQ(children.size(), 2u) << "a texture that does not load still yields a layer";
    // The third row of the transform holds the translation, so its first element is the x
    // position. The second child being at 40 also shows that the children keep the order of the
    // list.
    EXPECT_FLOAT_EQ(children[1]->GetSpec().transform.m[2][0], 40.0f);
    SetServiceOverrides(previous);
}

TEST(LayeredDecorationsTest, SpriteFromAnimatedSpriteSharesTheEngineSprite)
{
    const std::shared_ptr<qlCAnimatedSpriteKV> animated = qlCAnimatedSpriteKV::Create(0);
    const std::shared_ptr<qlISprite> plain = SpriteFromAnimatedSprite(animated);
    ASSERT_NE(plain, nullptr);
    // The cast brings both pointers to the same base type, so the comparison is about one shared
    // object and not about two sprites that look alike.
    EXPECT_EQ(plain->GetEngineSprite().get(), static_cast<TSprite*>(animated->GetEngineSprite().get()));
    // Three ways to have no engine sprite: a fake without one, no animated sprite at all, and a
    // wrapper around null. Each gives null rather than an empty plain sprite.
    EXPECT_EQ(SpriteFromAnimatedSprite(std::make_shared<FakeAnimatedSprite>(0)), nullptr);
    EXPECT_EQ(SpriteFromAnimatedSprite(nullptr), nullptr);
    EXPECT_EQ(SpriteFromAnimatedSprite(std::make_shared<qlCAnimatedSpriteKV>(nullptr)), nullptr);
}

} // namespace
} // namespace HV50
