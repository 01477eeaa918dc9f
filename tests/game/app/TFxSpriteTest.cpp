/*
 * Runs effect sprites against an injected clock and a task list owned by the fixture. Loading a
 * script puts its sprite into one shared animation task, and drawing the sprite makes it eligible
 * for updates and passes its position to the emitter. A run of the task turns the elapsed time
 * into script steps; a finished sprite is detached on a later run, and the task ends when a run
 * from the list finds its set empty. Tests therefore draw first, then move the clock, then run the
 * task.
 */
#include "game/app/TFxSprite.h"

#include "core/base/Settings.h"
#include "core/base/TClock.h"
#include "core/particles/ParticleRandom.h"
#include "core/ui/TScript.h"
#include "core/ui/TTaskList.h"
#include "game/app/TFxSpriteAnimTask.h"
#include "tests/core/ui/ScriptTestSupport.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <lua.hpp>

namespace HV50
{
namespace
{

// A global, because the clock takes a plain function pointer that cannot carry a fixture. SetUp
// resets it for each test.
std::int32_t g_now = 1000;
std::int32_t FakeNow()
{
    return g_now;
}

// Effect sprites over a temporary asset folder, an injected clock and a task list of the test's.
class TFxSpriteTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        g_now = 1000;
        // The old source is kept so that TearDown can put it back for other tests in the same
        // program.
        m_previousSource = TClock::SetTimeSource(&FakeNow);
        // New tasks go into this list, so a test decides when they run.
        TFxSpriteAnimTask::SetTaskList(&m_tasks);
        // A fixed seed makes the particles the same on each run.
        ParticleRandom().Seed(1);
        // Small scripts with one effect each: counter counts its steps in a global, once finishes
        // at its first step, spawner uses a flag to make just one child, and broken has a syntax
        // error so that loading it fails.
        Assets({{"fx/counter.lua", "function Update(s) updates = (updates or 0) + 1 end"},
                {"fx/once.lua", "function Update(s) Done() end"},
                {"fx/spawner.lua", "function Update(s) if not spawned then spawned = true; "
                                   "CreateFx({x = 5, y = 7, layer = 2, spec = 'counter.lua'}) end end"},
                {"fx/sparks.lua", "SetNumParticles(8); pPosition:Init(dLocus + Vec2(1, 0)); pUp:Init(dUp)"},
                {"fx/broken.lua", "function Update("}});
    }
    void TearDown() override
    {
        // The tasks go first, while the list and the fake clock are still in place. The list is
        // then unhooked, since it dies with the fixture.
        m_tasks.DeleteAll();
        TFxSpriteAnimTask::SetTaskList(nullptr);
        TClock::SetTimeSource(m_previousSource);
        ScriptTest::TearDown();
    }

    static double Global(TFxSprite& sprite, const char* name)
    {
        lua_State* state = sprite.GetParticleSystem().GetScript()->GetState();
        // An unset global reads as 0, so a script that was never updated reports 0 updates.
        lua_getglobal(state, name);
        const double value = lua_tonumber(state, -1);
        lua_pop(state, 1);
        return value;
    }
    static void DrawOnce(TSprite& sprite)
    {
        TDrawSpec spec;
        DrawSpecInit(spec, TVec2(0, 0), 1.0f, 1.0f, 0);
        sprite.Draw(spec, -1);
    }
    // Runs the task once, the given milliseconds after its previous run.
    static void Tick(std::int32_t ms)
    {
        g_now += ms;
        // A failed assert leaves only this helper, but it also keeps the next line from using a
        // null task.
        ASSERT_NE(TFxSpriteAnimTask::Current(), nullptr);
        TFxSpriteAnimTask::Current()->Animate();
    }

    TTaskList m_tasks;
    TClock::TTimeSource m_previousSource = nullptr;
};

TEST_F(TFxSpriteTest, SpecFolderIsTheSpecUpToItsFirstSlash)
{
    // Only the first slash counts: folder/sub/name.lua gives folder, not folder/sub. A spec
    // without a slash is returned whole.
    const std::pair<const char*, const char*> cases[] = {
        {"", ""}, {"fire", "fire"}, {"fx/counter.lua", "fx"}, {"folder/sub/name.lua", "folder"}};
    for (const auto& [spec, folder] : cases)
        EXPECT_STREQ(TFxSprite::Create(0, spec, nullptr)->GetSpecFolder().c_str(), folder) << spec;
}

TEST_F(TFxSpriteTest, EmptySpecsAndFailedLoadsStayOutOfTheTask)
{
    std::shared_ptr<TFxSprite> empty = TFxSprite::Create(0, "", nullptr);
    EXPECT_EQ(TFxSpriteAnimTask::Current(), nullptr);
    std::shared_ptr<TFxSprite> missing = TFxSprite::Create(0, "fx/missing.lua", nullptr);
    EXPECT_TRUE(missing->GetScriptName().IsEmpty());
    EXPECT_EQ(TFxSpriteAnimTask::Current(), nullptr);
    std::shared_ptr<TFxSprite> counter = TFxSprite::Create(0, "fx/counter.lua", nullptr);
    ASSERT_NE(TFxSpriteAnimTask::Current(), nullptr);
    // A failed reload of a working sprite changes nothing: it keeps its old script and its single
    // place in the set.
    EXPECT_FALSE(counter->Load(TFxSpriteAnimTask::Current(), "fx/broken.lua", false));
    EXPECT_EQ(TFxSpriteAnimTask::Current()->GetCount(), 1u);
    EXPECT_STREQ(counter->GetScriptName().c_str(), "fx/counter.lua");
}

TEST_F(TFxSpriteTest, TicksStepInTwelveMillisecondsAtMostFourTimes)
{
    std::shared_ptr<TFxSprite> drawn = TFxSprite::Create(0, "fx/counter.lua", nullptr);
    std::shared_ptr<TFxSprite> hidden = TFxSprite::Create(0, "fx/counter.lua", nullptr);
    DrawOnce(*drawn);
    EXPECT_TRUE(drawn->IsActive());
    // 100 ms hold eight steps of 12, but one run stops after four.
    Tick(100);
    EXPECT_EQ(Global(*drawn, "updates"), 4);
    // Less than one step. The time left from the last run is not carried over either: 4 and 11 ms
    // together would have made a step.
    Tick(11);
    EXPECT_EQ(Global(*drawn, "updates"), 4);
    // 25 ms make two steps. Had the 11 ms been kept, 36 ms would make three and the count would be
    // 7.
    Tick(25);
    EXPECT_EQ(Global(*drawn, "updates"), 6);
    // Never drawn: never updated, though in the set.
    EXPECT_EQ(Global(*hidden, "updates"), 0);
    EXPECT_EQ(TFxSpriteAnimTask::Current()->GetCount(), 2u);
}

TEST_F(TFxSpriteTest, DoneDetachesAndTheLastEffectEndsTheTask)
{
    std::shared_ptr<TSprite> parent = TSprite::Create(0, nullptr);
    std::shared_ptr<TFxSprite> once = TFxSprite::Create(0, "fx/once.lua", nullptr);
    parent->AddChild(once, false);
    // Drawing the parent draws its child too, which is what lets the effect be updated.
    DrawOnce(*parent);
    // 15 ms is the wait between two runs of the task and is long enough for one 12 ms step.
    g_now += 15;
    m_tasks.Run(0); // the script calls Done
    EXPECT_TRUE(once->GetParticleSystem().IsDone());
    // Still attached: finishing only marks the particle system, and the next run takes the sprite
    // out of its parent.
    EXPECT_EQ(once->GetParent(), parent.get());
    g_now += 15;
    m_tasks.Run(0); // finished: detached, and the task ends with its set empty
    EXPECT_EQ(once->GetParent(), nullptr);
    EXPECT_TRUE(parent->GetChildren().empty());
    EXPECT_EQ(TFxSpriteAnimTask::Current(), nullptr);

    // The next load makes a new task that runs 15 ms later.
    std::shared_ptr<TFxSprite> counter = TFxSprite::Create(0, "fx/counter.lua", nullptr);
    ASSERT_NE(TFxSpriteAnimTask::Current(), nullptr);
    DrawOnce(*counter);
    // One millisecond early, so the list must not run the new task yet.
    g_now += 14;
    m_tasks.Run(0);
    EXPECT_EQ(Global(*counter, "updates"), 0);
    g_now += 1;
    m_tasks.Run(0);
    EXPECT_EQ(Global(*counter, "updates"), 1);
}

TEST_F(TFxSpriteTest, GoneSpritesLeaveTheSet)
{
    std::shared_ptr<TFxSprite> counter = TFxSprite::Create(0, "fx/counter.lua", nullptr);
    // The task does not keep its sprites alive: this drops the last owner, and the next run clears
    // the entry.
    counter.reset();
    Tick(12);
    // Tick calls Animate without going through the list, so the task is still there to be asked
    // for its count.
    EXPECT_EQ(TFxSpriteAnimTask::Current()->GetCount(), 0u);
}

TEST_F(TFxSpriteTest, CreateFxPlacesAChildBelowTheSpecFolder)
{
    std::shared_ptr<TFxSprite> spawner = TFxSprite::Create(0, "fx/spawner.lua", nullptr);
    DrawOnce(*spawner);
    // One step, in which the script asks for its child.
    Tick(12);
    ASSERT_EQ(spawner->GetChildren().size(), 1u);
    // The cast is unchecked; the assert on the next line confirms the type before anything else
    // relies on it.
    auto child = std::static_pointer_cast<TFxSprite>(spawner->GetChildren()[0]);
    ASSERT_TRUE(child->IsKindOf(TFxSprite::ClassId()));
    // The script named just counter.lua; the folder fx comes from the parent's own spec.
    EXPECT_STREQ(child->GetScriptName().c_str(), "fx/counter.lua");
    EXPECT_EQ(child->GetLayer(), 2);
    // The third row of the transform holds the position, x first and then y.
    EXPECT_EQ(child->GetSpec().transform.m[2][0], 5);
    EXPECT_EQ(child->GetSpec().transform.m[2][1], 7);
    EXPECT_EQ(TFxSpriteAnimTask::Current()->GetCount(), 2u);
}

TEST_F(TFxSpriteTest, SharedStatesBindTheCallingSpriteAndForgetGoneOnes)
{
    // Must be set before the sprites are made, since it decides that they share one Lua state, as
    // the check below confirms.
    SetSetting("lpsonescript", "1");
    std::shared_ptr<TFxSprite> first = TFxSprite::Create(0, "fx/spawner.lua", nullptr);
    std::shared_ptr<TFxSprite> second = TFxSprite::Create(0, "fx/counter.lua", nullptr);
    TScript* script = first->GetParticleSystem().GetScript();
    ASSERT_EQ(script, second->GetParticleSystem().GetScript());
    // The last-created sprite is gone; "gParent" still names it until another call binds.
    second.reset();
    // Run from outside an update, so nothing binds a living sprite first. CreateFx logs the
    // problem and makes nothing, but the script itself still succeeds.
    EXPECT_TRUE(script->DoLuaString("CreateFx({spec = 'counter.lua'})"));
    EXPECT_TRUE(first->GetChildren().empty());
    EXPECT_TRUE(Logged("CreateFx: the effect sprite that runs this script is gone"));
    // An update of the first sprite binds it again: its script's CreateFx places its child.
    DrawOnce(*first);
    Tick(12);
    // Both scripts define a function called Update, yet the first sprite still runs its own: only
    // the spawner's version makes a child.
    EXPECT_EQ(first->GetChildren().size(), 1u);
    SetSetting("lpsonescript", "0");
}

TEST_F(TFxSpriteTest, EmitterParametersFollowTheDrawnPosition)
{
    std::shared_ptr<TFxSprite> sparks = TFxSprite::Create(0, "fx/sparks.lua", nullptr);
    // The values before any drawing: a preset position, and an up direction of -1 because y grows
    // downwards.
    EXPECT_EQ(sparks->GetLocus().GetValue().x, 400);
    EXPECT_EQ(sparks->GetUp().GetValue().y, -1);
    sparks->GetSpec().transform.m[2][0] = 30;
    sparks->GetSpec().transform.m[2][1] = 40;
    // Changing the transform alone does not move the emitter; the draw carries the position over.
    DrawOnce(*sparks);
    EXPECT_EQ(sparks->GetLocus().GetValue().x, 30);
    EXPECT_EQ(sparks->GetLocus().GetValue().y, 40);
    sparks->GetParticleSystem().CreateParticles(1);
    const TParticleCollection& particles = sparks->GetParticleSystem().GetCollection();
    ASSERT_EQ(particles.GetCount(), 1);
    // The record holds the properties in the order the script initialises them: two floats of
    // position, then two of up. The script adds 1 to x, so 30 becomes 31.
    const float* record = particles.Record(particles.FirstLive());
    EXPECT_EQ(record[0], 31);
    EXPECT_EQ(record[1], 40);
    EXPECT_EQ(record[2], 0);
    EXPECT_EQ(record[3], -1);
}

TEST_F(TFxSpriteTest, TheDemoSparksRiseFallAndEnd)
{
    std::ifstream source(HV50_DEMO_FOLDER "/fx/sparks.lua", std::ios::binary);
    ASSERT_TRUE(source.good());
    // Puts the demo's script in place of the fixture's small one of the same name.
    Assets({{"fx/sparks.lua", std::string(std::istreambuf_iterator<char>(source), {})}});
    std::shared_ptr<TSprite> screen = TSprite::Create(0, nullptr);
    std::shared_ptr<TFxSprite> sparks = TFxSprite::Create(0, "fx/sparks.lua", nullptr);
    sparks->GetSpec().transform.m[2][0] = 200;
    sparks->GetSpec().transform.m[2][1] = 300;
    screen->AddChild(sparks, false);
    // Stays valid after the sprite is detached, because the test still holds a pointer to it.
    const TParticleCollection& particles = sparks->GetParticleSystem().GetCollection();
    int most = 0;
    // Starts at the emitter's own y. Smaller values are higher on the screen, so the loop keeps
    // the minimum.
    float highest = 300;
    // Ends when the sprite is detached; 200 runs of 48 ms, or 9.6 seconds, are the limit if it
    // never is.
    for (int tick = 0; tick < 200 && sparks->GetParent() != nullptr; ++tick)
    {
        DrawOnce(*screen);
        // 48 ms are exactly four steps of 12, the most one run performs, so no time is lost.
        Tick(48);
        most = std::max(most, particles.GetCount());
        for (std::int32_t p = particles.FirstLive(); p != TParticleCollection::kNone;
             p = particles.NextLive(p))
            highest = std::min(highest, particles.Record(p)[1]);
    }
    EXPECT_GT(most, 60); // about 90 live at 60 a second for 1.5 s each
    EXPECT_LT(most, 120);
    EXPECT_LT(highest, 280);                 // they rose above the emitter
    EXPECT_EQ(sparks->GetParent(), nullptr); // finished and detached
    EXPECT_TRUE(sparks->GetParticleSystem().IsDone());
    EXPECT_EQ(particles.GetCount(), 0);
}

} // namespace
} // namespace HV50
