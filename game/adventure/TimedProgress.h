#pragma once

#include <cstdint>

namespace HV50
{

// A span of platform time in milliseconds.
struct TProgressTimer
{
    std::uint32_t start = 0;
    std::uint32_t duration = 0;
};

// How far t (now when t is 0) has come through the timer, clamped to 0 ... 1; 1 for a timer
// without duration.
float TimedProgress(std::uint32_t t, const TProgressTimer& timer);

} // namespace HV50
