#pragma once

#include "game/adventure/TFloatKeyframes.h"

#include <cstdint>

namespace HV50
{

class qlCPickableObject;

// The fade and swell of a found object: over 800 ms its alpha falls from 1 to 0 and its scale
// grows from 1 to 1.25.
struct SPickEffect
{
    static constexpr std::uint32_t kDuration = 800;

    SPickEffect(qlCPickableObject* object, std::uint32_t startTime);

    bool IsRunning(std::uint32_t now) const { return now - startTime < kDuration; }
    float AlphaAt(std::uint32_t now) const;
    float ScaleAt(std::uint32_t now) const;

    qlCPickableObject* object; // not owned
    std::uint32_t startTime;
    TFloatKeyframes alpha;
    TFloatKeyframes scale;

private:
    int Elapsed(std::uint32_t now) const;
};

} // namespace HV50
