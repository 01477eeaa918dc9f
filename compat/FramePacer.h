#pragma once

#include <functional>

namespace HV50
{

// One frame per refresh where the swap is asked to wait for the display but does not (software
// rasterisers, Xvfb, some compositors): after each swap it sleeps out what is left of the refresh
// interval, counted from when the previous frame was due, so that overshooting sleeps do not
// lower the rate. A frame that took longer than the interval waits for nothing, and the next
// interval starts from it.
class FramePacer
{
public:
    using Clock = std::function<double()>;          // seconds
    using Sleeper = std::function<void(double)>;    // seconds

    static constexpr int kDefaultRefreshRate = 60; // when the display does not say

    FramePacer(Clock clock, Sleeper sleeper);

    // Off: swaps are not paced (no vsync asked for, or nothing shows the frames).
    void SetEnabled(bool enabled);
    bool IsEnabled() const { return m_enabled; }
    // The display's rate in hertz; 0 or less when it is not known.
    void SetRefreshRate(int hertz);
    double GetInterval() const { return m_interval; }

    // Called once a frame, right after the swap.
    void AfterSwap();

private:
    Clock m_clock;
    Sleeper m_sleeper;
    bool m_enabled = false;
    double m_interval = 1.0 / kDefaultRefreshRate;
    bool m_haveLastFrame = false;
    double m_lastFrameDue = 0.0;
};

} // namespace HV50
