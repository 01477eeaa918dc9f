#pragma once

#include "core/anim/T2dKeyFrame.h"
#include "core/anim/TAnimation.h"
#include "core/base/TKvVectorList.h"

#include <cstdint>
#include <memory>

namespace HV50
{

class TAnimatedTexture;

// A 2D animation: key frames stepping through the frames of an animated texture.
class T2dAnimation : public TAnimation
{
public:
    static const void* ClassId();

    using TAnimation::TAnimation;

    const char* GetClassName() const override { return "T2dAnimation"; }
    bool IsKindOf(const void* classId) const override;
    bool IsA(const void* classId) const override { return IsKindOf(classId); }

    virtual TKvVectorList<T2dKeyFrame>& GetKeyFrames() = 0;
    // The index of the first key frame of that exact name, or -1.
    virtual std::int32_t FindKeyFrame(const TString& name) const = 0;
    virtual std::int32_t GetDefaultFrameTime() const = 0;
    virtual void SetDefaultFrameTime(std::int32_t milliseconds) = 0;
    // The texture owning the timeline; null when it is gone or there is none.
    virtual std::shared_ptr<TAnimatedTexture> GetOwner() const = 0;
};

} // namespace HV50
