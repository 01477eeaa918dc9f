#pragma once

namespace HV50
{

// The platform's maths: computed in double precision, rounded to float.
float PlatformAtan2(float y, float x);
float PlatformSin(float angle);
float PlatformCos(float angle);
float PlatformExp(float value);
float PlatformSqrt(float value);

} // namespace HV50
