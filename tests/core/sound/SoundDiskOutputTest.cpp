#include "compat/DSoundDevice.h"
#include "core/sound/TSoundManagerData.h"
#include "core/sound/TSoundInstance.h"
#include "tests/core/sound/SoundTestSupport.h"

#include <SDL.h>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

namespace HV50
{
namespace
{

using namespace std::chrono_literals;

using SoundDiskOutputTest = SoundTest;

// A sound found by name in the asset folder, played through the sound manager on SDL's "disk"
// driver, which writes the mixed output to a file in real time. It is played before the output
// opens, as the game's first sounds are, and is heard whole once it has.
TEST_F(SoundDiskOutputTest, PlayedSoundIsInTheCapturedOutput)
{
    const std::string captured = m_folder / "captured.raw";
    ScopedEnvironment environment;
    environment.Set("SDL_AUDIODRIVER", "disk");
    environment.Set("SDL_DISKAUDIOFILE", captured.c_str());
    DSoundDevice::SetHandStepped(false);
    TClock::SetTimeSource(nullptr);

    constexpr double kSeconds = 0.5;
    WriteTone("sounds/tone.ogg", kSeconds);
    {
        TAssetManager assets;
        TSoundManager manager;
        const std::shared_ptr<TSound> sound = TSound::GetSound("sounds/tone", true);
        ASSERT_TRUE(sound);
        std::shared_ptr<TSoundInstance> instance = sound->CreateInstance(false, 0);
        ASSERT_TRUE(instance);
        TCountingCallBack callBack;
        instance->SetCallBack(&callBack);
        EXPECT_EQ(SDL_GetCurrentAudioDriver(), nullptr);
        manager.BeginOpeningOutput();
        ASSERT_TRUE(TSoundManagerData::GetDirectSound()->WaitForOutput());
        ASSERT_STREQ(SDL_GetCurrentAudioDriver(), "disk");

        // Played out: announced on this thread, and dropped by the manager.
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while ((callBack.calls == 0 || instance.use_count() > 1) &&
               std::chrono::steady_clock::now() < deadline)
        {
            manager.Update();
            std::this_thread::sleep_for(10ms);
        }
        EXPECT_EQ(callBack.calls, 1);
        EXPECT_EQ(instance.use_count(), 1);
    }

    std::vector<std::int16_t> samples(std::filesystem::file_size(captured) / 2);
    std::ifstream(captured, std::ios::binary)
        .read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(samples.size() * 2));
    // The tone is half of full scale; the output around it is silent.
    const auto loud = [](std::int16_t sample) { return std::abs(sample) > 2000; };
    const auto first = std::find_if(samples.begin(), samples.end(), loud);
    const auto last = std::find_if(samples.rbegin(), samples.rend(), loud);
    ASSERT_NE(first, samples.end());
    const auto frames = static_cast<double>((samples.rend() - last) - (first - samples.begin())) / 2;
    EXPECT_NEAR(frames, kSeconds * 44100, 200);
    EXPECT_NEAR(Peak(samples), 16384, 800);

    int crossings = 0;
    for (auto it = first + 2; it < last.base(); it += 2)
    {
        if ((*it >= 0) != (*(it - 2) >= 0))
        {
            ++crossings;
        }
    }
    EXPECT_NEAR(crossings, 2 * 441 * kSeconds, 4);
}

} // namespace
} // namespace HV50
