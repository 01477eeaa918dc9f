/*
 * Samples two keyframe tracks by the time passed since the effect began.
 */
#include "game/adventure/SPickEffect.h"

#include <algorithm>

namespace HV50
{

SPickEffect::SPickEffect(qlCPickableObject* object, std::uint32_t startTime)
    : object(object), startTime(startTime)
{
    alpha.AddKey(0, 1.0f);
    alpha.AddKey(static_cast<int>(kDuration), 0.0f);
    scale.AddKey(0, 1.0f);
    scale.AddKey(static_cast<int>(kDuration), 1.25f);
}

int SPickEffect::Elapsed(std::uint32_t now) const
{
    // The unsigned difference stays right when the clock wraps. The cap of 1000 keeps it within
    // int and still lies past the last key at 800.
    return static_cast<int>(std::min<std::uint32_t>(now - startTime, 1000));
}

float SPickEffect::AlphaAt(std::uint32_t now) const
{
    return alpha.ValueAt(Elapsed(now));
}

float SPickEffect::ScaleAt(std::uint32_t now) const
{
    return scale.ValueAt(Elapsed(now));
}

} // namespace HV50
