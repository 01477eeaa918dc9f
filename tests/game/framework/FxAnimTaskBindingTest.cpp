/*
 * Checks that a clock set through the framework's animation task binding drives the effects of the
 * engine's shared task. Two effects count their Update calls in Lua, the clock is moved by hand,
 * and both counts must grow alike.
 */
#include "core/base/TClock.h"
#include "core/ui/TScript.h"
#include "core/ui/TTaskList.h"
#include "game/app/TFxSprite.h"
#include "game/app/TFxSpriteAnimTask.h"
#include "game/framework/qlCClockKV.h"
#include "game/framework/qlCFxAnimTaskKV.h"

#include <gtest/gtest.h>
#include <lua.hpp>

namespace HV50
{
namespace
{

// Reads the counter from the sprite's own Lua state and pops it again, leaving the stack as it
// was. Before the first Update the global is nil, which lua_tonumber gives as 0.
double Updates(TFxSprite& sprite)
{
    lua_State* state = sprite.GetParticleSystem().GetScript()->GetState();
    lua_getglobal(state, "updates");
    const double value = lua_tonumber(state, -1);
    lua_pop(state, 1);
    return value;
}

TEST(FxAnimTaskBindingTest, SetClockRunsEveryEffectOnTheGivenClock)
{
    TTaskList tasks;
    TFxSpriteAnimTask::SetTaskList(&tasks);
    const char* script = "function Update(s) updates = (updates or 0) + 1 end";
    std::shared_ptr<TFxSprite> first = TFxSprite::Create(0, script, nullptr);
    std::shared_ptr<TFxSprite> second = TFxSprite::Create(0, script, nullptr);
    TDrawSpec spec;
    DrawSpecInit(spec, TVec2(0, 0), 1.0f, 1.0f, 0);
    // Effects have to be drawn once before they step.
    first->Draw(spec, -1);
    second->Draw(spec, -1);

    std::shared_ptr<TClock> clock = TClock::Create();
    clock->SetTime(0);
    qlCFxAnimTaskKV binding(TFxSpriteAnimTask::Current());
    binding.SetClock(std::make_shared<qlCClockKV>(clock));
    ASSERT_NE(TFxSpriteAnimTask::Current(), nullptr);
    EXPECT_EQ(TFxSpriteAnimTask::Current()->GetClock(), clock);
    EXPECT_EQ(binding.GetComponentPointer(), TFxSpriteAnimTask::Current());

    // Both effects step by the clock's time: 24 ms on it are two steps.
    TFxSpriteAnimTask::Current()->Animate(); // the first run measures from the clock's start
    // Counted after the first run, so that whatever steps it made don't enter the comparison.
    const double before = Updates(*first);
    clock->SetTime(clock->GetTime() + 24);
    TFxSpriteAnimTask::Current()->Animate();
    EXPECT_EQ(Updates(*first), before + 2);
    EXPECT_EQ(Updates(*second), Updates(*first));
    // The list is a local of this test, so the static pointer to it must be cleared before it
    // goes.
    tasks.DeleteAll();
    TFxSpriteAnimTask::SetTaskList(nullptr);
}

} // namespace
} // namespace HV50
