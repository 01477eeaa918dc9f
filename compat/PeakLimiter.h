#pragma once

#include <cstddef>

namespace HV50
{

// Keeps a stereo mix below full scale. A frame louder than the ceiling takes the gain down at once
// to what that frame needs, both channels alike; the gain then comes back towards unity over the
// release time. A mix that stays under the ceiling passes unchanged.
class PeakLimiter
{
public:
    // 1 dB under 16-bit full scale.
    static constexpr float kCeiling = 29204.0f;
    // The gain recovers about two thirds of the way back to unity in this many seconds.
    static constexpr float kReleaseSeconds = 0.15f;

    explicit PeakLimiter(int sampleRate);

    // Limits `frames` interleaved stereo frames in place.
    void Apply(float* stereo, std::size_t frames);

    float GetGain() const { return m_gain; }

private:
    // What is left of the gain's distance from unity after one frame.
    const float m_releaseFactor;
    float m_gain = 1.0f;
};

} // namespace HV50
