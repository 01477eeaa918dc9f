#include "compat/CompatLog.h"
#include "compat/DSoundDevice.h"
#include "compat/MixerOutput.h"
#include "tests/compat/MixerTestSupport.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>
#include <unistd.h>

// Inside the helpers' namespace, so that they need no using-directive, which would reach the
// next files of a unity batch.
namespace HV50::MixerTestSupport
{
namespace
{

// Sets an environment variable for one test and puts the old value back.
class ScopedEnvironment
{
public:
    ScopedEnvironment(const char* name, const std::string& value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
        {
            m_old = old;
        }
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvironment()
    {
        if (m_old)
        {
            setenv(m_name, m_old->c_str(), 1);
        }
        else
        {
            unsetenv(m_name);
        }
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

// A device whose output is open.
DevicePtr CreateDevice()
{
    DSoundDevice::SetHandStepped(false);
    DSoundDevice* device = nullptr;
    EXPECT_EQ(DirectSoundCreate8(nullptr, &device, nullptr), DS_OK);
    if (device)
    {
        device->BeginOpeningOutput();
        EXPECT_TRUE(device->WaitForOutput());
    }
    return DevicePtr(device);
}

// Stereo frames whose left sample is the frame's number from 1 and whose right is its negative.
std::vector<std::int16_t> NumberedFrames(std::size_t frames)
{
    std::vector<std::int16_t> samples;
    for (std::size_t i = 1; i <= frames; ++i)
    {
        samples.push_back(static_cast<std::int16_t>(i));
        samples.push_back(static_cast<std::int16_t>(-static_cast<int>(i)));
    }
    return samples;
}

std::vector<std::int16_t> ReadCapture(const std::filesystem::path& file)
{
    std::vector<std::int16_t> samples(std::filesystem::file_size(file) / 2);
    std::ifstream(file, std::ios::binary)
        .read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(samples.size() * 2));
    std::filesystem::remove(file);
    return samples;
}

// Waits until the audio thread has played the buffer to `bytes`.
bool WaitForCursor(DSoundBuffer& buffer, std::uint32_t bytes)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline)
    {
        if (PlayCursor(buffer) >= bytes)
        {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST(DSoundDeviceTest, DiskDriverCapturesAToneAtTheOutputRate)
{
    const std::filesystem::path captured =
        std::filesystem::temp_directory_path() / ("hv50-mixer-" + std::to_string(getpid()) + ".raw");
    ScopedEnvironment driver("SDL_AUDIODRIVER", "disk");
    ScopedEnvironment file("SDL_DISKAUDIOFILE", captured.string());

    // 441 Hz at 22050 Hz mono: 50 source frames a period, heard as 100 output frames.
    constexpr double kFrequency = 441.0;
    constexpr double kAmplitude = 16000.0;
    std::vector<std::int16_t> tone(22050);
    for (std::size_t i = 0; i < tone.size(); ++i)
    {
        tone[i] = static_cast<std::int16_t>(std::lround(kAmplitude * std::sin(2 * M_PI * kFrequency * i / 22050)));
    }
    {
        DevicePtr device = CreateDevice();
        ASSERT_TRUE(device);
        BufferPtr buffer = CreateStream(*device, 1, 22050);
        WriteSamples(*buffer, 0, tone);
        buffer->Play(0, 0, DSBPLAY_LOOPING);
        ASSERT_TRUE(WaitForCursor(*buffer, 22050)); // half a second
    }

    // The driver writes the output format as it is: 16-bit stereo frames.
    const std::vector<std::int16_t> samples = ReadCapture(captured);

    // Skip the silence written before Play; then look at 0.2 s of the tone.
    auto start = std::find_if(samples.begin(), samples.end(), [](std::int16_t s) { return s != 0; });
    const std::size_t frames = 8820;
    ASSERT_GE(samples.end() - start, static_cast<std::ptrdiff_t>(frames * 2));
    int crossings = 0;
    int peak = 0;
    for (std::size_t i = 0; i < frames; ++i)
    {
        const std::int16_t left = start[static_cast<std::ptrdiff_t>(2 * i)];
        ASSERT_EQ(left, start[static_cast<std::ptrdiff_t>(2 * i + 1)]) << "frame " << i;
        peak = std::max(peak, std::abs(static_cast<int>(left)));
        if (i > 0 && (left >= 0) != (start[static_cast<std::ptrdiff_t>(2 * i - 2)] >= 0))
        {
            ++crossings;
        }
    }
    EXPECT_NEAR(crossings, 2 * kFrequency * frames / Mixer::kSampleRate, 2.0);
    EXPECT_NEAR(peak, kAmplitude, 50.0);
}

TEST(DSoundDeviceTest, WithoutAnOutputDeviceTheDummyDriverKeepsTimeGoing)
{
    ScopedEnvironment driver("SDL_AUDIODRIVER", "no-such-driver");
    DevicePtr device = CreateDevice();
    ASSERT_TRUE(device);
    EXPECT_STREQ(SDL_GetCurrentAudioDriver(), "dummy");

    BufferPtr buffer = CreateStream(*device, 2, 44100);
    buffer->Play(0, 0, DSBPLAY_LOOPING);
    EXPECT_TRUE(WaitForCursor(*buffer, 4 * 4410)); // a tenth of a second
}

TEST(DSoundDeviceTest, ClosingTheOutputAheadStopsItsTimeAndReleaseStillEnds)
{
    ScopedEnvironment driver("SDL_AUDIODRIVER", "dummy");
    DevicePtr device = CreateDevice();
    ASSERT_TRUE(device);
    BufferPtr buffer = CreateStream(*device, 2, 44100);
    buffer->Play(0, 0, DSBPLAY_LOOPING);
    ASSERT_TRUE(WaitForCursor(*buffer, 4 * 441));

    device->BeginClosingOutput();
    device->BeginClosingOutput(); // a second call changes nothing
    // Once closed, the output takes nothing more from the mixer: the cursor stands still.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool stopped = false;
    while (!stopped && std::chrono::steady_clock::now() < deadline)
    {
        const std::uint32_t before = PlayCursor(*buffer);
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        stopped = PlayCursor(*buffer) == before;
    }
    EXPECT_TRUE(stopped);
    buffer.reset();
    device.reset(); // waits for the close begun above
}

// The output opens only when asked, on a thread of its own; a buffer played before then is heard
// from the frame it was started at, none lost.
TEST(DSoundDeviceTest, TheOutputOpensWhenAskedAndPlaysWhatWasStartedBefore)
{
    const std::filesystem::path captured =
        std::filesystem::temp_directory_path() / ("hv50-late-output-" + std::to_string(getpid()) + ".raw");
    ScopedEnvironment driver("SDL_AUDIODRIVER", "disk");
    ScopedEnvironment file("SDL_DISKAUDIOFILE", captured.string());
    constexpr std::size_t kFrames = 4410;
    {
        DSoundDevice::SetHandStepped(false);
        DSoundDevice* created = nullptr;
        ASSERT_EQ(DirectSoundCreate8(nullptr, &created, nullptr), DS_OK);
        DevicePtr device(created);
        EXPECT_EQ(SDL_GetCurrentAudioDriver(), nullptr) << "creating the device opens no output";
        BufferPtr buffer = CreateStream(*device, 2, 44100);
        WriteSamples(*buffer, 0, NumberedFrames(kFrames));
        buffer->Play(0, 0, DSBPLAY_LOOPING);

        device->BeginOpeningOutput();
        device->BeginOpeningOutput(); // a second call changes nothing
        ASSERT_TRUE(device->WaitForOutput());
        EXPECT_STREQ(SDL_GetCurrentAudioDriver(), "disk");
        ASSERT_TRUE(WaitForCursor(*buffer, 4 * kFrames));
    }

    const std::vector<std::int16_t> samples = ReadCapture(captured);
    const auto first = std::find_if(samples.begin(), samples.end(), [](std::int16_t s) { return s != 0; });
    ASSERT_GE(samples.end() - first, static_cast<std::ptrdiff_t>(2 * kFrames));
    const std::vector<std::int16_t> expected = NumberedFrames(kFrames);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), first)) << "the output starts at the first frame";
}

// The dummy driver plays nothing: the output takes the mixer's sound on a thread of its own, not
// through an SDL device, which would drain for two callbacks' time when closed. Closing wakes that
// thread: the output's pause between two takes is an hour here, and closing does not wait it out.
TEST(DSoundDeviceTest, TheDummyDriversOutputIsNoDeviceAndEndsAtOnce)
{
    ScopedEnvironment driver("SDL_AUDIODRIVER", "dummy");
    auto mixer = std::make_shared<Mixer>();
    auto voice = std::make_shared<MixerVoice>(2, 44100, kStreamBytes, Mixer::kSampleRate);
    mixer->AddVoice(voice);
    voice->SetPlaying(true);
    constexpr std::uint32_t kOneTake = 4 * 1024;
    {
        MixerOutput output(mixer, {.dummyPeriod = std::chrono::hours(1), .beforeOpening = {}});
        output.BeginOpen();
        ASSERT_TRUE(output.WaitUntilOpen());
        EXPECT_FALSE(output.PlaysOnDevice());
        while (voice->GetPlayCursor() < kOneTake) // the first take comes at once
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(voice->GetPlayCursor(), kOneTake) << "no take after the first";
}

std::vector<std::string> g_soundOutputLines;

// An opening that does not end (a sound server that takes the connection and never answers) holds
// up no quit: closing waits for it only so long, then leaves it to end by itself. When it does end,
// it lets go of what it opened. An opening that ends within the wait is waited for and closed.
TEST(DSoundDeviceTest, ClosingWaitsForTheOpeningOnlySoLong)
{
    ScopedEnvironment driver("SDL_AUDIODRIVER", "dummy");
    auto mixer = std::make_shared<Mixer>();
    {
        MixerOutput output(mixer, {.openingWait = std::chrono::hours(1), .beforeOpening = {}});
        output.BeginOpen();
    }
    EXPECT_EQ(SDL_GetCurrentAudioDriver(), nullptr) << "the opening was waited for and closed";

    std::promise<void> answer;
    std::shared_future<void> answered = answer.get_future().share();
    SetCompatLogSink([](const char* line) { g_soundOutputLines.push_back(line); });
    {
        MixerOutput output(mixer, {.openingWait = std::chrono::milliseconds(0),
                                   .beforeOpening = [answered] { answered.wait(); }});
        output.BeginOpen();
        output.BeginClose(); // returns at once: the opening is left to the destructor
    }
    SetCompatLogSink(nullptr);
    ASSERT_EQ(g_soundOutputLines.size(), 1u);
    EXPECT_EQ(g_soundOutputLines[0], "Sound output: the device did not open within 0 ms; closing goes on without it");
    EXPECT_GT(mixer.use_count(), 1) << "the opening thread still holds the output";

    answer.set_value();
    while (mixer.use_count() > 1) // the opening thread has ended and let go of the output
        std::this_thread::yield();
    EXPECT_EQ(SDL_GetCurrentAudioDriver(), nullptr) << "the late opening let go of the driver it took";
}

// An output whose start of the audio driver never returns (a sound server that takes the
// connection and never answers) keeps no other output waiting: one opened meanwhile gives up after
// its own opening wait and opens nothing. Once the start returns, outputs share the driver again.
TEST(DSoundDeviceTest, ADriverStartThatDoesNotReturnKeepsNoOtherOutputWaiting)
{
    ScopedEnvironment driver("SDL_AUDIODRIVER", "dummy");
    auto mixer = std::make_shared<Mixer>();
    std::promise<void> starting;
    std::promise<void> answer;
    std::shared_future<void> answered = answer.get_future().share();
    MixerOutput stuck(mixer, {.beforeOpening = {},
                              .startingDriver = [&starting, answered]
                              {
                                  starting.set_value();
                                  answered.wait();
                              }});
    stuck.BeginOpen();
    starting.get_future().wait();

    SetCompatLogSink([](const char* line) { g_soundOutputLines.push_back(line); });
    g_soundOutputLines.clear();
    {
        MixerOutput later(mixer, {.openingWait = std::chrono::milliseconds(1), .beforeOpening = {}});
        later.BeginOpen();
        EXPECT_FALSE(later.WaitUntilOpen());
    }
    SetCompatLogSink(nullptr);
    ASSERT_FALSE(g_soundOutputLines.empty());
    EXPECT_NE(g_soundOutputLines.back().find("another sound output is still starting or ending the audio driver"),
              std::string::npos)
        << g_soundOutputLines.back();

    answer.set_value();
    EXPECT_TRUE(stuck.WaitUntilOpen());
    MixerOutput next(mixer);
    next.BeginOpen();
    EXPECT_TRUE(next.WaitUntilOpen());
}

TEST(DSoundDeviceTest, ClosingAheadWithoutAnOutputChangesNothing)
{
    DevicePtr device = CreateHandSteppedDevice();
    ASSERT_TRUE(device);
    device->BeginClosingOutput();
    BufferPtr buffer = CreateStream(*device, 2, 44100);
    buffer->Play(0, 0, DSBPLAY_LOOPING);
    std::vector<std::int16_t> output(2 * 441);
    device->GetMixer().Mix(output.data(), 441);
    EXPECT_EQ(PlayCursor(*buffer), 4u * 441);
}

} // namespace
} // namespace HV50::MixerTestSupport
