#pragma once

#include "core/base/TClock.h"

#include <memory>

namespace HV50
{

// A linear change of an instance's gain over time, on a clock of its own started when the fade
// is made. At its end the instance may stop or pause.
class TSoundFade
{
public:
    TSoundFade(float seconds, float from, float to, bool stopAtEnd, bool pauseAtEnd);

    // The gain factor now; running becomes false once the fade has passed its end.
    float GetFactor(bool& running) const;

    bool StopsAtEnd() const { return m_stopAtEnd; }
    bool PausesAtEnd() const { return m_pauseAtEnd; }

private:
    std::shared_ptr<TClock> m_clock;
    float m_seconds;
    float m_from;
    float m_to;
    bool m_stopAtEnd;
    bool m_pauseAtEnd;
};

} // namespace HV50
