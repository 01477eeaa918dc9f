/*
 * Adds the voices up as floats and limits the sum before rounding to 16 bits, all under one mutex.
 */
#include "compat/Mixer.h"

#include <algorithm>
#include <cmath>

namespace HV50
{

void Mixer::AddVoice(std::shared_ptr<MixerVoice> voice)
{
    std::lock_guard lock(m_mutex);
    m_voices.push_back(std::move(voice));
}

// Waits for a mix under way, so the mixer no longer calls the voice once this returns.
void Mixer::RemoveVoice(const MixerVoice* voice)
{
    std::lock_guard lock(m_mutex);
    std::erase_if(m_voices, [voice](const auto& entry) { return entry.get() == voice; });
}

void Mixer::Mix(std::int16_t* output, std::size_t frames)
{
    std::lock_guard lock(m_mutex);
    const std::size_t samples = frames * kChannels;
    if (m_accumulator.size() < samples)
    {
        m_accumulator.resize(samples);
    }
    std::fill_n(m_accumulator.begin(), samples, 0.0f);
    for (const auto& voice : m_voices)
    {
        voice->MixInto(m_accumulator.data(), frames);
    }
    m_limiter.Apply(m_accumulator.data(), frames);
    // The cast does not clamp; it relies on the limiter having run first.
    for (std::size_t i = 0; i < samples; ++i)
    {
        output[i] = static_cast<std::int16_t>(std::nearbyint(m_accumulator[i]));
    }
}

} // namespace HV50
