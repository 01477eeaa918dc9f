/*
 * Computes a linear gain change from the time since construction.
 */
#include "core/sound/TSoundFade.h"

namespace HV50
{

TSoundFade::TSoundFade(float seconds, float from, float to, bool stopAtEnd, bool pauseAtEnd)
    : m_clock(TClock::Create()), m_seconds(seconds), m_from(from), m_to(to), m_stopAtEnd(stopAtEnd),
      m_pauseAtEnd(pauseAtEnd)
{
    m_clock->Start();
}

float TSoundFade::GetFactor(bool& running) const
{
    const float elapsed = static_cast<float>(m_clock->GetTime()) / 1000.0f;
    if (m_seconds < elapsed)
    {
        running = false;
        return m_to;
    }
    running = true;
    // The length must be above 0 here. Half a second into a 2-second fade from 1 to 0, progress is
    // 0.25 and the factor 0.75.
    const float progress = elapsed / m_seconds;
    return m_from * (1 - progress) + m_to * progress;
}

} // namespace HV50
