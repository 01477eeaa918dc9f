#include "tools/demogen/DemoTunes.h"

#include "core/files/FileIndexBuilder.h"
#include "core/sound/TSound.h"
#include "tests/core/sound/SoundTestSupport.h"
#include "tools/demogen/DemoSounds.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numeric>
#include <sstream>

namespace HV50
{
namespace
{

constexpr int kRate = 44100;

std::vector<float> Synthesise(const std::string& recipe)
{
    std::istringstream words(recipe);
    std::string kind, error;
    words >> kind;
    std::vector<float> samples;
    EXPECT_TRUE(SynthesiseRecipe(kind, words, kRate, samples, error)) << recipe << ": " << error;
    return samples;
}

float Peak(const std::vector<float>& samples)
{
    float peak = 0;
    for (const float sample : samples)
        peak = std::max(peak, std::fabs(sample));
    return peak;
}

struct Recipe
{
    const char* text;
    float peak;
    double seconds;
    bool loops;
};

// A tune is twice its progression, four beats a chord; ambient loops last as long as asked.
const Recipe kRecipes[] = {
    {"tune 120 C major I-IV 1", kMusicPeak, 8.0, true},
    {"tune 90 Eb minor i-VI-III-VII 7", kMusicPeak, 8 * 4 * 60.0 / 90, true},
    {"ambient 4 waves", kAmbientPeak, 4.0, true},
    {"ambient 3 wind", kAmbientPeak, 3.0, true},
    {"ambient 3 rain", kAmbientPeak, 3.0, true},
    {"ambient 5 storm", kAmbientPeak, 5.0, true},
    {"ambient 2 room", kAmbientPeak, 2.0, true},
    {"ambient 3 clock", kAmbientPeak, 3.0, true},
    {"effect chime", kEffectPeak, 2.2, false},
    {"effect thunder", kEffectPeak, 3.5, false},
    {"effect rattle", kEffectPeak, 0.6, false},
};

TEST(DemoTunes, EachRecipeHasItsLengthAndPeaksAtItsKindsLevelMusicBelowTheEffects)
{
    for (const Recipe& recipe : kRecipes)
    {
        const std::vector<float> samples = Synthesise(recipe.text);
        EXPECT_NEAR(static_cast<double>(samples.size()) / kRate, recipe.seconds, 0.001) << recipe.text;
        EXPECT_NEAR(Peak(samples), recipe.peak, 1e-4) << recipe.text;
    }
    EXPECT_LT(kAmbientPeak, kMusicPeak);
    EXPECT_LT(kMusicPeak, kEffectPeak);
}

TEST(DemoTunes, LoopsRunFromTheirLastSampleIntoTheirFirstWithoutAClick)
{
    for (const Recipe& recipe : kRecipes)
    {
        const std::vector<float> samples = Synthesise(recipe.text);
        ASSERT_GT(samples.size(), 2u) << recipe.text;
        double steps = 0;
        for (std::size_t n = 1; n < samples.size(); ++n)
            steps += std::fabs(samples[n] - samples[n - 1]);
        const double meanStep = steps / static_cast<double>(samples.size() - 1);
        const double join = std::fabs(samples.front() - samples.back());
        if (recipe.loops)
            EXPECT_LT(join, 4 * meanStep + 1e-4) << recipe.text << ": the join jumps " << join;
        else
            EXPECT_LT(std::fabs(samples.back()), 1e-3) << recipe.text << " ends in silence";
    }
}

TEST(DemoTunes, TheSameRecipeGivesTheSameMusicAndAnotherSeedAnother)
{
    EXPECT_EQ(Synthesise("tune 100 D dorian i-IV 3"), Synthesise("tune 100 D dorian i-IV 3"));
    EXPECT_NE(Synthesise("tune 100 D dorian i-IV 3"), Synthesise("tune 100 D dorian i-IV 4"));
    EXPECT_NE(Synthesise("tune 100 D dorian i-IV 3"), Synthesise("tune 100 A dorian i-IV 3"));
}

TEST(DemoTunes, ARecipeThatDoesNotReadSaysWhy)
{
    const char* const bad[] = {
        "tune 10 C major I-IV 1",
        "tune 100 H major I-IV 1",
        "tune 100 C lydian I-IV 1",
        "tune 100 C major I-X 1",
        "tune 100 C major I-IV",
        "ambient 1 waves",
        "ambient 10 surf",
        "effect bang",
        "melody 1 2 3",
    };
    for (const char* recipe : bad)
    {
        std::istringstream words(recipe);
        std::string kind, error;
        words >> kind;
        std::vector<float> samples;
        EXPECT_FALSE(SynthesiseRecipe(kind, words, kRate, samples, error)) << recipe;
        EXPECT_FALSE(error.empty()) << recipe;
    }
}

using DemoTunesSoundsTest = SoundManagerTest;

TEST_F(DemoTunesSoundsTest, RecipesInTheSoundsListReadBackThroughTheEngine)
{
    const std::string list =
        m_folder.Write("sounds.txt", "audio/tune.ogg tune 120 C major I-IV 1 sounds.kvp\n"
                                     "audio/loop.ogg ambient 3 rain\n"
                                     "audio/tone.ogg 0.25 440\n");
    const std::filesystem::path assets = m_folder / "assets";
    std::filesystem::create_directories(assets);
    ASSERT_EQ(MakeSounds(list, assets.string()), 0);
    BuildFileIndex();
    const std::pair<const char*, double> expected[] = {
        {"audio/tune.ogg", 8.0}, {"audio/loop.ogg", 3.0}, {"audio/tone.ogg", 0.25}};
    for (const auto& [name, seconds] : expected)
    {
        const std::shared_ptr<TSound> sound = LoadedSound(name);
        ASSERT_TRUE(sound) << name;
        EXPECT_NEAR(sound->GetDuration(), seconds, 0.001) << name;
    }
}

} // namespace
} // namespace HV50
