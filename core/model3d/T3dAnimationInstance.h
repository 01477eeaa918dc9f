#pragma once

#include "core/anim/TAnimationInstance.h"

#include <memory>
#include <vector>

namespace HV50
{

// A running animation that poses a skeleton, with its share in a blend of several.
class T3dAnimationInstance : public TAnimationInstance
{
public:
    using TAnimationInstance::TAnimationInstance;

    float GetWeight() const { return m_weight; }
    // 0 leaves the instance out of the blend.
    void SetWeight(float weight) { m_weight = weight; }

private:
    float m_weight = 1.0f;
};

using T3dAnimationInstanceList = std::vector<std::shared_ptr<T3dAnimationInstance>>;

} // namespace HV50
