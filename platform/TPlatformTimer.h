#pragma once

#include <cstdint>

namespace HV50
{

// The platform's millisecond timer: starts near 0 when it is made, wraps around as an unsigned
// 32-bit count, and leaves out the time a portal host kept the game paused. It reads only
// values fixed at construction, so any thread may ask it.
class TPlatformTimer
{
public:
    // A free-running millisecond counter on any base; only differences matter.
    using TTimeSource = std::uint32_t (*)();
    // Milliseconds the game was held paused, to leave out.
    using TPausedTime = std::uint32_t (*)();

    TPlatformTimer(TTimeSource source, TPausedTime pausedTime);

    std::uint32_t GetTime() const;

    // The system's monotonic millisecond counter, or the source set in its place.
    static std::uint32_t SystemMilliseconds();
    // Tests that step time by hand set their own source; null restores the system's. Returns the
    // previous one.
    static TTimeSource SetSystemSource(TTimeSource source);

private:
    TTimeSource m_source;
    TPausedTime m_pausedTime;
    std::uint32_t m_base;
};

} // namespace HV50
