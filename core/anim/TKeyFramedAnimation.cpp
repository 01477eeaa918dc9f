/*
 * Holds a timeline's key frames and turns their symbolic times into milliseconds. Once the list is
 * filled, ResolveJumpTargets rewrites named jumps to indexes and has ComputeDuration add up the
 * frame times. That sum is cached, so a new default frame time triggers a recount, whereas key
 * frames changed through GetKeyFrames need another call to ComputeDuration.
 */
#include "core/anim/TKeyFramedAnimation.h"

#include "core/base/Log.h"

#include <algorithm>

namespace HV50
{

const void* TKeyFramedAnimation::ClassId()
{
    static const char id = 0;
    return &id;
}

TKeyFramedAnimation::TKeyFramedAnimation(const TString& name, std::int32_t defaultFrameTime)
    : T2dAnimation(name), m_defaultFrameTime(defaultFrameTime)
{
}

bool TKeyFramedAnimation::IsKindOf(const void* classId) const
{
    return classId == ClassId() || T2dAnimation::IsKindOf(classId);
}

std::int32_t TKeyFramedAnimation::FindKeyFrame(const TString& name) const
{
    std::int32_t index = 0;
    for (auto it = m_keyFrames.Begin(); it != m_keyFrames.End(); ++it, ++index)
    {
        // With duplicate names the first key frame wins.
        if (it->name == name)
            return index;
    }
    return -1;
}

void TKeyFramedAnimation::SetDefaultFrameTime(std::int32_t milliseconds)
{
    m_defaultFrameTime = milliseconds;
    ComputeDuration();
}

std::int32_t TKeyFramedAnimation::ResolveFrameTime(std::int32_t time, std::int32_t overrideTime) const
{
    std::int32_t resolved = time;
    // The special values are tested before the clamp, which would otherwise hide them if negative.
    // With a default of 100, a DefaultTime key frame lasts 40 under an override of 40, and 100
    // when the override is DefaultTime as well.
    if (time == T2dKeyFrame::Hold)
        resolved = 0;
    else if (time == T2dKeyFrame::DefaultTime)
        resolved = overrideTime != T2dKeyFrame::DefaultTime ? overrideTime : GetDefaultFrameTime();
    // A negative time would run for about 49 days once counted as milliseconds.
    return std::max(resolved, 0);
}

std::int32_t TKeyFramedAnimation::GetKeyFrameTime(const T2dKeyFrame& keyFrame,
                                                  std::int32_t overrideTime) const
{
    switch (keyFrame.command)
    {
    case T2dKeyFrame::JumpTo:
    case T2dKeyFrame::SwitchToTimeline:
    case T2dKeyFrame::Lua:
        return 0;
    default:
        return ResolveFrameTime(keyFrame.time, overrideTime);
    }
}

void TKeyFramedAnimation::ComputeDuration()
{
    double total = 0.0;
    for (auto it = m_keyFrames.Begin(); it != m_keyFrames.End(); ++it)
    {
        const T2dKeyFrame& keyFrame = *it;
        // Other commands add nothing, even where GetKeyFrameTime would give them a time. Frames of
        // 100 and 250 milliseconds plus a hold make 0.35 seconds.
        if (keyFrame.command == T2dKeyFrame::Frame || keyFrame.command == T2dKeyFrame::NoCommand)
            total += GetKeyFrameTime(keyFrame, T2dKeyFrame::DefaultTime) / 1000.0;
    }
    m_duration = static_cast<float>(total);
}

void TKeyFramedAnimation::ResolveJumpTargets()
{
    for (auto it = m_keyFrames.Begin(); it != m_keyFrames.End(); ++it)
    {
        T2dKeyFrame& keyFrame = *it;
        // An argument that begins with a digit counts as an index already. This also keeps a
        // second run from prefixing the resolved jumps again.
        if (keyFrame.command != T2dKeyFrame::JumpTo || TString::IsDigitAscii(keyFrame.argument.CharAt(0)))
            continue;
        std::int32_t target = FindKeyFrame(keyFrame.argument);
        if (target < 0)
        {
            Log(TString::Printf("Frame name not found: %s", keyFrame.argument.c_str()));
            target = 0;
        }
        // A jump to "walk" at position 3 becomes "3;walk"; positions count from 0.
        keyFrame.argument = TString::Printf("%d;%s", target, keyFrame.argument.c_str());
    }
    ComputeDuration();
}

} // namespace HV50
