#pragma once

#include "compat/MixerVoice.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace HV50
{

// Sums every playing voice into 44.1 kHz 16-bit stereo. The audio callback calls Mix; tests
// call it directly to advance sound time by hand.
class Mixer
{
public:
    static constexpr int kSampleRate = 44100;
    static constexpr int kChannels = 2;

    void AddVoice(std::shared_ptr<MixerVoice> voice);
    void RemoveVoice(const MixerVoice* voice);

    // Writes `frames` interleaved stereo frames, clipped to the 16-bit range.
    void Mix(std::int16_t* output, std::size_t frames);

private:
    // Guards the voice list and the accumulator; taken before any voice's own lock.
    std::mutex m_mutex;
    std::vector<std::shared_ptr<MixerVoice>> m_voices;
    std::vector<float> m_accumulator;
};

} // namespace HV50
