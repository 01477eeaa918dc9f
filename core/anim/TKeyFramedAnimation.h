#pragma once

#include "core/anim/T2dAnimation.h"

#include <cstdint>
#include <memory>

namespace HV50
{

// A named timeline of key frames, owned by an animated texture (weakly referenced, so the two do
// not keep each other alive). Filled once by its reader, then read-only but for the default
// frame time.
class TKeyFramedAnimation : public T2dAnimation
{
public:
    static const void* ClassId();

    TKeyFramedAnimation(const TString& name, std::int32_t defaultFrameTime);

    const char* GetClassName() const override { return "TKeyFramedAnimation"; }
    bool IsKindOf(const void* classId) const override;

    float GetDuration() const override { return m_duration; }
    TKvVectorList<T2dKeyFrame>& GetKeyFrames() override { return m_keyFrames; }
    std::int32_t FindKeyFrame(const TString& name) const override;
    std::int32_t GetDefaultFrameTime() const override { return m_defaultFrameTime; }
    // Recomputes the duration.
    void SetDefaultFrameTime(std::int32_t milliseconds) override;
    std::shared_ptr<TAnimatedTexture> GetOwner() const override { return m_owner.lock(); }
    void SetOwner(const std::shared_ptr<TAnimatedTexture>& owner) { m_owner = owner; }

    // The milliseconds a key-frame time stands for: a hold lasts 0, the default time is the
    // override (unless that is DefaultTime too) or the timeline's default. Never negative.
    std::int32_t ResolveFrameTime(std::int32_t time, std::int32_t overrideTime) const;
    // 0 for jumps, switches and Lua code; else the key frame's resolved time.
    std::int32_t GetKeyFrameTime(const T2dKeyFrame& keyFrame, std::int32_t overrideTime) const;
    // The sum of the frame and none key frames' times, in seconds.
    void ComputeDuration();
    // Turns every jump by name into "index;name" (a name no key frame carries is logged and
    // jumps to key frame 0), then computes the duration. Called once the key frames are in.
    void ResolveJumpTargets();

private:
    TKvVectorList<T2dKeyFrame> m_keyFrames;
    float m_duration = 0.0f;
    std::int32_t m_defaultFrameTime;
    std::weak_ptr<TAnimatedTexture> m_owner;
};

} // namespace HV50
