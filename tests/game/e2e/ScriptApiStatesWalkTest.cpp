// The walk over every function of a script state (ScriptApiWalk) in the states the game makes
// beside the menu's: a running level's, an open dialog's and an effect's, the last from inside
// the effect's own Update. None of the calls may crash the game, hang it or leave it holding
// memory.
#include "core/base/ScriptMemoryAccount.h"
#include "core/ui/TScript.h"
#include "game/app/TFxSprite.h"
#include "game/app/TMainMenu.h"
#include "game/framework/qlISprite.h"
#include "platform/TPlatform.h"
#include "tests/game/e2e/GameRun.h"
#include "tests/game/e2e/LevelScenario.h"
#include "tests/game/e2e/ScriptApiWalk.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <lua.hpp>
#include <memory>
#include <string>

namespace HV50
{
namespace
{

class ScriptApiStatesWalk : public ScriptWalkTest
{
};

// Opens a state with `open`, walks the window script there and ends the game: every listed call
// is made, the game ends by itself and the account comes back to where it stood.
void WalkTheStateOpenedBy(const std::function<bool(GameRun::Scenario&)>& open)
{
    GameRun game;
    WalkCount count;
    std::size_t before = 0;
    std::size_t after = 0;
    const int code = game.Run(
        [&](GameRun::Scenario& run)
        {
            if (!open(run))
                return;
            run.Do([&] { before = ScriptMemoryAccount::Used(); });
            if (!WalkTheWindowScript(run, count))
                return;
            run.Do(
                [&]
                {
                    WindowScriptKilobytes();
                    after = ScriptMemoryAccount::Used();
                    TPlatform::Exit(0);
                });
        },
        1000000);
    EXPECT_EQ(code, 0) << game.Log().substr(0, 20000);
    ::testing::Test::RecordProperty("calls", count.calls);
    EXPECT_GT(count.calls, 5000);
    EXPECT_GE(count.made, count.calls);
    EXPECT_LT(after, before + kWalkAccountSlack);
}

// The level binds functions of its own beside the menu's.
TEST_F(ScriptApiStatesWalk, EveryFunctionOfALevelsStateTakesHostileArgumentsAndTheGameRunsOn)
{
    WalkTheStateOpenedBy([](GameRun::Scenario& run) { return OpenLevel(run, "scripts/levels/harbour.lua"); });
}

TEST_F(ScriptApiStatesWalk, EveryFunctionOfADialogsStateTakesHostileArgumentsAndTheGameRunsOn)
{
    WalkTheStateOpenedBy(
        [](GameRun::Scenario& run)
        {
            if (!run.WaitUntil([] { return GameRun::TopModalName() == "mainmenu"; }, 120, "the main menu"))
                return false;
            run.Do([] { GameRun::ClickOn("options"); });
            return run.WaitUntil([] { return FindOnTop("sfxlevelslider") != nullptr; }, 60, "the options");
        });
}

// The effect walks its own state, a few calls each Update. A call the limits stop ends the
// effect by design: a new one, on the menu's sprite as the first, takes the walk on from there.
TEST_F(ScriptApiStatesWalk, EveryFunctionOfAnEffectsStateTakesHostileArgumentsFromItsUpdate)
{
    constexpr char kEffect[] = "fx/apiwalk.lua";
    GameRun game;
    game.Replace(kEffect, std::string(kScriptApiWalker) + "\nfunction Update(seconds) FuzzSteps(3) end\n");
    std::shared_ptr<TSprite> menu;
    std::shared_ptr<TFxSprite> effect;
    int effects = 0;
    int calls = 0;
    int made = 0;
    std::size_t before = 0;
    std::size_t after = 0;
    const auto stateOf = [](TFxSprite& sprite) { return sprite.GetParticleSystem().GetScript()->GetState(); };
    // Once the effect has ended, the next takes the walk on after the last call it made.
    const auto slice = [&]
    {
        if (effect)
        {
            // A stopped call counted itself before it was made: the next effect goes on after it.
            made = std::max(made, GlobalIntOf(stateOf(*effect), "gFuzzNext") - 1);
            if (!effect->GetParticleSystem().IsDone())
                return made;
            menu->RemoveChild(effect);
        }
        // The clock stands still while the effect sets its walk up, which takes a while in a
        // slow build: only the walk's calls are watched.
        WatchCalls(false);
        effect = TFxSprite::Create(0, kEffect, nullptr);
        WatchCalls(true);
        menu->AddChild(effect, false);
        ++effects;
        lua_State* state = stateOf(*effect);
        calls = std::max(calls, GlobalIntOf(state, "gFuzzCalls"));
        lua_pushinteger(state, made + 1);
        lua_setglobal(state, "gFuzzNext");
        return made;
    };
    const int code = game.Run(
        [&](GameRun::Scenario& run)
        {
            if (!run.WaitUntil([] { return GameRun::TopModalName() == "mainmenu"; }, 120, "the main menu"))
                return;
            run.Do(
                [&]
                {
                    auto* window = dynamic_cast<TMainMenu*>(FindInGame("menu"));
                    ASSERT_NE(window, nullptr);
                    menu = window->GetMenuSprite()->GetEngineSprite();
                    before = ScriptMemoryAccount::Used();
                    slice();
                });
            if (!menu || calls == 0)
            {
                run.Do([] { TPlatform::Exit(1); });
                return;
            }
            if (!WalkFrameByFrame(run, calls, slice))
                return;
            run.Do(
                [&]
                {
                    WatchCalls(false);
                    menu->RemoveChild(effect);
                    effect.reset();
                });
            // A frame first, so that the collection does not meet a frame's time a stopped call used.
            run.Wait(1);
            run.Do(
                [&]
                {
                    WindowScriptKilobytes();
                    after = ScriptMemoryAccount::Used();
                    TPlatform::Exit(0);
                });
        },
        1000000);
    EXPECT_EQ(code, 0) << game.Log().substr(0, 20000);
    EXPECT_GT(calls, 2000);
    EXPECT_GE(made, calls);
    EXPECT_LT(after, before + kWalkAccountSlack);
    RecordProperty("calls", calls);
    RecordProperty("effects", effects);
}

} // namespace
} // namespace HV50
