#include "core/files/FileIndexBuilder.h"
#include "tests/core/files/FileLayerTest.h"
#include "tools/demogen/DemoTunes.h"
#include "tools/oggtone/OggDecode.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>

namespace HV50
{
namespace
{

// The demo's sounds as the build made them and the game decodes them. The game plays effects and
// ambient loops at the sound level and music at the music level, both 0.75 for a new player
// (game/app/SoundLevels.h): at equal levels the balance between them is the files' own.

double Decibels(double power)
{
    return 10 * std::log10(std::max(power, 1e-20));
}

double Power(const std::vector<float>& samples, std::size_t from, std::size_t to)
{
    double sum = 0;
    for (std::size_t n = from; n < to; ++n)
        sum += static_cast<double>(samples[n]) * samples[n];
    return to > from ? sum / static_cast<double>(to - from) : 0;
}

// The loudest 50 ms, over both channels, in windows 10 ms apart.
double LoudestWindowDecibels(const DecodedOgg& sound)
{
    const auto width = static_cast<std::size_t>(sound.channels);
    const std::size_t window = static_cast<std::size_t>(sound.sampleRate / 20) * width;
    const std::size_t hop = static_cast<std::size_t>(sound.sampleRate / 100) * width;
    const std::vector<float>& samples = sound.interleaved;
    double loudest = 0;
    for (std::size_t from = 0; from == 0 || from + window <= samples.size(); from += hop)
        loudest = std::max(loudest, Power(samples, from, std::min(from + window, samples.size())) *
                                        static_cast<double>(std::min(window, samples.size())) /
                                        static_cast<double>(window));
    return Decibels(loudest);
}

// Music and an ambient loop playing together, each from its start and round again, for as long as
// the longer lasts.
DecodedOgg Together(const DecodedOgg& one, const DecodedOgg& other)
{
    const bool oneLonger = one.interleaved.size() >= other.interleaved.size();
    DecodedOgg both = oneLonger ? one : other;
    const std::vector<float>& shorter = (oneLonger ? other : one).interleaved;
    for (std::size_t n = 0; n < both.interleaved.size(); ++n)
        both.interleaved[n] += shorter[n % shorter.size()];
    return both;
}

// The share of the power above 4 kHz: two second-order Butterworth high passes in a row.
double ShareAbove4kHz(const DecodedOgg& sound)
{
    const double omega = 2 * M_PI * 4000.0 / sound.sampleRate;
    const double alpha = std::sin(omega) / (2 * M_SQRT1_2);
    const double cosine = std::cos(omega);
    const double a0 = 1 + alpha;
    const double b0 = (1 + cosine) / 2 / a0, b1 = -(1 + cosine) / a0, b2 = b0;
    const double a1 = -2 * cosine / a0, a2 = (1 - alpha) / a0;
    double total = 0, above = 0;
    const auto width = static_cast<std::size_t>(sound.channels);
    for (std::size_t channel = 0; channel < width; ++channel)
    {
        double x1[2] = {}, x2[2] = {}, y1[2] = {}, y2[2] = {};
        for (std::size_t n = channel; n < sound.interleaved.size(); n += width)
        {
            double value = sound.interleaved[n];
            total += value * value;
            for (int stage = 0; stage < 2; ++stage)
            {
                const double out =
                    b0 * value + b1 * x1[stage] + b2 * x2[stage] - a1 * y1[stage] - a2 * y2[stage];
                x2[stage] = x1[stage];
                x1[stage] = value;
                y2[stage] = y1[stage];
                y1[stage] = out;
                value = out;
            }
            above += value * value;
        }
    }
    return total > 0 ? above / total : 0;
}

// The demo's asset folder of the build, its archives mounted as the game mounts them.
class DemoMixTest : public FileLayerTest
{
protected:
    void SetUp() override
    {
        FileLayerTest::SetUp();
        ScanFolder(HV50_DEMO_ASSETS, "");
    }

    static DecodedOgg Sound(const std::string& name)
    {
        const std::optional<std::string> bytes = ReadAll(name.c_str());
        std::optional<DecodedOgg> decoded = bytes ? DecodeOgg(*bytes) : std::nullopt;
        EXPECT_TRUE(decoded && !decoded->interleaved.empty()) << name << " does not read";
        return decoded && !decoded->interleaved.empty() ? *decoded : DecodedOgg{2, 44100, {0.0f, 0.0f}};
    }

    // What plays under a level: its music and ambient loop as its script names them, and the main
    // menu's music on its own.
    static std::vector<std::pair<std::string, DecodedOgg>> Beds()
    {
        std::vector<std::pair<std::string, DecodedOgg>> beds;
        beds.emplace_back("main menu", Sound("audio/music/mainmenumusic.ogg"));
        const std::regex music("music\\s*=\\s*\"([^\"]+)\""), ambient("ambient\\s*=\\s*\"([^\"]+)\"");
        for (const auto& entry :
             std::filesystem::directory_iterator(std::string(HV50_DEMO_FOLDER) + "/scripts/levels"))
        {
            std::ifstream in(entry.path());
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            std::smatch tune, loop;
            if (std::regex_search(text, tune, music) && std::regex_search(text, loop, ambient))
                beds.emplace_back(entry.path().filename().string(), Together(Sound(tune[1]), Sound(loop[1])));
        }
        return beds;
    }
};

// Every effect a player causes, loudest 50 ms against the loudest bed's level over its whole loop;
// the puzzles' answers also ring above 4 kHz, where the ear is keenest.
TEST_F(DemoMixTest, EveryEffectAPlayerCausesStandsClearOverTheLoudestBed)
{
    struct Effect
    {
        const char* name;
        bool bright;
    };
    const Effect effects[] = {
        {"audio/click.ogg", false},       {"audio/sfx/find.ogg", false},  {"audio/sfx/subscene.ogg", false},
        {"audio/sfx/hint.ogg", false},    {"audio/sfx/print.ogg", false}, {"audio/sfx/hinge.ogg", false},
        {"audio/sfx/pulley.ogg", false},  {"audio/sfx/creak.ogg", false}, {"audio/sfx/rotate.ogg", false},
        {"audio/sfx/correct.ogg", false}, {"audio/sfx/lamp.ogg", false},  {"audio/sfx/slide.ogg", true},
        {"audio/sfx/swap.ogg", true},     {"audio/sfx/fit.ogg", true},    {"audio/sfx/fail.ogg", true},
        {"audio/sfx/wrong.ogg", true},
    };
    std::string loudestBed;
    double bedDecibels = -200;
    const std::vector<std::pair<std::string, DecodedOgg>> beds = Beds();
    EXPECT_GE(beds.size(), 13u) << "the main menu and every level with music";
    for (const auto& [name, bed] : beds)
    {
        const double level = Decibels(Power(bed.interleaved, 0, bed.interleaved.size()));
        if (level > bedDecibels)
            std::tie(loudestBed, bedDecibels) = std::tie(name, level);
    }
    for (const Effect& effect : effects)
    {
        SCOPED_TRACE(effect.name);
        const DecodedOgg sound = Sound(effect.name);
        EXPECT_GE(LoudestWindowDecibels(sound) - bedDecibels, 6.0) << "over " << loudestBed;
        if (effect.bright)
        {
            EXPECT_GE(Decibels(ShareAbove4kHz(sound)), -20.0) << "of its power above 4 kHz";
        }
    }
}

TEST_F(DemoMixTest, NoSoundReachesFullScaleAsDecoded)
{
    int sounds = 0;
    for (const std::string& name : Enumerate("audio", true))
    {
        const DecodedOgg sound = Sound(name);
        const float peak =
            std::fabs(*std::max_element(sound.interleaved.begin(), sound.interleaved.end(),
                                        [](float a, float b) { return std::fabs(a) < std::fabs(b); }));
        EXPECT_LE(peak, kPeakCeiling) << name;
        ++sounds;
    }
    EXPECT_GE(sounds, 40) << "every sound of the demo was read";
}

} // namespace
} // namespace HV50
