#pragma once

#include "core/assets/TAssetManager.h"
#include "core/base/TClock.h"
#include "core/sound/TSound.h"
#include "core/sound/TSoundCallBack.h"
#include "core/sound/TSoundDataSource.h"
#include "core/sound/TSoundDataSourceBuilder.h"
#include "core/sound/TSoundManager.h"
#include "tests/core/files/FileLayerTest.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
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

// Reads ".pcm" files: raw 16-bit stereo samples at 44.1 kHz, for sounds of exact content.
class TRawPcmBuilder : public TSoundDataSourceBuilder
{
public:
    std::shared_ptr<TSoundDataSource> Create(const TString& name, bool streaming) override;
};

// Stereo 44.1 kHz frames whose left sample is the frame number (1, 2, ..., wrapping after 29000,
// under the mixer's limiter) and whose right sample is its negative: the output shows which frame
// plays where.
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
    // Writes a ".pcm" file of the samples below the asset folder and indexes it.
    void WritePcm(const std::string& relative, const std::vector<std::int16_t>& samples);

    // Advances the open device's output by the frames in steps of 10 ms, running afterStep after
    // each (the sound thread's work); returns what it mixed.
    static std::vector<std::int16_t> Mix(std::size_t frames, const std::function<void()>& afterStep);

private:
    static std::int32_t Now() { return s_now.load(); }
    static inline std::atomic<std::int32_t> s_now{0};
};

// Counts the end notices it gets and the threads they came on.
class TCountingCallBack : public TSoundCallBack
{
public:
    void OnSoundEvent(const std::shared_ptr<TSoundInstance>& instance, bool positionReached) override
    {
        ++calls;
        lastPositionReached = positionReached;
        lastThread = std::this_thread::get_id();
        lastInstance = instance.get();
    }

    int calls = 0;
    bool lastPositionReached = false;
    std::thread::id lastThread;
    const TSoundInstance* lastInstance = nullptr;
};

// SoundTest with an asset manager and a running sound manager on the hand-stepped device.
class SoundManagerTest : public SoundTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The sound of the name, loaded.
    static std::shared_ptr<TSound> LoadedSound(const char* name);
    // Mix with a poll after every step.
    std::vector<std::int16_t> MixPolled(std::size_t frames);

    std::unique_ptr<TAssetManager> m_assets;
    std::unique_ptr<TSoundManager> m_manager;
};

} // namespace HV50
