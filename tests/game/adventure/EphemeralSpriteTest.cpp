/*
 * Checks the short-lived effects, which are attached to a layer on Start and taken off again by
 * the Update that finds their lifetime over, and the timer arithmetic of TimedProgress. Time comes
 * from the fake platform: a test sets it, calls Start or Update and looks at the layer's children,
 * position and restart count. Most cases use fake sprites, while one runs engine sprites through
 * their bindings. Several start times lie just before the 32-bit clock wraps to 0.
 */
#include "core/ui/TTaskList.h"
#include "game/adventure/CEphemeralMovingSprite.h"
#include "game/adventure/CEphemeralSprite.h"
#include "game/adventure/TimedProgress.h"
#include "game/app/TFxSprite.h"
#include "game/app/TFxSpriteAnimTask.h"
#include "game/framework/qlCClockKV.h"
#include "game/framework/qlCFxSpriteKV.h"
#include "game/framework/qlCSpriteKV.h"
#include "tests/game/framework/kit/FakeAnimated.h"
#include "tests/game/framework/kit/FakeSprite.h"
#include "tests/game/framework/kit/ScopedFrameworkFakes.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace HV50
{
namespace
{

class EphemeralSpriteTest : public ::testing::Test
{
protected:
    // The layer holds the effect's node rather than the effect itself, so the node is what is
    // searched for.
    bool EffectShown() const
    {
        return std::find(m_layer->children.begin(), m_layer->children.end(), m_effect->node) !=
               m_layer->children.end();
    }

    // Sprites made in one test share the fixture's effect, layer and clock, so what one of them
    // leaves behind is seen by the next.
    template <typename Sprite> std::unique_ptr<Sprite> Make()
    {
        return std::make_unique<Sprite>(m_effect, m_layer, m_clock);
    }

    // Members are built in this order: the fakes come first and so also go last, and the task must
    // exist before the effect that receives it.
    ScopedFrameworkFakes m_fakes;
    std::shared_ptr<FakeFxAnimTask> m_task = std::make_shared<FakeFxAnimTask>();
    std::shared_ptr<FakeFxSprite> m_effect = std::make_shared<FakeFxSprite>("fx/hints/hint.lua", 0, m_task);
    std::shared_ptr<FakeSprite> m_layer = std::make_shared<FakeSprite>(nullptr, 1);
    std::shared_ptr<qlIClock> m_clock = std::make_shared<qlCClockKV>(nullptr);
};

TEST_F(EphemeralSpriteTest, StartShowsTheEffectAtThePointOnTheGivenClock)
{
    const auto sparkle = Make<CEphemeralSprite>();
    // The constructor already hands the clock to the effect's task, before any Start.
    EXPECT_EQ(m_task->clock, m_clock);
    EXPECT_FALSE(sparkle->IsRunning());
    m_fakes.platform.time = 10000;
    sparkle->Start(qlPoint(120, 80));
    EXPECT_TRUE(sparkle->IsRunning());
    EXPECT_TRUE(EffectShown());
    // The point moves the layer; the effect stays at the layer's origin.
    EXPECT_EQ(m_effect->locus, qlV3d(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(m_layer->GetPosition(), qlV3d(120.0f, 80.0f, 1.0f));
}

TEST_F(EphemeralSpriteTest, EffectsStopWhenTheirLifetimeIsOverAlsoAcrossTheClockWrap)
{
    struct Case
    {
        const char* what;
        bool moving;
        std::uint32_t start;
        std::uint32_t lifetime;
    };
    // A start at 0xFFFFFFFF - 500 with a lifetime of 2000 ends at 1499 after the wrap, and with
    // 1400 at 899. A plain comparison of end and current time would go wrong there. The start at 0
    // shows that 0 is a valid start time and doesn't mean "not started".
    const Case cases[] = {
        {"still", false, 10000, 2000},
        {"moving", true, 10000, 1400},
        {"still before the wrap", false, 0xFFFFFFFFu - 500u, 2000},
        {"moving before the wrap", true, 0xFFFFFFFFu - 500u, 1400},
        {"still at time 0", false, 0, 2000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The effect and layer are reused, so the traces of the previous case are removed first.
        m_layer->children.clear();
        m_effect->restarts = 0;
        std::unique_ptr<CEphemeralSprite> sprite;
        if (c.moving)
        {
            sprite = Make<CEphemeralMovingSprite>();
        }
        else
        {
            sprite = Make<CEphemeralSprite>();
        }
        EXPECT_EQ(sprite->GetLifetime(), c.lifetime);
        m_fakes.platform.time = c.start;
        sprite->Start(qlPoint(5, 5));
        // One millisecond before the end the effect still runs; at exactly the lifetime it is
        // over.
        m_fakes.platform.time = c.start + c.lifetime - 1;
        sprite->Update();
        EXPECT_TRUE(sprite->IsRunning());
        EXPECT_TRUE(EffectShown());
        m_fakes.platform.time = c.start + c.lifetime;
        sprite->Update();
        EXPECT_FALSE(sprite->IsRunning());
        EXPECT_FALSE(EffectShown());
        EXPECT_EQ(m_effect->restarts, 1);
    }
}

TEST_F(EphemeralSpriteTest, UpdateBeforeAnyStartDoesNothing)
{
    for (const bool moving : {false, true})
    {
        std::unique_ptr<CEphemeralSprite> sprite;
        if (moving)
        {
            sprite = Make<CEphemeralMovingSprite>();
        }
        else
        {
            sprite = Make<CEphemeralSprite>();
        }
        // 50000 is far beyond either lifetime counted from 0, so a sprite that took its unset
        // start for a real one would try to stop here.
        m_fakes.platform.time = 50000;
        sprite->Update();
        EXPECT_TRUE(m_layer->calls.empty());
        EXPECT_EQ(m_effect->restarts, 0);
    }
}

TEST_F(EphemeralSpriteTest, ASecondStartRestartsTheLifetime)
{
    const auto sparkle = Make<CEphemeralSprite>();
    m_fakes.platform.time = 1000;
    sparkle->Start(qlPoint(0, 0));
    m_fakes.platform.time = 2500;
    sparkle->Start(qlPoint(10, 10));
    // 3100 is 2100 after the first start, which would be past the 2000 ms lifetime, but only 600
    // after the second. The end moves to 2500 + 2000 = 4500.
    m_fakes.platform.time = 3100;
    sparkle->Update();
    EXPECT_TRUE(sparkle->IsRunning());
    m_fakes.platform.time = 4500;
    sparkle->Update();
    EXPECT_FALSE(sparkle->IsRunning());
    EXPECT_EQ(m_effect->restarts, 1);
}

TEST_F(EphemeralSpriteTest, TheMovingLayerEasesTowardsItsTarget)
{
    const auto trail = Make<CEphemeralMovingSprite>();
    m_fakes.platform.time = 1000;
    trail->Start(qlPoint(0, 0));
    trail->SetTarget(qlPoint(100, 200));
    EXPECT_EQ(trail->GetTarget(), qlV3d(100.0f, 200.0f, 1.0f));
    // 16 ms cover 2.4 % of the way.
    m_fakes.platform.time = 1016;
    // At 0.15 % per millisecond, 16 ms give 0.024, so x moves 2.4 of 100 and y 4.8 of 200.
    trail->Update();
    EXPECT_FLOAT_EQ(m_layer->GetPosition().x, 2.4f);
    EXPECT_FLOAT_EQ(m_layer->GetPosition().y, 4.8f);
    EXPECT_FLOAT_EQ(m_layer->GetPosition().z, 1.0f);
    // A gap above 667 ms overshoots.
    m_fakes.platform.time = 1816;
    // 800 ms give a factor of 1.2 on the remaining 97.6, which puts x at about 119.5. Only 816 ms
    // have passed since the start, so the 1400 ms lifetime isn't over yet.
    trail->Update();
    EXPECT_GT(m_layer->GetPosition().x, 100.0f);
    EXPECT_TRUE(trail->IsRunning());
}

TEST_F(EphemeralSpriteTest, EngineEffectsJoinAndLeaveTheLayerThroughTheirBinding)
{
    // The list is a local that is registered globally, so the test empties and unregisters it
    // before it goes out of scope.
    TTaskList tasks;
    TFxSpriteAnimTask::SetTaskList(&tasks);
    const std::shared_ptr<qlIFxSprite> effect = qlCFxSpriteKV::Create(0, "function Update(s) end");
    const std::shared_ptr<qlISprite> layer = qlCSpriteKV::Create(1, nullptr);
    CEphemeralSprite sparkle(effect, layer, m_clock);
    m_fakes.platform.time = 5000;
    sparkle.Start(qlPoint(30, 40));
    EXPECT_EQ(effect->GetEngineSprite()->GetParent(), layer->GetEngineSprite().get());
    EXPECT_EQ(effect->GetLocus(), qlV3d(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(layer->GetPosition(), qlV3d(30.0f, 40.0f, 1.0f));
    m_fakes.platform.time = 7000;
    sparkle.Update();
    EXPECT_EQ(effect->GetEngineSprite()->GetParent(), nullptr);
    EXPECT_TRUE(layer->GetEngineSprite()->GetChildren().empty());
    tasks.DeleteAll();
    TFxSpriteAnimTask::SetTaskList(nullptr);
}

TEST(TimedProgressTest, ClampsUsesNowForZeroAndFinishesAtOnceWithoutDuration)
{
    ScopedFrameworkFakes fakes;
    // The timer holds its start and duration: at 1250, 250 of 500 ms have passed, which is 0.5. At
    // 400 the unsigned difference to the start would be huge and look finished, yet the result
    // must be 0. In the wrapped case the start lies 100 ms before the clock returns to 0, so at
    // 150 again 250 ms have passed.
    const TProgressTimer timer{1000, 500};
    EXPECT_FLOAT_EQ(TimedProgress(1250, timer), 0.5f);
    EXPECT_FLOAT_EQ(TimedProgress(1500, timer), 1.0f);
    EXPECT_FLOAT_EQ(TimedProgress(9000, timer), 1.0f);
    EXPECT_FLOAT_EQ(TimedProgress(400, timer), 0.0f);
    fakes.platform.time = 1100;
    // A time of 0 stands for the platform's current time, here 1100, so 100 of 500 ms have passed.
    EXPECT_FLOAT_EQ(TimedProgress(0, timer), 0.2f);
    EXPECT_FLOAT_EQ(TimedProgress(1250, TProgressTimer{1000, 0}), 1.0f);
    // A timer started just before the clock wrapped.
    EXPECT_FLOAT_EQ(TimedProgress(150, TProgressTimer{0xFFFFFFFFu - 99u, 500}), 0.5f);
}

} // namespace
} // namespace HV50
