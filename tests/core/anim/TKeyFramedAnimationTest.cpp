/*
 * Checks how a timeline adds up its time and finds its jump targets, without any texture or
 * drawing. Key frames are built by hand with Key and appended to a timeline; ResolveJumpTargets
 * then rewrites the jump arguments in place, and Frames copies the key frames out for inspection.
 * Times go in as milliseconds, while GetDuration answers in seconds.
 */
#include "core/anim/TKeyFramedAnimation.h"

#include "tests/core/render/LogCapture.h"

#include <gtest/gtest.h>
#include <vector>

namespace HV50
{
namespace
{

T2dKeyFrame Key(std::int32_t command, std::int32_t time, const char* name = "", const char* argument = "")
{
    T2dKeyFrame keyFrame;
    keyFrame.command = command;
    keyFrame.time = time;
    keyFrame.name = name;
    keyFrame.argument = argument;
    return keyFrame;
}

std::vector<T2dKeyFrame> Frames(TKeyFramedAnimation& timeline)
{
    std::vector<T2dKeyFrame> frames;
    for (auto it = timeline.GetKeyFrames().Begin(); it != timeline.GetKeyFrames().End(); ++it)
        frames.push_back(*it);
    return frames;
}

TEST(KeyFramedAnimation, DurationSumsFrameAndNoneTimes)
{
    TKeyFramedAnimation timeline("walk", 100);
    // Three frames at the default 100 ms and the 25 ms of the key without a command make 325 ms.
    // The held frame, the 500 on the Lua key and the comment add nothing. With a default of 50 the
    // sum is 3 * 50 + 25 = 175 ms, and it follows the new default without resolving again.
    for (int i = 0; i < 3; ++i)
        timeline.GetKeyFrames().PushBack(Key(T2dKeyFrame::Frame, T2dKeyFrame::DefaultTime));
    timeline.GetKeyFrames().PushBack(Key(T2dKeyFrame::Frame, T2dKeyFrame::Hold));
    timeline.GetKeyFrames().PushBack(Key(T2dKeyFrame::Lua, 500, "", "x = 1"));
    timeline.GetKeyFrames().PushBack(Key(T2dKeyFrame::Comment, T2dKeyFrame::DefaultTime, "", "note"));
    timeline.GetKeyFrames().PushBack(Key(T2dKeyFrame::NoCommand, 25));
    timeline.ResolveJumpTargets();
    // A comment takes the default time like a frame but is not counted.
    EXPECT_FLOAT_EQ(timeline.GetDuration(), 0.325f);
    timeline.SetDefaultFrameTime(50);
    EXPECT_FLOAT_EQ(timeline.GetDuration(), 0.175f);
    EXPECT_EQ(timeline.GetKeyFrameTime(Key(T2dKeyFrame::Comment, T2dKeyFrame::DefaultTime), -2), 50);

    // A timeline without key frames still resolves; its duration is zero, and a search by name
    // answers -1.
    TKeyFramedAnimation empty("none", 50);
    empty.ResolveJumpTargets();
    EXPECT_FLOAT_EQ(empty.GetDuration(), 0.0f);
    EXPECT_EQ(empty.FindKeyFrame("x"), -1);
}

TEST(KeyFramedAnimation, ResolveFrameTime)
{
    TKeyFramedAnimation timeline("t", 40);
    // A time of -1 holds and counts as 0 whatever the override. A time of -2 takes the override,
    // or the timeline's 40 when the override is -2 as well. Times of 0 and above stand as given,
    // and other negative values come out as 0, including an override of -9.
    const struct
    {
        std::int32_t time, overrideTime, expected;
    } cases[] = {
        {-1, -2, 0},  {-1, 70, 0}, {-2, -2, 40}, {-2, 70, 70},
        {15, 70, 15}, {0, -2, 0},  {-5, -2, 0},  {-2, -9, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(timeline.ResolveFrameTime(c.time, c.overrideTime), c.expected)
            << c.time << " " << c.overrideTime;
    // Jumps and switches take no time even when one is written on them, while a key without a
    // command waits its 30 ms.
    EXPECT_EQ(timeline.GetKeyFrameTime(Key(T2dKeyFrame::JumpTo, 30), -2), 0);
    EXPECT_EQ(timeline.GetKeyFrameTime(Key(T2dKeyFrame::SwitchToTimeline, 30), -2), 0);
    EXPECT_EQ(timeline.GetKeyFrameTime(Key(T2dKeyFrame::NoCommand, 30), -2), 30);

    // A negative default time never counts as days of milliseconds.
    timeline.GetKeyFrames().PushBack(Key(T2dKeyFrame::Frame, T2dKeyFrame::DefaultTime));
    timeline.SetDefaultFrameTime(-5);
    EXPECT_FLOAT_EQ(timeline.GetDuration(), 0.0f);
}

TEST(KeyFramedAnimation, JumpTargetsResolveByNameOnce)
{
    LogCapture log;
    TKeyFramedAnimation timeline("t", 10);
    const char* names[] = {"start", "loop", "", "loop", "end"};
    for (const char* name : names)
        timeline.GetKeyFrames().PushBack(Key(T2dKeyFrame::Frame, T2dKeyFrame::DefaultTime, name));
    // A resolved argument has the form index;name, which keeps the name readable after the index.
    // A name that is not found falls back to index 0 and is logged.
    const struct
    {
        const char* argument;
        const char* resolved;
    } jumps[] = {
        {"3", "3"},         // a digit first: an index, unchanged
        {"end", "4;end"},   // a name
        {"loop", "1;loop"}, // the first of two with that name
        {"-1", "0;-1"},     // a minus sign is part of a name
        {"nowhere", "0;nowhere"},
    };
    for (const auto& jump : jumps)
        timeline.GetKeyFrames().PushBack(
            Key(T2dKeyFrame::JumpTo, T2dKeyFrame::DefaultTime, "", jump.argument));
    timeline.ResolveJumpTargets();
    const std::vector<T2dKeyFrame> frames = Frames(timeline);
    // The five named frames hold indices 0 to 4, so jump i is key frame 5 + i.
    for (std::size_t i = 0; i < std::size(jumps); ++i)
        EXPECT_EQ(std::string(frames[5 + i].argument.c_str()), jumps[i].resolved);
    EXPECT_TRUE(log.Contains("Frame name not found: nowhere"));
    EXPECT_TRUE(log.Contains("Frame name not found: -1"));
    EXPECT_FALSE(log.Contains("Frame name not found: end"));
    // Only the five frames count, at 10 ms each; the jumps add nothing although they carry the
    // default time.
    EXPECT_FLOAT_EQ(timeline.GetDuration(), 0.05f);
}

TEST(KeyFramedAnimation, KindsAndOwner)
{
    const auto timeline = std::make_shared<TKeyFramedAnimation>("t", 10);
    EXPECT_TRUE(timeline->IsKindOf(TKeyFramedAnimation::ClassId()));
    EXPECT_TRUE(timeline->IsKindOf(T2dAnimation::ClassId()));
    EXPECT_TRUE(timeline->IsKindOf(TAnimation::ClassId()));
    EXPECT_TRUE(timeline->IsKindOf(TAsset::ClassId()));
    EXPECT_STREQ(timeline->GetClassName(), "TKeyFramedAnimation");
    // The timeline is made on its own here, not by a texture, so it has no owner.
    EXPECT_EQ(timeline->GetOwner(), nullptr);
    EXPECT_EQ(std::string(timeline->GetName().c_str()), "t");
}

} // namespace
} // namespace HV50
