/*
 * Tests the framework's effect sprite binding against real engine sprites. The engine factory
 * makes the effects, whose scripts are stepped by one animation task that they share. Real time is
 * shut out: the time source stands still, and RunOnTestClock puts the task on a clock that Advance
 * moves before it runs the task by hand. A test that counts steps therefore calls RunOnTestClock
 * first, and draws the effect before it expects any.
 */
#include "core/base/TClock.h"
#include "core/ui/TTaskList.h"
#include "game/app/TFxSprite.h"
#include "game/app/TFxSpriteAnimTask.h"
#include "game/framework/qlCClockKV.h"
#include "game/framework/qlCFxSpriteKV.h"
#include "game/framework/qlCKorvaneEngineFactory.h"
#include "game/framework/qlCSpriteKV.h"
#include "game/framework/qlIFxAnimTask.h"
#include "tests/core/render/LogCapture.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace HV50
{
namespace
{

// A time source that stands still: the clocks show what the test sets, nothing more.
std::int32_t StillNow()
{
    return 0;
}

// Effect sprites made by the engine factory, stepped by a task list of the test's on a clock of
// the test's.
class FxSpriteBindingTest : public ::testing::Test
{
protected:
    // SetTimeSource hands back the source it replaces, which is kept for the destructor. This
    // member is declared ahead of m_clock, so the still source is already in place when that clock
    // is created.
    FxSpriteBindingTest() : m_previousSource(TClock::SetTimeSource(&StillNow))
    {
        TFxSpriteAnimTask::SetTaskList(&m_tasks);
    }
    ~FxSpriteBindingTest() override
    {
        // The tasks go while the list is still set; then the static pointer is cleared, as m_tasks
        // ends with the fixture. The time source is global as well and is put back for the tests
        // that follow.
        m_tasks.DeleteAll();
        TFxSpriteAnimTask::SetTaskList(nullptr);
        TClock::SetTimeSource(m_previousSource);
    }

    // Puts the shared task on the test's clock through the binding, as game code does.
    void RunOnTestClock(qlIFxSprite& effect)
    {
        m_clock->SetTime(0);
        effect.GetAnimTask()->SetClock(std::make_shared<qlCClockKV>(m_clock));
    }
    void Advance(std::int32_t ms)
    {
        // Moves the clock first, since the run that follows steps the effects by the time it finds
        // there.
        m_clock->SetTime(m_clock->GetTime() + ms);
        ASSERT_NE(TFxSpriteAnimTask::Current(), nullptr);
        TFxSpriteAnimTask::Current()->Animate();
    }
    static bool HasChild(const TSprite& parent, const TSprite* child)
    {
        // Compares engine sprites by address, as a binding may make a new view of the same sprite.
        const auto& children = parent.GetChildren();
        return std::any_of(children.begin(), children.end(),
                           [child](const std::shared_ptr<TSprite>& each) { return each.get() == child; });
    }

    TClock::TTimeSource m_previousSource;
    TTaskList m_tasks;
    std::shared_ptr<TClock> m_clock = TClock::Create();
    qlCKorvaneEngineFactory m_factory;
};

TEST_F(FxSpriteBindingTest, TheFactoryMakesAnEffectThatEndsWhenItsScriptSaysDoneAndRestarts)
{
    // The script calls Done at its second step, so the moment at which IsDone turns true tells how
    // many steps were run.
    const std::shared_ptr<qlIFxSprite> effect = m_factory.CreateFxSprite(
        "function Update(s) steps = (steps or 0) + 1; if steps == 2 then Done() end end", 3);
    ASSERT_NE(effect, nullptr);
    ASSERT_NE(effect->GetEngineSprite(), nullptr);
    EXPECT_EQ(effect->GetEngineSprite()->GetLayer(), 3);
    RunOnTestClock(*effect);
    EXPECT_EQ(TFxSpriteAnimTask::Current()->GetClock(), m_clock);

    // Particles move only once the effect has been drawn.
    Advance(48);
    // 48 ms would be four steps of 12 ms, but the undrawn effect took none of them. Nor are they
    // made up for after the draw: the next 12 ms give step one, not yet done, and another 12 ms
    // give step two, which ends it.
    EXPECT_FALSE(effect->IsDone());
    effect->Draw();
    Advance(12);
    EXPECT_FALSE(effect->IsDone());
    Advance(12);
    EXPECT_TRUE(effect->IsDone());

    effect->Restart();
    EXPECT_FALSE(effect->IsDone());
    // After a restart the engine sprite is inactive; the layer test below sees an effect become
    // active by being drawn.
    EXPECT_FALSE(effect->GetEngineSprite()->IsActive());
}

TEST_F(FxSpriteBindingTest, TheLocusIsTheEffectsOwnPositionAndFeedsTheEmitterWhenDrawn)
{
    const std::shared_ptr<qlIFxSprite> effect = m_factory.CreateFxSprite("function Update(s) end", 0);
    // An untouched locus has z = 1, unlike the plain qlV3d() that an empty binding answers.
    EXPECT_EQ(effect->GetLocus(), qlV3d(0.0f, 0.0f, 1.0f));
    qlV3d locus(120.0f, 45.0f, 1.0f);
    effect->SetLocus(&locus);
    EXPECT_EQ(effect->GetLocus(), locus);
    // The engine's sprite is looked at after this draw, because drawing is what passes the locus
    // on to it.
    effect->Draw();
    EXPECT_EQ(effect->GetEngineSprite()->GetLocus().GetValue().x, 120.0f);
    EXPECT_EQ(effect->GetEngineSprite()->GetLocus().GetValue().y, 45.0f);

    qlV3d offset(3.0f, -4.0f, 0.5f);
    effect->SetDrawOffset(&offset);
    EXPECT_EQ(effect->GetDrawOffset(), offset);
    // The draw offset is there without another Draw.
    EXPECT_EQ(effect->GetEngineSprite()->GetDrawOffset().y, -4.0f);
}

TEST_F(FxSpriteBindingTest, AnEffectJoinsAndLeavesALayerAsASpriteAndMovesWithIt)
{
    const std::shared_ptr<qlIFxSprite> effect = m_factory.CreateFxSprite("function Update(s) end", 0);
    const std::shared_ptr<qlISprite> layer = qlCSpriteKV::Create(0, nullptr);
    layer->AddChild(effect->AsSprite());
    ASSERT_TRUE(HasChild(*layer->GetEngineSprite(), effect->GetEngineSprite().get()));

    qlV3d where(200.0f, 100.0f, 1.0f);
    layer->SetPosition(&where);
    // The effect itself is never drawn or moved here: drawing the layer draws its child, at the
    // layer's 200, 100 since the effect's own locus is still at 0, 0.
    layer->Draw();
    EXPECT_TRUE(effect->GetEngineSprite()->IsActive());
    EXPECT_EQ(effect->GetEngineSprite()->GetLocus().GetValue().x, 200.0f);
    EXPECT_EQ(effect->GetEngineSprite()->GetLocus().GetValue().y, 100.0f);

    // Each view stands for the same engine sprite, so another view takes it off again.
    layer->RemoveChild(effect->AsSprite());
    EXPECT_FALSE(HasChild(*layer->GetEngineSprite(), effect->GetEngineSprite().get()));
}

TEST_F(FxSpriteBindingTest, EveryEffectSharesOneAnimationTask)
{
    const std::shared_ptr<qlIFxSprite> first = m_factory.CreateFxSprite("function Update(s) end", 0);
    const std::shared_ptr<qlIFxSprite> second = m_factory.CreateFxSprite("function Update(s) end", 0);
    RunOnTestClock(*first);
    ASSERT_NE(TFxSpriteAnimTask::Current(), nullptr);
    // The second effect counts too, although the clock was set through the first alone.
    EXPECT_EQ(TFxSpriteAnimTask::Current()->GetCount(), 2u);
    const std::shared_ptr<TClock> other = TClock::Create();
    // Set through the second effect, the new clock takes the place of the test's for the first as
    // well.
    second->GetAnimTask()->SetClock(std::make_shared<qlCClockKV>(other));
    EXPECT_EQ(TFxSpriteAnimTask::Current()->GetClock(), other);
}

TEST_F(FxSpriteBindingTest, ABindingOverNoEffectLogsEachCallAndAnswersNothing)
{
    LogCapture log;
    // With a null effect the setters change nothing, the getters answer a default qlV3d and IsDone
    // answers false.
    qlCFxSpriteKV empty(nullptr);
    empty.Draw();
    empty.Restart();
    EXPECT_FALSE(empty.IsDone());
    qlV3d point(1.0f, 2.0f, 1.0f);
    empty.SetLocus(&point);
    EXPECT_EQ(empty.GetLocus(), qlV3d());
    empty.SetDrawOffset(&point);
    EXPECT_EQ(empty.GetDrawOffset(), qlV3d());
    const std::shared_ptr<qlISprite> layer = qlCSpriteKV::Create(0, nullptr);
    // The view of an empty binding adds no child, so the layer's list stays empty.
    layer->AddChild(empty.AsSprite());
    EXPECT_TRUE(layer->GetEngineSprite()->GetChildren().empty());
    EXPECT_TRUE(log.Contains("qlCFxSpriteKV::Draw: the binding holds no effect sprite"));
    EXPECT_TRUE(log.Contains("qlCFxSpriteKV::Restart: the binding holds no effect sprite"));
    EXPECT_TRUE(log.Contains("qlCFxSpriteKV::AsSprite: the binding holds no effect sprite"));
}

} // namespace
} // namespace HV50
