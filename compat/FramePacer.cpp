#include "compat/FramePacer.h"

namespace HV50
{

FramePacer::FramePacer(Clock clock, Sleeper sleeper)
    : m_clock(std::move(clock))
    , m_sleeper(std::move(sleeper))
{
}

void FramePacer::SetEnabled(bool enabled)
{
    m_enabled = enabled;
    m_haveLastFrame = false;
}

void FramePacer::SetRefreshRate(int hertz)
{
    m_interval = 1.0 / (hertz > 0 ? hertz : kDefaultRefreshRate);
    m_haveLastFrame = false;
}

void FramePacer::AfterSwap()
{
    if (!m_enabled)
        return;
    const double now = m_clock();
    if (m_haveLastFrame)
    {
        const double due = m_lastFrameDue + m_interval;
        if (now < due)
        {
            m_sleeper(due - now);
            m_lastFrameDue = due;
            return;
        }
    }
    m_haveLastFrame = true;
    m_lastFrameDue = now;
}

} // namespace HV50
