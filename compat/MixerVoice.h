#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace HV50
{

// One looping ring of 16-bit PCM (1 or 2 channels, any rate) and the cursor that plays it.
// Every operation takes the voice's own lock: the sound thread writes the ring while the
// audio callback mixes it.
class MixerVoice
{
public:
    // bytes must be a whole number of frames (channels * 2 bytes each).
    MixerVoice(int channels, int sampleRate, std::uint32_t bytes, int outputRate);

    std::uint32_t GetBytes() const { return static_cast<std::uint32_t>(m_ring.size()); }

    // Copy into or out of the ring; offset + count must not pass the end.
    void Write(std::uint32_t offset, const std::uint8_t* data, std::uint32_t count);
    void Read(std::uint32_t offset, std::uint8_t* data, std::uint32_t count) const;

    // Start or stop the cursor; stopping keeps it where it is.
    void SetPlaying(bool playing);
    bool IsPlaying() const;

    // Linear gain, 0 silent, 1 unity.
    void SetGain(float gain);

    // Byte offset of the frame the cursor is on.
    std::uint32_t GetPlayCursor() const;

    // Adds `frames` output frames (stereo, at the output rate) of this voice into the
    // accumulator and moves the cursor; a stopped voice adds nothing and keeps its cursor.
    void MixInto(float* accumulator, std::size_t frames);

private:
    float Sample(std::uint32_t frame, int channel) const;

    mutable std::mutex m_mutex;
    const int m_channels;
    const std::uint32_t m_frames;
    // The cursor counts in 1/outputRate parts of a frame and moves sampleRate parts per output
    // frame, so it never drifts from the exact rate ratio.
    const std::uint64_t m_step;
    const std::uint64_t m_unitsPerFrame;
    std::uint64_t m_position = 0;
    std::vector<std::uint8_t> m_ring;
    float m_gain = 1.0f;
    bool m_playing = false;
};

} // namespace HV50
