#include "compat/DSoundDevice.h"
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
#include <optional>
#include <string>
#include <thread>
#include <vector>
#include <unistd.h>

namespace HV50
{
namespace
{

using namespace MixerTestSupport;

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

DevicePtr CreateDevice()
{
    DSoundDevice::SetHandStepped(false);
    DSoundDevice* device = nullptr;
    EXPECT_EQ(DirectSoundCreate8(nullptr, &device, nullptr), DS_OK);
    return DevicePtr(device);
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
    std::vector<std::int16_t> samples(std::filesystem::file_size(captured) / 2);
    std::ifstream(captured, std::ios::binary)
        .read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(samples.size() * 2));
    std::filesystem::remove(captured);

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

// The dummy driver plays nothing: its output ends without the two callbacks' drain an SDL
// device waits for (46 ms and more).
TEST(DSoundDeviceTest, TheDummyDriversOutputEndsWithoutADrain)
{
    ScopedEnvironment driver("SDL_AUDIODRIVER", "dummy");
    DevicePtr device = CreateDevice();
    ASSERT_TRUE(device);
    BufferPtr buffer = CreateStream(*device, 2, 44100);
    buffer->Play(0, 0, DSBPLAY_LOOPING);
    ASSERT_TRUE(WaitForCursor(*buffer, 4 * 441));
    buffer.reset();
    const auto start = std::chrono::steady_clock::now();
    device.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(40));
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
} // namespace HV50
