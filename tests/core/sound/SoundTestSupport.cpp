/*
 * Gives the sound tests input of exact content and an output they advance themselves. Samples made
 * by NumberedFrames or SineFrames can be written below the asset folder, indexed, and read back
 * through TRawPcmBuilder as a TPcmSource. The clock reads a counter that the test sets, and Mix
 * steps the open device's mixer, so results do not hang on real time. SoundManagerTest adds the
 * managers on top of SoundTest, and each teardown undoes its own layer before calling the one
 * below.
 */
#include "tests/core/sound/SoundTestSupport.h"

#include "compat/DSoundDevice.h"
#include "core/files/FileIndexBuilder.h"
#include "core/files/TFile.h"
#include "core/sound/TSound.h"
#include "core/sound/TSoundManagerData.h"
#include "tests/core/sound/OggFixture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace HV50
{

TPcmSource::TPcmSource(std::vector<std::int16_t> samples, int channels, int sampleRate)
    : m_samples(std::move(samples)), m_channels(channels), m_sampleRate(sampleRate)
{
}

std::uint32_t TPcmSource::Read(void* buffer, std::uint32_t position, std::uint32_t count)
{
    // With 100 bytes of samples and failFrom at 60, a read of 32 bytes at 40 gets 20, and a read
    // at 60 gets none.
    const std::uint64_t end = std::min<std::uint64_t>(GetSize(), failFrom);
    if (position >= end)
    {
        return 0;
    }
    const auto bytes = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, end - position));
    std::memcpy(buffer, reinterpret_cast<const std::uint8_t*>(m_samples.data()) + position, bytes);
    return bytes;
}

double TPcmSource::GetDuration()
{
    // The sample count covers all channels: 88200 samples in stereo at 44100 Hz last one second.
    return static_cast<double>(m_samples.size()) / m_channels / m_sampleRate;
}

// The streaming flag has no effect: the whole file is loaded either way. A file that does not open
// gives null, and an odd last byte is dropped by the halving below.
std::shared_ptr<TSoundDataSource> TRawPcmBuilder::Create(const TString& name, bool)
{
    TFile file;
    if (!file.Open(name, TFileMode::Read))
    {
        return nullptr;
    }
    std::vector<std::int16_t> samples(static_cast<std::size_t>(file.GetLength()) / 2);
    file.Read(samples.data(), samples.size() * 2);
    return std::make_shared<TPcmSource>(std::move(samples), 2, 44100);
}

std::vector<std::int16_t> NumberedFrames(std::size_t frames)
{
    std::vector<std::int16_t> samples(frames * 2);
    for (std::size_t frame = 0; frame < frames; ++frame)
    {
        // Frame 0 gives 1, frame 28999 gives 29000 and frame 29000 gives 1 again. Zero never
        // occurs, so silence cannot pass for a frame.
        const auto number = static_cast<std::int16_t>(frame % 29000 + 1);
        samples[2 * frame] = number;
        samples[2 * frame + 1] = static_cast<std::int16_t>(-number);
    }
    return samples;
}

std::vector<std::int16_t> SineFrames(std::size_t frames, double amplitude)
{
    std::vector<std::int16_t> samples(frames * 2);
    for (std::size_t frame = 0; frame < frames; ++frame)
    {
        // Frame 25 is the positive peak and frame 75 the negative one; 44100 / 100 makes 441 Hz.
        const auto value =
            static_cast<std::int16_t>(std::lround(amplitude * std::sin(2 * M_PI * frame / 100.0)));
        samples[2 * frame] = value;
        samples[2 * frame + 1] = value;
    }
    return samples;
}

int Peak(const std::vector<std::int16_t>& samples, std::size_t from, std::size_t count)
{
    int peak = 0;
    // The default count needs its own case because adding it to from would wrap: from 10 would
    // give an end of 9 and no samples at all.
    const std::size_t end = std::min(samples.size(), count == SIZE_MAX ? samples.size() : from + count);
    for (std::size_t i = from; i < end; ++i)
    {
        // Widened to int first, so that -32768 has a positive counterpart.
        peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
    }
    return peak;
}

void SoundTest::SetUp()
{
    FileLayerTest::SetUp();
    TSound::RegisterAssetKind();
    // Static because the registration takes its address, which must stay valid after SetUp
    // returns.
    static TRawPcmBuilder rawPcm;
    RegisterSoundDataSourceBuilder("pcm", &rawPcm);
    DSoundDevice::SetHandStepped(true);
    // Reset before the clock starts using the counter, which is static and still holds the
    // previous test's time.
    SetTime(0);
    TClock::SetTimeSource(&SoundTest::Now);
}

void SoundTest::TearDown()
{
    TClock::SetTimeSource(nullptr);
    FileLayerTest::TearDown();
}

void SoundTest::WriteTone(const std::string& relative, double seconds)
{
    const std::filesystem::path path = m_folder / ("assets/" + relative);
    std::filesystem::create_directories(path.parent_path());
    WriteOggTone(path, 2, 44100, seconds, 441);
    BuildFileIndex();
}

void SoundTest::WritePcm(const std::string& relative, const std::vector<std::int16_t>& samples)
{
    Asset(relative, std::string(reinterpret_cast<const char*>(samples.data()), samples.size() * 2));
    BuildFileIndex();
}

std::vector<std::int16_t> SoundTest::Mix(std::size_t frames, const std::function<void()>& afterStep)
{
    constexpr std::size_t kStep = 441;
    std::vector<std::int16_t> output(frames * 2);
    Mixer& mixer = TSoundManagerData::GetDirectSound()->GetMixer();
    for (std::size_t done = 0; done < frames; done += kStep)
    {
        // The last step may be shorter: 1000 frames go as 441, 441 and 118. The offset is doubled
        // because each frame holds two samples.
        mixer.Mix(output.data() + 2 * done, std::min(kStep, frames - done));
        afterStep();
    }
    return output;
}

void SoundManagerTest::SetUp()
{
    SoundTest::SetUp();
    m_assets = std::make_unique<TAssetManager>();
    m_manager = std::make_unique<TSoundManager>();
}

void SoundManagerTest::TearDown()
{
    // The manager goes first, in reverse of SetUp, so the assets outlive it.
    m_manager.reset();
    m_assets.reset();
    SoundTest::TearDown();
}

std::shared_ptr<TSound> SoundManagerTest::LoadedSound(const char* name)
{
    std::shared_ptr<TSound> sound = TSound::GetSound(name, true);
    EXPECT_TRUE(sound && sound->GetLoadState() == TAsset::Loaded) << name;
    return sound;
}

std::vector<std::int16_t> SoundManagerTest::MixPolled(std::size_t frames)
{
    return Mix(frames, [this] { m_manager->Poll(); });
}

} // namespace HV50
