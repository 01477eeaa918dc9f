#pragma once
// Matrices in the 3D layer's column layout, for building poses and bind matrices by hand.

#include "core/base/TMat4.h"

namespace HV50
{

// Translation in the fourth column.
inline TMat4 Translation(float x, float y, float z)
{
    TMat4 m;
    m.m[0][3] = x;
    m.m[1][3] = y;
    m.m[2][3] = z;
    return m;
}

} // namespace HV50
