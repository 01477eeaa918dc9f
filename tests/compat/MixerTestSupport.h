/*
 * Lets a test drive the sound mixer by hand, with no real playback clock. A test creates a
 * hand-stepped device, creates 16-bit PCM streams on it, writes samples into them through Lock and
 * Unlock, then pulls mixed frames and reads how far the play cursor has come. Devices and buffers
 * are handed out as owning pointers.
 */
#pragma once

#include "compat/DSoundDevice.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace HV50::MixerTestSupport
{

// Ends ownership through the object's own Release instead of delete. unique_ptr skips its deleter
// when it holds null, so a failed creation releases nothing.
struct ReleaseDeleter
{
    template <class T> void operator()(T* object) const { object->Release(); }
};
using DevicePtr = std::unique_ptr<DSoundDevice, ReleaseDeleter>;
using BufferPtr = std::unique_ptr<DSoundBuffer, ReleaseDeleter>;

constexpr std::uint32_t kStreamBytes = 524288;
constexpr std::uint32_t kHalfBytes = kStreamBytes / 2;

inline WAVEFORMATEX PcmFormat(int channels, int sampleRate)
{
    WAVEFORMATEX format;
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = static_cast<std::uint16_t>(channels);
    format.nSamplesPerSec = static_cast<std::uint32_t>(sampleRate);
    format.wBitsPerSample = 16;
    format.nBlockAlign = static_cast<std::uint16_t>(channels * 2);
    // For stereo at 44100 Hz the block is 4 bytes, which makes 176400 bytes a second.
    format.nAvgBytesPerSec = format.nBlockAlign * format.nSamplesPerSec;
    return format;
}

inline DevicePtr CreateHandSteppedDevice()
{
    // The mode belongs to the class, not to one device, so it is set before creation; nothing here
    // turns it off again.
    DSoundDevice::SetHandStepped(true);
    DSoundDevice* device = nullptr;
    EXPECT_EQ(DirectSoundCreate8(nullptr, &device, nullptr), DS_OK);
    return DevicePtr(device);
}

inline BufferPtr CreateStream(DSoundDevice& device, int channels, int sampleRate,
                              std::uint32_t bytes = kStreamBytes)
{
    const WAVEFORMATEX format = PcmFormat(channels, sampleRate);
    DSBUFFERDESC description;
    description.dwFlags = DSBCAPS_CTRLVOLUME | DSBCAPS_GLOBALFOCUS | DSBCAPS_GETCURRENTPOSITION2;
    description.dwBufferBytes = bytes;
    description.lpwfxFormat = &format;
    DSoundBuffer* buffer = nullptr;
    EXPECT_EQ(device.CreateSoundBuffer(&description, &buffer, nullptr), DS_OK);
    return BufferPtr(buffer);
}

// Writes samples at a byte offset through Lock and Unlock, as the engine's refill does.
inline void WriteSamples(DSoundBuffer& buffer, std::uint32_t offset, const std::vector<std::int16_t>& samples)
{
    const auto bytes = static_cast<std::uint32_t>(samples.size() * 2);
    void* part1 = nullptr;
    void* part2 = nullptr;
    std::uint32_t bytes1 = 0;
    std::uint32_t bytes2 = 0;
    // A range that runs past the buffer's end comes back in two parts: 8 bytes at offset 524284 of
    // a 524288-byte stream give 4 at the end and 4 at the start. A failed ASSERT leaves this
    // helper only, and the calling test goes on.
    ASSERT_EQ(buffer.Lock(offset, bytes, &part1, &bytes1, &part2, &bytes2, 0), DS_OK);
    const auto* source = reinterpret_cast<const std::uint8_t*>(samples.data());
    std::copy(source, source + bytes1, static_cast<std::uint8_t*>(part1));
    std::copy(source + bytes1, source + bytes1 + bytes2, static_cast<std::uint8_t*>(part2));
    ASSERT_EQ(buffer.Unlock(part1, bytes1, part2, bytes2), DS_OK);
}

inline std::vector<std::int16_t> Mix(DSoundDevice& device, std::size_t frames)
{
    std::vector<std::int16_t> output(frames * Mixer::kChannels);
    device.GetMixer().Mix(output.data(), frames);
    return output;
}

inline std::uint32_t PlayCursor(DSoundBuffer& buffer)
{
    std::uint32_t play = 0;
    std::uint32_t write = 0;
    EXPECT_EQ(buffer.GetCurrentPosition(&play, &write), DS_OK);
    EXPECT_EQ(play, write);
    return play;
}

} // namespace HV50::MixerTestSupport
