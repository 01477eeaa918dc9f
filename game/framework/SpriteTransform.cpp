/*
 * Reads and writes the position and rotation of a sprite's 3x3 matrix, whose first two rows are
 * the axes.
 */
#include "game/framework/SpriteTransform.h"

namespace HV50
{

qlV3d GetTransformPosition(const TMat3& transform)
{
    return {transform.m[2][0], transform.m[2][1], transform.m[2][2]};
}

void SetTransformPosition(TMat3& transform, const qlV3d& position)
{
    transform.m[2][0] = position.x;
    transform.m[2][1] = position.y;
    transform.m[2][2] = position.z;
}

void SetTransformRotation(TMat3& transform, float angle)
{
    TMat3 rotation;
    RotationZ(rotation, angle);
    // Stopping before row 2 spares the position, and the zero third column keeps the axes from
    // adding to w.
    for (int row = 0; row < 2; ++row)
    {
        transform.m[row][0] = rotation.m[row][0];
        transform.m[row][1] = rotation.m[row][1];
        transform.m[row][2] = 0.0f;
    }
}

} // namespace HV50
