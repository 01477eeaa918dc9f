#pragma once

#include "core/base/TMat3.h"
#include "game/framework/qlV3d.h"

namespace HV50
{

// The sprite operations on a draw-spec transform (row-vector form, translation in the third row).

// x, y and w of the translation row.
qlV3d GetTransformPosition(const TMat3& transform);
void SetTransformPosition(TMat3& transform, const qlV3d& position);
// Replaces the axes by a pure rotation about z (dropping any scale); the translation stays.
void SetTransformRotation(TMat3& transform, float angle);

} // namespace HV50
