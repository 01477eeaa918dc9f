/*
 * Scales each stereo frame by one running gain that drops at once for a loud frame and recovers a
 * little before every frame.
 */
#include "compat/PeakLimiter.h"

#include <algorithm>
#include <cmath>

namespace HV50
{

PeakLimiter::PeakLimiter(int sampleRate)
    : m_releaseFactor(std::exp(-1.0f / (kReleaseSeconds * static_cast<float>(sampleRate))))
{
}

void PeakLimiter::Apply(float* stereo, std::size_t frames)
{
    for (std::size_t i = 0; i < frames; ++i)
    {
        float& left = stereo[2 * i];
        float& right = stereo[2 * i + 1];
        m_gain = 1.0f - (1.0f - m_gain) * m_releaseFactor;
        const float peak = std::max(std::fabs(left), std::fabs(right)) * m_gain;
        if (peak > kCeiling)
        {
            // From gain 1, a peak of 58408 halves the gain, which brings that sample to 29204.
            m_gain *= kCeiling / peak;
        }
        left *= m_gain;
        right *= m_gain;
    }
}

} // namespace HV50
