#pragma once

#include "core/base/TClock.h"
#include "core/sound/TSoundDataSource.h"
#include "tests/core/files/FileLayerTest.h"

#include <atomic>
#include <functional>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace HV50
{

// 16-bit PCM held in memory. Reads stop short at byte failFrom, to stand in for a decoder that
// breaks there.
class TPcmSource : public TSoundDataSource
{
public:
    TPcmSource(std::vector<std::int16_t> samples, int channels, int sampleRate);

    std::uint32_t Read(void* buffer, std::uint32_t position, std::uint32_t count) override;
    std::uint64_t GetSize() override { return m_samples.size() * 2; }
    int GetSampleRate() override { return m_sampleRate; }
    int GetChannels() override { return m_channels; }
    double GetDuration() override;

    std::uint32_t failFrom = UINT32_MAX;

private:
    std::vector<std::int16_t> m_samples;
    int m_channels;
    int m_sampleRate;
};

// Stereo 44.1 kHz frames whose left sample is the frame number (1, 2, ..., wrapping before
// 32768) and whose right sample is its negative: the output shows which frame plays where.
std::vector<std::int16_t> NumberedFrames(std::size_t frames);
// Stereo 44.1 kHz sine of 441 Hz (100 frames a period) at the amplitude.
std::vector<std::int16_t> SineFrames(std::size_t frames, double amplitude);

// The largest absolute sample.
int Peak(const std::vector<std::int16_t>& samples, std::size_t from = 0, std::size_t count = SIZE_MAX);

// Every test with a fresh file layer and log (FileLayerTest), the sound kind registered, sound
// devices stepped by hand, and clocks on a time source the test sets.
class SoundTest : public FileLayerTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    static void SetTime(std::int32_t milliseconds) { s_now.store(milliseconds); }
    static void AdvanceTime(std::int32_t milliseconds) { s_now.fetch_add(milliseconds); }

    // Writes an Ogg Vorbis sine of 441 Hz below the asset folder and indexes it.
    void WriteTone(const std::string& relative, double seconds);

    // Advances the open device's output by the frames in steps of 10 ms, running afterStep after
    // each (the sound thread's work); returns what it mixed.
    static std::vector<std::int16_t> Mix(std::size_t frames, const std::function<void()>& afterStep);

private:
    static std::int32_t Now() { return s_now.load(); }
    static inline std::atomic<std::int32_t> s_now{0};
};

} // namespace HV50
