/*
 * Plays one looping ring of 16-bit samples into a float mix, resampling it to the output rate on
 * the way. Write fills the ring, and MixInto reads it at the cursor, which moves nowhere else. One
 * lock keeps a copy, a gain change and a mix from overlapping.
 */
#include "compat/MixerVoice.h"

#include <cstring>

namespace HV50
{

MixerVoice::MixerVoice(int channels, int sampleRate, std::uint32_t bytes, int outputRate)
    : m_channels(channels), m_frames(bytes / (2 * channels)),
      m_step(static_cast<std::uint64_t>(sampleRate)), m_unitsPerFrame(static_cast<std::uint64_t>(outputRate)),
      m_ring(bytes)
{
}

void MixerVoice::Write(std::uint32_t offset, const std::uint8_t* data, std::uint32_t count)
{
    std::lock_guard lock(m_mutex);
    std::memcpy(m_ring.data() + offset, data, count);
}

void MixerVoice::Read(std::uint32_t offset, std::uint8_t* data, std::uint32_t count) const
{
    std::lock_guard lock(m_mutex);
    std::memcpy(data, m_ring.data() + offset, count);
}

void MixerVoice::SetPlaying(bool playing)
{
    std::lock_guard lock(m_mutex);
    m_playing = playing;
}

bool MixerVoice::IsPlaying() const
{
    std::lock_guard lock(m_mutex);
    return m_playing;
}

void MixerVoice::SetGain(float gain)
{
    std::lock_guard lock(m_mutex);
    m_gain = gain;
}

std::uint32_t MixerVoice::GetPlayCursor() const
{
    std::lock_guard lock(m_mutex);
    // The division drops the part of a frame already played: at 44100 units per frame, position
    // 66150 is frame 1, which is byte 4 in stereo.
    return static_cast<std::uint32_t>(m_position / m_unitsPerFrame) * 2 * m_channels;
}

// Takes no lock: MixInto already holds it, and a std::mutex cannot be locked twice by one thread.
float MixerVoice::Sample(std::uint32_t frame, int channel) const
{
    const std::uint8_t* bytes = &m_ring[(static_cast<std::size_t>(frame) * m_channels + channel) * 2];
    // The int16_t cast brings the sign back: bytes FF FF make 65535, which becomes -1.
    return static_cast<float>(static_cast<std::int16_t>(bytes[0] | (bytes[1] << 8)));
}

void MixerVoice::MixInto(float* accumulator, std::size_t frames)
{
    std::lock_guard lock(m_mutex);
    if (!m_playing)
    {
        return;
    }
    const std::uint64_t ringLength = m_frames * m_unitsPerFrame;
    for (std::size_t i = 0; i < frames; ++i)
    {
        // Linear interpolation between the cursor's frame and the next one around the ring.
        const auto frame = static_cast<std::uint32_t>(m_position / m_unitsPerFrame);
        const std::uint32_t next = frame + 1 == m_frames ? 0 : frame + 1;
        const float fraction =
            static_cast<float>(m_position % m_unitsPerFrame) / static_cast<float>(m_unitsPerFrame);
        const float left = Sample(frame, 0) + (Sample(next, 0) - Sample(frame, 0)) * fraction;
        const float right =
            m_channels == 2 ? Sample(frame, 1) + (Sample(next, 1) - Sample(frame, 1)) * fraction : left;
        accumulator[2 * i] += left * m_gain;
        accumulator[2 * i + 1] += right * m_gain;
        // A 22050 Hz voice at 44100 Hz output moves half a frame per turn.
        m_position += m_step;
        if (m_position >= ringLength)
        {
            // The remainder keeps the fraction across the wrap and also covers a step longer than
            // the whole ring.
            m_position %= ringLength;
        }
    }
}

} // namespace HV50
