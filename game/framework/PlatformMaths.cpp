/*
 * Evaluates each function in double precision and narrows the result to float; angles are in
 * radians.
 */
#include "game/framework/PlatformMaths.h"

#include <cmath>

namespace HV50
{

// The signs of both arguments choose the quadrant: y = 1 and x = -1 give about 2.356, not -0.785.
float PlatformAtan2(float y, float x)
{
    return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)));
}

float PlatformSin(float angle)
{
    return static_cast<float>(std::sin(static_cast<double>(angle)));
}

float PlatformCos(float angle)
{
    return static_cast<float>(std::cos(static_cast<double>(angle)));
}

float PlatformExp(float value)
{
    return static_cast<float>(std::exp(static_cast<double>(value)));
}

float PlatformSqrt(float value)
{
    return static_cast<float>(std::sqrt(static_cast<double>(value)));
}

} // namespace HV50
