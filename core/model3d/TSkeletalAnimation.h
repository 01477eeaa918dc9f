#pragma once

#include "core/model3d/T3dAnimation.h"
#include "core/model3d/TAnimationChannel.h"
#include "core/model3d/schema/skeletalanimation.pb.h"

#include <memory>
#include <vector>

namespace HV50
{

// Key-framed bone tracks over a length in seconds. Key k of n sits at k * length / n; after the
// last key the pose holds.
class TSkeletalAnimation : public T3dAnimation
{
public:
    static const void* ClassId();

    // A length that is not positive and finite samples key 0 at every time.
    TSkeletalAnimation(const TString& name, std::vector<TAnimationChannel> channels, float length);

    // Builds the animation of a scene-file message and publishes it as baseName<name>.
    static std::shared_ptr<TSkeletalAnimation>
    CreateFromMessage(const TString& baseName, const HvProtoBuf::SkeletalAnimation& message);

    const char* GetClassName() const override { return "TSkeletalAnimation"; }
    bool IsKindOf(const void* classId) const override;
    bool IsA(const void* classId) const override { return IsKindOf(classId); }
    bool Load() override { return GetLoadState() == Loaded; }
    float GetDuration() const override { return m_length; }
    using TAnimation::SaveToMessage;
    void SaveToMessage(HvProtoBuf::SkeletalAnimation& message) const;

    // Exact, case-sensitive bone ids; times below 0 sample key 0, times past the length sample
    // as at the length.
    bool Sample(const TString& boneId, float time, TQuat& rotation, TVec3& translation,
                TVec3& scale) const override;
    float GetKeyRate() const override { return m_keyRate; }

    const std::vector<TAnimationChannel>& GetChannels() const { return m_channels; }

private:
    float ComputeKeyRate() const;

    std::vector<TAnimationChannel> m_channels;
    float m_length;
    float m_keyRate;
};

} // namespace HV50
