#pragma once

#include "core/anim/TAnimation.h"
#include "core/base/TQuat.h"
#include "core/base/TVec3.h"

#include <memory>

namespace HV50
{

// An animation that moves the bones of a skeleton.
class T3dAnimation : public TAnimation
{
public:
    static const void* ClassId();
    // The animation as a 3D animation, else its source asset as one, else empty.
    static std::shared_ptr<T3dAnimation> Cast(const std::shared_ptr<TAnimation>& animation);

    explicit T3dAnimation(const TString& name) : TAnimation(name) {}

    bool IsKindOf(const void* classId) const override;

    // The pose of the bone of that id at that time; false (outputs untouched) when the animation
    // does not drive that bone.
    virtual bool Sample(const TString& boneId, float time, TQuat& rotation, TVec3& translation,
                        TVec3& scale) const = 0;
    // Keys per second.
    virtual float GetKeyRate() const = 0;
};

} // namespace HV50
