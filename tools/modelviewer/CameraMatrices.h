#pragma once

#include "core/base/TMat4.h"
#include "core/base/TVec3.h"

#include <cmath>

namespace HV50
{

// The view and projection of a camera looking at a scene, shared by the viewer and the GL tests.

// Left-handed look-at in the renderer's row-vector layout.
inline TMat4 LookAt(const TVec3& eye, const TVec3& at, const TVec3& up)
{
    TVec3 z = at - eye;
    z.Normalize();
    TVec3 x = Cross(up, z);
    x.Normalize();
    const TVec3 y = Cross(z, x);
    TMat4 view;
    view.Set(x.x, y.x, z.x, 0, x.y, y.y, z.y, 0, x.z, y.z, z.z, 0, -Dot(x, eye), -Dot(y, eye), -Dot(z, eye),
             1);
    return view;
}

// Left-handed perspective, depth 0 at the near plane and 1 at the far one.
inline TMat4 Perspective(float fieldOfView, float aspect, float nearZ, float farZ)
{
    const float yScale = 1.0f / std::tan(fieldOfView / 2);
    const float depth = farZ / (farZ - nearZ);
    TMat4 projection;
    projection.Set(yScale / aspect, 0, 0, 0, 0, yScale, 0, 0, 0, 0, depth, 1, 0, 0, -nearZ * depth, 0);
    return projection;
}

} // namespace HV50
