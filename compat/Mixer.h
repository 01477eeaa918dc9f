#pragma once

#include "compat/MixerVoice.h"
#include "compat/PeakLimiter.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace HV50
{

// Sums every playing voice into 44.1 kHz 16-bit stereo, kept below full scale by a peak limiter:
// music, loops and effects together never clip. The audio callback calls Mix; tests call it
// directly to advance sound time by hand.
class Mixer
{
public:
    static constexpr int kSampleRate = 44100;
    static constexpr int kChannels = 2;

    void AddVoice(std::shared_ptr<MixerVoice> voice);
    void RemoveVoice(const MixerVoice* voice);

    // Writes `frames` interleaved stereo frames.
    void Mix(std::int16_t* output, std::size_t frames);

private:
    // Guards the voice list, the accumulator and the limiter; taken before any voice's own lock.
    std::mutex m_mutex;
    std::vector<std::shared_ptr<MixerVoice>> m_voices;
    std::vector<float> m_accumulator;
    PeakLimiter m_limiter{kSampleRate};
};

} // namespace HV50
