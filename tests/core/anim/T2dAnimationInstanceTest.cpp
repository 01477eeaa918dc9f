/*
 * Drives T2dAnimationInstance with timelines built in code and a clock that moves only when a test
 * moves it. Frame, Command and Timeline make the data, Play binds an instance to the fixture's
 * clock, and At advances the time, updates the instance and answers the frame shown. The tests
 * cover timing, holds, jumps and rewinds, then Lua key frames, which talk to the engine through
 * thisAnim and a table per instance in gAnimData. The stepped time is shared, so moving it for one
 * instance moves it for every other one on the clock.
 */
#include "core/anim/T2dAnimationInstance.h"

#include "core/anim/TKeyFramedAnimation.h"
#include "core/base/TClock.h"
#include "tests/core/ui/WindowScriptTestSupport.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <vector>

namespace HV50
{

namespace
{

// DefaultTime leaves the length to the timeline's default time, 100 ms unless a test passes
// another.
T2dKeyFrame Frame(std::int32_t frame, std::int32_t time = T2dKeyFrame::DefaultTime)
{
    return T2dKeyFrame{time, frame, T2dKeyFrame::Frame, TString(), TString()};
}

// A command takes no time of its own, so the key frame after it is reached in the same update
// unless Lua sets a delay or the command jumps elsewhere.
T2dKeyFrame Command(std::int32_t command, const char* argument, const char* name = "")
{
    return T2dKeyFrame{0, 0, command, TString(name), TString(argument)};
}

std::shared_ptr<TKeyFramedAnimation> Timeline(std::initializer_list<T2dKeyFrame> keyFrames,
                                              std::int32_t defaultTime = 100, const char* name = "main")
{
    auto timeline = std::make_shared<TKeyFramedAnimation>(TString(name), defaultTime);
    for (const T2dKeyFrame& keyFrame : keyFrames)
        timeline->GetKeyFrames().PushBack(keyFrame);
    // The duration is computed from the key frames, so this must follow the last PushBack;
    // GetProgress is capped by it.
    timeline->ComputeDuration();
    return timeline;
}

// An animation that is none of the 2D kinds.
class PlainAnimation final : public TAnimation
{
public:
    PlainAnimation() : TAnimation("plain") {}
    float GetDuration() const override { return 1.0f; }
};

// Instances on a clock started at the stepped test time, with the window script attached.
class AnimationInstanceTest : public WindowScriptTest
{
protected:
    void SetUp() override
    {
        WindowScriptTest::SetUp();
        m_clock = TClock::Create();
        // The clock starts at the current stepped time, so a test's times count from here.
        m_clock->Start();
    }
    void TearDown() override
    {
        m_clock.reset();
        WindowScriptTest::TearDown();
    }

    std::shared_ptr<T2dAnimationInstance> Play(const std::shared_ptr<TAnimation>& animation)
    {
        return T2dAnimationInstance::Create(animation, m_clock);
    }
    // Moves time on and updates; answers the texture frame shown.
    std::int32_t At(T2dAnimationInstance& instance, std::int32_t milliseconds)
    {
        // Other instances see the new time too, but they show it only after their own Update.
        s_now += milliseconds;
        instance.Update();
        return instance.GetTextureFrame();
    }

    std::shared_ptr<TClock> m_clock;
};

} // namespace

TEST_F(AnimationInstanceTest, FramesFollowTheClockAndPlayEndsAfterTheLast)
{
    const auto instance = Play(Timeline({Frame(0), Frame(1), Frame(2)}));
    // No key frame is entered until the first update, even at time zero.
    EXPECT_EQ(instance->GetTextureFrame(), -1);
    EXPECT_EQ(At(*instance, 0), 0);
    EXPECT_EQ(At(*instance, 150), 1);
    EXPECT_EQ(At(*instance, 100), 2);
    EXPECT_TRUE(instance->IsPlaying());
    // Now at 350 ms, past the 300 ms total: play stops, but the last frame and its key frame index
    // stay.
    EXPECT_EQ(At(*instance, 100), 2);
    EXPECT_FALSE(instance->IsPlaying());
    EXPECT_EQ(instance->GetKeyFrameIndex(), 2);
}

TEST_F(AnimationInstanceTest, AStallAdvancesAtMost200Milliseconds)
{
    const auto instance = Play(Timeline({Frame(0), Frame(1), Frame(2), Frame(3), Frame(4)}));
    EXPECT_EQ(At(*instance, 0), 0);
    // The 1000 ms count as 200, two key frames of 100 ms; the next stall adds 200 more and reaches
    // frame 4.
    EXPECT_EQ(At(*instance, 1000), 2);
    EXPECT_EQ(At(*instance, 1000), 4);
}

TEST_F(AnimationInstanceTest, AHoldFreezesTimeAndResumingChargesTheNextKeyFrame)
{
    const auto instance = Play(Timeline({Frame(0), Frame(1, T2dKeyFrame::Hold), Frame(2), Frame(3)}));
    EXPECT_EQ(At(*instance, 0), 0);
    EXPECT_EQ(At(*instance, 150), 1);
    EXPECT_TRUE(instance->IsPaused());
    EXPECT_EQ(At(*instance, 500), 1);
    // The hold began at 100 ms but was seen at 150, and that is where the time stays, however long
    // the pause lasts.
    EXPECT_FLOAT_EQ(instance->GetElapsedTime(), 0.15f);
    instance->SetPaused(false);
    // Resuming steps to the next key frame at once, without an Update.
    EXPECT_EQ(instance->GetTextureFrame(), 2);
    EXPECT_EQ(At(*instance, 99), 2) << "the resumed key frame keeps its 100 ms";
    EXPECT_EQ(At(*instance, 1), 3);

    // A hold as the last key frame: resuming ends play on it.
    const auto last = Play(Timeline({Frame(0), Frame(1, T2dKeyFrame::Hold)}));
    EXPECT_EQ(At(*last, 0), 0);
    EXPECT_EQ(At(*last, 100), 1);
    last->SetPaused(false);
    EXPECT_FALSE(last->IsPlaying());
    EXPECT_EQ(last->GetKeyFrameIndex(), 1);
    EXPECT_EQ(At(*last, 100), 1);
}

TEST_F(AnimationInstanceTest, AJumpBackToTheStartLoops)
{
    // The jump's argument starts with the target's index. At 200 ms the jump is reached and frame
    // 0 shows in the same update.
    const auto instance = Play(Timeline({Frame(0), Frame(1), Command(T2dKeyFrame::JumpTo, "0;start")}));
    std::vector<std::int32_t> shown;
    shown.push_back(At(*instance, 0));
    for (int step = 0; step < 5; ++step)
        shown.push_back(At(*instance, 100));
    EXPECT_EQ(shown, (std::vector<std::int32_t>{0, 1, 0, 1, 0, 1}));
    EXPECT_TRUE(instance->IsPlaying());
}

TEST_F(AnimationInstanceTest, ProgressIsThePlayedTimeCappedAtTheDuration)
{
    const auto timeline = Timeline({Frame(0, 250), Frame(1, 250)});
    const auto instance = Play(timeline);
    // No Update is called here: GetProgress reads the clock itself. The value is in seconds, not a
    // share of the duration, so 250 ms of 500 give 0.25.
    s_now += 250;
    EXPECT_FLOAT_EQ(instance->GetProgress(), 0.25f);
    s_now += 250;
    EXPECT_FLOAT_EQ(instance->GetProgress(), 0.5f);
    s_now += 1000;
    EXPECT_FLOAT_EQ(instance->GetProgress(), 0.5f);
}

TEST_F(AnimationInstanceTest, LuaKeyFramesWaitShowFramesAndSetTheDefaultTime)
{
    const auto delayed = Play(
        Timeline({Command(T2dKeyFrame::Lua, "thisAnim.delay = 300; thisAnim.textureframe = 2"), Frame(5)}));
    EXPECT_EQ(At(*delayed, 0), 2);
    // The delay is crossed in steps below 200 ms, the most one update advances: 150 + 149 = 299
    // still shows frame 2, and one more millisecond ends it.
    EXPECT_EQ(At(*delayed, 150), 2);
    EXPECT_EQ(At(*delayed, 149), 2);
    EXPECT_EQ(At(*delayed, 1), 5);

    const auto byDefault =
        Play(Timeline({Command(T2dKeyFrame::Lua, "thisAnim.delay = kTimeDefault"), Frame(5)}, 40));
    // The code names no texture frame, so 0 shows while it waits for the timeline's default of 40
    // ms.
    EXPECT_EQ(At(*byDefault, 0), 0);
    EXPECT_EQ(At(*byDefault, 39), 0);
    EXPECT_EQ(At(*byDefault, 1), 5);

    // The override is the instance's own: another instance of the timeline keeps 100 ms.
    const auto timeline = Timeline(
        {Command(T2dKeyFrame::Lua, "if not fastOne then fastOne = true; thisAnim.defaulttime = 20 end"),
         Frame(1), Frame(2)});
    const float duration = timeline->GetDuration();
    const auto fast = Play(timeline);
    const auto slow = Play(timeline);
    // The order matters: fastOne is a Lua global, so only the instance that updates first takes
    // the 20 ms.
    EXPECT_EQ(At(*fast, 0), 1);
    slow->Update();
    EXPECT_EQ(At(*fast, 20), 2);
    slow->Update();
    // Only 20 of its 100 ms have passed, while the other instance has already moved on.
    EXPECT_EQ(slow->GetTextureFrame(), 1);
    // The override must not write back into the timeline, which both instances share.
    EXPECT_FLOAT_EQ(timeline->GetDuration(), duration);
}

TEST_F(AnimationInstanceTest, LuaSeesItsOwnTableAndCurrentKeyFrameEvenWithQuotesInTheName)
{
    const auto timeline = Timeline({Frame(0),
                                    Command(T2dKeyFrame::Lua, "seen = thisAnim.current.a .. '#' .. "
                                                              "thisAnim.current.kf; thisAnim.count = "
                                                              "(thisAnim.count or 0) + 1"),
                                    Frame(1)},
                                   100, "it's\nx");
    auto first = Play(timeline);
    const auto second = Play(timeline);
    EXPECT_EQ(At(*first, 0), 0);
    EXPECT_EQ(At(*first, 100), 1);
    // The part before '#' is the timeline's name and the 1 is the index of the running key frame.
    EXPECT_EQ(Eval("seen"), "it's\nx#1");
    EXPECT_EQ(At(*second, 0), 1) << "catches up with the clock";
    // Both instances have run the counting code by now, so a shared table would hold 2.
    EXPECT_EQ(Eval("gAnimData['" + std::string(first->GetLuaKey().c_str()) + "'].count"), "1");
    EXPECT_NE(first->GetLuaKey(), second->GetLuaKey());

    // Destroying one instance removes its own table only.
    const std::string firstKey = first->GetLuaKey().c_str();
    // The keys are copied because the first instance, and its key with it, is gone before the last
    // lookups.
    const std::string secondKey = second->GetLuaKey().c_str();
    EXPECT_EQ(Eval("type(gAnimData['" + secondKey + "'])"), "table");
    first.reset();
    EXPECT_EQ(Eval("type(gAnimData['" + firstKey + "'])"), "nil");
    EXPECT_EQ(Eval("type(gAnimData['" + secondKey + "'])"), "table");
}

TEST_F(AnimationInstanceTest, LuaJumpsByNameAndAnUnknownNamePauses)
{
    const auto instance =
        Play(Timeline({Command(T2dKeyFrame::Lua, "GotoFrame('there')"), Frame(1), Frame(2), Frame(3, 100)}));
    // Name the last key frame.
    auto keyFrame = instance->GetTimeline()->GetKeyFrames().Begin();
    for (int i = 0; i < 3; ++i)
        ++keyFrame;
    // The instance plays this very timeline, so a name given after Play is still found. The jump
    // passes over frames 1 and 2 within one update.
    keyFrame->name = "there";
    EXPECT_EQ(At(*instance, 0), 3);

    const auto lost = Play(Timeline({Command(T2dKeyFrame::Lua, "GotoFrame('nowhere')"), Frame(1)}));
    // With no target there is nothing to enter: no frame was shown before, so both the frame and
    // the index stay at -1.
    EXPECT_EQ(At(*lost, 0), -1);
    EXPECT_TRUE(lost->IsPaused());
    EXPECT_EQ(lost->GetKeyFrameIndex(), -1);
}

// The animation reads what key-frame code leaves in thisAnim at once, so the code runs to its end:
// a wait in it, however reached, fails the key frame with a script error naming the line, and the
// script's coroutine keeps its own wait, as it does when the code fails otherwise.
TEST_F(AnimationInstanceTest, LuaKeyFramesThatWaitFailAndLeaveTheScriptsWaitAlone)
{
    // This loop keeps the script's coroutine waiting for messages and records each name it
    // receives, which later shows whether that wait survived.
    Start("received = {} while true do local m = WaitForMessage() if m then received[#received + 1] = m.name end end");
    const struct
    {
        const char* code;
        const char* error;
    } cases[] = {
        {"HandleGetMessage()", ":1: HandleGetMessage: this code cannot wait"},
        {"Pause(100)", ":1: HandleGetMessage: this code cannot wait"},
        {"WaitForCloseMessage('dialog')", ":1: HandleGetMessage: this code cannot wait"},
        {"coroutine.wrap(function() Pause(100) end)()", ":1: HandleGetMessage: this code cannot wait"},
        {"error('plain failure')", ":1: plain failure"},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.code);
        // From the second round on, this also proves that the preceding failure left the script
        // waiting.
        ASSERT_TRUE(m_script->IsSuspended());
        ClearLog();
        const auto instance =
            Play(Timeline({Command(T2dKeyFrame::Lua, (std::string(test.code) + " after = true").c_str()), Frame(5)}));
        // A failed key frame takes no time, so frame 5 shows in the same update.
        EXPECT_EQ(At(*instance, 0), 5);
        // The appended assignment never ran, so the code stopped at the failing call instead of
        // carrying on after it.
        EXPECT_EQ(Peek("after"), "nil");
        EXPECT_TRUE(Logged(std::string("Lua error: [string \"") + test.code)) << LogText();
        EXPECT_TRUE(Logged(test.error)) << LogText();
        Send(TMessage::kGeneric, test.code);
        EXPECT_EQ(Peek("received[#received]"), test.code) << "the message reaches the script's own wait";
    }
}

TEST_F(AnimationInstanceTest, WithoutATimelineFrameZeroShowsAndPlayPauses)
{
    // An animation of another kind and a timeline without key frames take the same fallback.
    for (const std::shared_ptr<TAnimation>& animation :
         {std::shared_ptr<TAnimation>(std::make_shared<PlainAnimation>()),
          std::shared_ptr<TAnimation>(Timeline({}))})
    {
        const auto instance = Play(animation);
        EXPECT_EQ(At(*instance, 0), 0);
        EXPECT_TRUE(instance->IsPaused());
    }
}

TEST_F(AnimationInstanceTest, AnInstanceWithoutLuaRunsNoneWhenDestroyed)
{
    // The __newindex handler fires when a new key is stored in the empty table, so a table made
    // for this instance would set touched.
    ASSERT_TRUE(Run("gAnimData = setmetatable({}, { __newindex = function(t, k, v) touched = true; "
                    "rawset(t, k, v) end })"));
    auto instance = Play(Timeline({Frame(0), Frame(1)}));
    At(*instance, 150);
    instance.reset();
    EXPECT_EQ(Eval("touched"), "nil");
}

// The engine's reads and writes of gAnimData, its entries and thisAnim happen outside any script
// call: metatables a script gives these tables never run there, and the key frames play on.
TEST_F(AnimationInstanceTest, KeyFrameBookkeepingRunsNoScriptMetamethods)
{
    // Each trap both counts and raises an error, so an access is noticed even if the engine
    // swallows the error.
    ASSERT_TRUE(
        Run("trapped = 0\n"
            "function Trap() return setmetatable({}, {__index = function() trapped = trapped + 1; "
            "error('trap') end, __newindex = function() trapped = trapped + 1; error('trap') end}) end"));
    struct TCase
    {
        const char* setUp;
        const char* keyFrameCode;
        std::int32_t firstFrame;
    };
    for (const TCase& trap : {
             // The instance's table is stored into and read from a trapped gAnimData.
             TCase{"gAnimData = Trap()", "thisAnim.delay = 300; thisAnim.textureframe = 2", 2},
             // The key frame leaves a trapped table as thisAnim: all its fields count as absent.
             TCase{"", "thisAnim.delay = 300; thisAnim = Trap()", 5},
         })
    {
        SCOPED_TRACE(trap.keyFrameCode);
        ASSERT_TRUE(Run(trap.setUp));
        auto instance = Play(Timeline({Command(T2dKeyFrame::Lua, trap.keyFrameCode), Frame(5)}));
        const std::string key = instance->GetLuaKey().c_str();
        // In the first case the delay holds frame 2. In the second it was set on the table that
        // thisAnim no longer names, so it is lost and frame 5 follows at once.
        EXPECT_EQ(At(*instance, 0), trap.firstFrame);
        // Two steps make up the 300 ms, since a single one would be cut to 200.
        At(*instance, 150);
        EXPECT_EQ(At(*instance, 150), 5);
        // rawget keeps the test's own lookup from springing the trap.
        EXPECT_EQ(Eval("type(rawget(gAnimData, '" + key + "'))"), "table");
        instance.reset();
        EXPECT_EQ(Eval("type(rawget(gAnimData, '" + key + "'))"), "nil") << "removed when destroyed";
        EXPECT_EQ(Eval("trapped"), "0");
    }
}

TEST_F(AnimationInstanceTest, ZeroTimeCyclesReturnPauseAndLogOnce)
{
    const auto instance = Play(Timeline({Frame(0), Command(T2dKeyFrame::JumpTo, "1;self", "self")}));
    ClearLog();
    EXPECT_EQ(At(*instance, 0), 0);
    // The jump at index 1 targets itself and takes no time, so following it would never end. The
    // instance gives up, keeps frame 0 and pauses.
    EXPECT_EQ(At(*instance, 100), 0);
    EXPECT_TRUE(instance->IsPaused());
    EXPECT_TRUE(Logged("without taking time"));
    ClearLog();
    instance->SetPaused(false);
    // Resuming runs into the same cycle again, this time without a message.
    At(*instance, 100);
    EXPECT_FALSE(Logged("without taking time")) << "logged once per instance";
}

TEST_F(AnimationInstanceTest, ZeroTimeFramesAdvanceAndARewindEntersKeyFrameZero)
{
    // The default time is 0 as well, so the last key frame has no length either.
    const auto instance = Play(Timeline({Frame(0, 0), Frame(1, 0), Frame(2)}, 0));
    EXPECT_EQ(At(*instance, 0), 0);
    // A key frame of no length still shows until time moves, and a step of 1 ms passes just one of
    // them.
    EXPECT_EQ(At(*instance, 1), 1);
    EXPECT_EQ(At(*instance, 1), 2);
    ClearLog();
    // A rewind to exactly zero is supported and stays silent; the 0.5 below lands on key frame 0
    // as well, but logs that the offset was dropped.
    instance->SetTime(0.0f);
    EXPECT_EQ(At(*instance, 0), 0);
    EXPECT_FALSE(Logged("arbitrary time offsets"));
    instance->SetTime(0.5f);
    EXPECT_TRUE(
        Logged("Halvern doesn't support arbitrary time offsets within a keyframed animation; rewinding."));
    EXPECT_EQ(At(*instance, 0), 0);
}

} // namespace HV50
