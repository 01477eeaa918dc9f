#pragma once

#include "core/base/TQuat.h"
#include "core/base/TString.h"
#include "core/base/TVec3.h"

#include <vector>

namespace HV50
{

// The keys of one bone of a skeletal animation, evenly spaced in time. The three lists are
// equally long and hold at least one key.
struct TAnimationChannel
{
    // The id of the bone it drives.
    TString bone;
    std::vector<TQuat> rotations;
    std::vector<TVec3> translations;
    std::vector<TVec3> scales;
};

} // namespace HV50
