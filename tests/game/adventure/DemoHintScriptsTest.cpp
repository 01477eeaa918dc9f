/*
 * Runs the demo's real Lua files, read from the demo folder, against the engine's windows and
 * particle effects without a display. One fixture feeds the hint and key card scripts to the
 * window system and presses their buttons; the other plays the hint effects on a clock that the
 * test moves by hand. The effect tests share that clock value and a task list, both of which are
 * installed globally in SetUp and taken out again in TearDown.
 */
#include "core/base/TClock.h"
#include "core/particles/ParticleRandom.h"
#include "core/render/TDrawSpec.h"
#include "core/ui/TButton.h"
#include "core/ui/TTaskList.h"
#include "core/ui/TText.h"
#include "game/adventure/qlCKeyObject.h"
#include "game/app/TFxSprite.h"
#include "game/app/TFxSpriteAnimTask.h"
#include "tests/game/adventure/FakePickableObjectOwner.h"
#include "tests/game/adventure/HintsTestSupport.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>

namespace HV50
{
namespace
{

// Reads a demo file byte for byte. A file that can't be opened fails the expectation with its
// name, but the function still returns an empty string and the test runs on.
std::string DemoFile(const char* name)
{
    std::ifstream source(std::string(HV50_DEMO_FOLDER "/") + name, std::ios::binary);
    EXPECT_TRUE(source.good()) << name;
    return std::string(std::istreambuf_iterator<char>(source), {});
}

// The demo's own hint and card scripts in the headless window system.
class DemoHintScriptsTest : public HintsFixture
{
protected:
    void SetUp() override
    {
        HintsFixture::SetUp();
        Assets({{"scripts/hints.lua", DemoFile("scripts/hints.lua")},
                {"scripts/keyitem.lua", DemoFile("scripts/keyitem.lua")}});
    }
};

TEST_F(DemoHintScriptsTest, TheLampAsksForAHintAndStaysDarkUntilTheRechargeIsDone)
{
    OpenHints();
    auto* lamp = FindWindow<TButton>("hintButton");
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(lamp->GetWidth(), 96);
    EXPECT_FALSE(ButtonEnabled());
    EXPECT_TRUE(FrameAt(100001));
    auto* probe = new MessageProbe();
    probe->SetName("probe");
    // The probe is made the top modal before the press, and it keeps the names of the messages it
    // receives.
    m_windows->PushModal(probe);
    // The button's command runs in the game's waiting main loop.
    Start("while true do WaitForMessage() end");
    lamp->DoPress();
    EXPECT_EQ(probe->names, std::vector<std::string>{"ShowHint"});
    // The lamp's centre, where the tutorial pulses and the bonus trail ends.
    EXPECT_EQ(lamp->GetRect().left + 48, 948);
    // 48 is half the lamp's width of 96, so these two values place its left edge at 900 and its
    // top at 664.
    EXPECT_EQ(lamp->GetRect().top + 48, 712);
}

TEST_F(DemoHintScriptsTest, TheKeyCardIsTheModalKeyitemsAndCloses)
{
    Start("while true do WaitForMessage() end");
    SetStrings({{"brass_key", "A brass key."}});
    FakePickableObjectOwner owner;
    owner.pictureName = "find/hall/hall.psd";
    // The card's text is looked up under the last part of the name: act2-key-brass_key leads to
    // the string brass_key.
    qlCKeyObject key("act2-key-brass_key", &owner, 0);
    key.ShowKeyItemDialog();
    ASSERT_EQ(m_windows->GetTopModal()->GetName(), "keyitems");
    auto* text = FindKitWindow<TText>(*m_windows->GetTopModal(), "description");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetText(), "A brass key.");
    auto* close = FindKitWindow<TButton>(*m_windows->GetTopModal(), "close");
    ASSERT_NE(close, nullptr);
    close->DoPress();
    // Closing may take some frames. The limit of five steps makes a card that stays open fail the
    // check below instead of hanging the test.
    for (int i = 0; i < 5 && m_windows->GetTopModal() != m_root; ++i)
        Step(20);
    EXPECT_EQ(m_windows->GetTopModal(), m_root);
}

// FakeNow takes no arguments, so its time has to live outside the fixture; SetUp puts it back to
// 1000 for each test.
std::int32_t g_now = 1000;
std::int32_t FakeNow()
{
    return g_now;
}

// The demo's hint effects, run on a clock of the test's.
class DemoHintEffectsTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        g_now = 1000;
        m_previousSource = TClock::SetTimeSource(&FakeNow);
        TFxSpriteAnimTask::SetTaskList(&m_tasks);
        // A fixed seed makes the particle counts repeatable from run to run.
        ParticleRandom().Seed(1);
        Assets({{"fx/hints/hint.lua", DemoFile("fx/hints/hint.lua")},
                {"fx/hints/bonusHinttrail.lua", DemoFile("fx/hints/bonusHinttrail.lua")},
                {"fx/hints/recharge.lua", DemoFile("fx/hints/recharge.lua")}});
    }
    void TearDown() override
    {
        // The tasks are deleted while their list is still the registered one. The list is then
        // unregistered because it is a member and goes away with the fixture.
        m_tasks.DeleteAll();
        TFxSpriteAnimTask::SetTaskList(nullptr);
        TClock::SetTimeSource(m_previousSource);
        ScriptTest::TearDown();
    }
    // Draws and runs the effect in 50 ms steps for up to the time; the time it ended at (0 when it
    // did not) and the most particles it had.
    std::pair<int, int> Run(const char* spec, int milliseconds)
    {
        std::shared_ptr<TSprite> screen = TSprite::Create(0, nullptr);
        std::shared_ptr<TFxSprite> effect = TFxSprite::Create(0, spec, nullptr);
        screen->AddChild(effect, false);
        int most = 0;
        // Each step draws at the current time, moves the clock by 50 and then animates, so an
        // effect that is done after the first pass is reported as ending at 50, not 0. That leaves
        // 0 free to mean that it did not end.
        for (int t = 0; t < milliseconds; t += 50)
        {
            TDrawSpec draw;
            DrawSpecInit(draw, TVec2(0, 0), 1.0f, 1.0f, 0);
            screen->Draw(draw, -1);
            g_now += 50;
            TFxSpriteAnimTask::Current()->Animate();
            // Counted before the check for the end, so the last step is included too.
            most = std::max(most, effect->GetParticleSystem().GetCollection().GetCount());
            if (effect->GetParticleSystem().IsDone())
                return {t + 50, most};
        }
        return {0, most};
    }

    TTaskList m_tasks;
    TClock::TTimeSource m_previousSource = nullptr;
};

TEST_F(DemoHintEffectsTest, TheSparkleAndTheTrailEndWithinTheirLifetimesAndTheBonusGlimmerGoesOn)
{
    const auto [sparkleEnd, sparkles] = Run("fx/hints/hint.lua", 8000);
    EXPECT_GT(sparkles, 10);
    // Run reports whole steps of 50, so the sparkle must end somewhere from 4050 to 5000.
    EXPECT_GT(sparkleEnd, 4000);
    EXPECT_LE(sparkleEnd, 5000) << "gone before the hint takes it away";
    const auto [trailEnd, trail] = Run("fx/hints/bonusHinttrail.lua", 4000);
    EXPECT_GT(trail, 10);
    EXPECT_GT(trailEnd, 1000);
    EXPECT_LE(trailEnd, 1500) << "gone about when it reaches the lamp";
    const auto [glimmerEnd, glimmer] = Run("fx/hints/recharge.lua", 6000);
    EXPECT_GT(glimmer, 3);
    // Still running after all 6000 ms, which is 120 steps.
    EXPECT_EQ(glimmerEnd, 0);
}

} // namespace
} // namespace HV50
