/*
 * Turns recipes for tunes, ambience and effects into stereo samples and measures them: length,
 * peak, loudness, likeness of the two sides, and the step from the last sample back to the first.
 * The small functions at the top do the measuring on plain sample vectors, and CheckLevelsAndSides
 * joins them into the check shared by the fixed recipes and the demo's own list. Later tests cover
 * repeatability, bad recipes and the way through the sound maker and the engine.
 */
#include "tools/demogen/DemoTunes.h"

#include "core/files/FileIndexBuilder.h"
#include "core/sound/TSound.h"
#include "tests/core/sound/SoundTestSupport.h"
#include "tools/demogen/DemoSounds.h"

#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <numeric>
#include <sstream>

namespace HV50
{
namespace
{

constexpr int kRate = 44100;

// Takes the first word off as the kind and leaves the stream at the arguments, as SynthesiseRecipe
// expects. A failure is recorded but does not stop the test, so the caller still gets whatever
// samples there are.
std::vector<float> Synthesise(const std::string& recipe)
{
    std::istringstream words(recipe);
    std::string kind, error;
    words >> kind;
    std::vector<float> samples;
    EXPECT_TRUE(SynthesiseRecipe(kind, words, kRate, samples, error)) << recipe << ": " << error;
    return samples;
}

// The samples of the channels take turns, so one side is every kRecipeChannels-th value, starting
// at the channel's own number.
std::vector<float> Channel(const std::vector<float>& interleaved, int channel)
{
    std::vector<float> samples;
    for (std::size_t n = static_cast<std::size_t>(channel); n < interleaved.size(); n += kRecipeChannels)
        samples.push_back(interleaved[n]);
    return samples;
}

// Takes the size without the sign, so a deep negative swing counts as much as a positive one. No
// samples give 0.
float Peak(const std::vector<float>& samples)
{
    float peak = 0;
    for (const float sample : samples)
        peak = std::max(peak, std::fabs(sample));
    return peak;
}

// The root of the mean square, summed in double so that long recordings do not lose small terms.
// The samples must not be empty, since their number is the divisor.
double Rms(const std::vector<float>& samples)
{
    double sum = 0;
    for (const float sample : samples)
        sum += static_cast<double>(sample) * sample;
    return std::sqrt(sum / static_cast<double>(samples.size()));
}

// Level 1 is 0 dB, a half is about -6 dB and a tenth is -20 dB; a level of 0 gives minus infinity.
double Decibels(double level)
{
    return 20 * std::log10(level);
}

// How alike the two channels are: 1 when they are the same.
double Correlation(const std::vector<float>& left, const std::vector<float>& right)
{
    double both = 0;
    for (std::size_t n = 0; n < left.size(); ++n)
        both += static_cast<double>(left[n]) * right[n];
    // Dividing by both levels takes loudness out of the result, so a side that is merely a quieter
    // copy of the other still gives 1. Both sides must be of the same length and neither may be
    // silent.
    return both / (Rms(left) * Rms(right) * static_cast<double>(left.size()));
}

// The level a recipe of the kind is made at.
float LoudnessOf(const std::string& recipe)
{
    // The text up to the first space is the kind, and anything that is neither a tune nor ambience
    // is measured as an effect.
    const std::string kind = recipe.substr(0, recipe.find(' '));
    return kind == "tune" ? kMusicLoudness : kind == "ambient" ? kAmbientLoudness : kEffectLoudness;
}

// No sample passes the ceiling. The loops (tunes and ambience) come within 2 dB of their kind's
// loudness, the limiting they take to get there eating a little of it; they differ between left
// and right, each side about as loud as the other. The effects, short bursts a limiter can only
// raise so far, still sit above the ambience.
void CheckLevelsAndSides(const std::string& recipe, const std::vector<float>& samples)
{
    // Adds the recipe to each failure message below, as the same checks run for many recipes.
    SCOPED_TRACE(recipe);
    EXPECT_LE(Peak(samples), kPeakCeiling);
    // The 0.1 dB leaves room for rounding only: a recipe may fall short of its level but not go
    // over it.
    EXPECT_LE(Decibels(Rms(samples)), Decibels(LoudnessOf(recipe)) + 0.1);
    if (recipe.rfind("effect", 0) == 0)
    {
        EXPECT_GT(Decibels(Rms(samples)), Decibels(kAmbientLoudness) - 2.0);
        // Effects stop here, so the comparison of the two sides is made for loops alone.
        return;
    }
    EXPECT_GT(Decibels(Rms(samples)), Decibels(LoudnessOf(recipe)) - 2.0);
    const std::vector<float> left = Channel(samples, 0);
    const std::vector<float> right = Channel(samples, 1);
    EXPECT_LT(Correlation(left, right), 0.95) << "the two sides differ";
    EXPECT_NEAR(Decibels(Rms(left)), Decibels(Rms(right)), 3.0) << "neither side is much louder";
}

// One recipe with the length it must have. The loops flag picks the check on its end: a loop must
// join up with its beginning, the others must fade to silence.
struct Recipe
{
    const char* text;
    double seconds;
    bool loops;
};

// A tune is twice its progression, four beats a chord; ambient loops last as long as asked.
const Recipe kRecipes[] = {
    {"tune 120 C major I-IV 1", 8.0, true},
    {"tune 90 Eb minor i-VI-III-VII 7", 8 * 4 * 60.0 / 90, true},
    {"ambient 4 waves", 4.0, true},
    {"ambient 3 wind", 3.0, true},
    {"ambient 3 rain", 3.0, true},
    {"ambient 5 storm", 5.0, true},
    {"ambient 2 room", 2.0, true},
    {"ambient 3 clock", 3.0, true},
    {"effect chime", 2.2, false},
    {"effect thunder", 3.5, false},
    {"effect rattle", 0.6, false},
    {"effect latch", 0.45, false},
    {"effect slide", 0.45, false},
    {"effect swap", 0.35, false},
    {"effect miss", 0.35, false},
};

TEST(DemoTunes, EachRecipeHasItsLengthAndTheLoudnessOfItsKindInStereo)
{
    for (const Recipe& recipe : kRecipes)
    {
        const std::vector<float> samples = Synthesise(recipe.text);
        // Checked before the division below, which would hide a half-finished pair of samples.
        ASSERT_EQ(samples.size() % kRecipeChannels, 0u) << recipe.text;
        // Pairs of samples over the rate give seconds. At 120 beats a minute, I-IV is 2 chords x 4
        // beats x 2 rounds = 16 beats of half a second, so 8 seconds or 352800 pairs; the
        // tolerance is about 44 pairs.
        EXPECT_NEAR(static_cast<double>(samples.size() / kRecipeChannels) / kRate, recipe.seconds, 0.001)
            << recipe.text;
        CheckLevelsAndSides(recipe.text, samples);
    }
    // The music heard at -28.5 dBFS at a new player's level 0.75, which plays 12.5 dB down, a bed
    // the effects stand clear of; the effects aimed clearly above the ambience.
    EXPECT_NEAR(Decibels(kMusicLoudness) - 12.5, -28.5, 1.0);
    // Kept as a relation between the constants, so that raising the ambience alone cannot drown
    // the effects unnoticed.
    EXPECT_GE(Decibels(kEffectLoudness) - Decibels(kAmbientLoudness), 10.0);
    EXPECT_LT(kAmbientLoudness, kMusicLoudness);
}

// Every recipe of the demo's own list, as the build renders it.
TEST(DemoTunes, TheDemosMusicLoopsAndEffectsSitAtTheirLevelsInStereo)
{
    std::ifstream list(std::string(HV50_DEMO_FOLDER) + "/sounds.txt");
    ASSERT_TRUE(list);
    int recipes = 0;
    for (std::string line; std::getline(list, line);)
    {
        // Cuts off a comment. Without a # the search gives npos, and substr then takes the whole
        // line.
        std::istringstream words(line.substr(0, line.find('#')));
        std::string name, kind;
        // Skips empty lines and plain tones, whose second word is a number and not a kind.
        if (!(words >> name >> kind) || (kind != "tune" && kind != "ambient" && kind != "effect"))
            continue;
        std::string recipe = kind;
        // Puts the recipe together again up to the archive name, which belongs to the list and not
        // to the recipe: "audio/tune.ogg tune 120 C major I-IV 1 sounds.kvp" gives "tune 120 C
        // major I-IV 1".
        for (std::string word; words >> word && word.find(".kvp") == std::string::npos;)
            recipe += " " + word;
        SCOPED_TRACE(name);
        CheckLevelsAndSides(recipe, Synthesise(recipe));
        ++recipes;
    }
    // Without this count the test would pass on a list in which no line was recognised.
    EXPECT_GE(recipes, 20) << "the list's tunes, loops and effects were all read";
}

TEST(DemoTunes, LoopsRunFromTheirLastSampleIntoTheirFirstWithoutAClick)
{
    for (const Recipe& recipe : kRecipes)
    {
        const std::vector<float> both = Synthesise(recipe.text);
        for (const int side : {0, 1})
        {
            const std::vector<float> samples = Channel(both, side);
            // The mean below divides by one less than the number of samples, and front and back
            // need samples to read.
            ASSERT_GT(samples.size(), 2u) << recipe.text;
            double steps = 0;
            for (std::size_t n = 1; n < samples.size(); ++n)
                steps += std::fabs(samples[n] - samples[n - 1]);
            // The usual step between neighbouring samples is the measure for the join, so a lively
            // sound may jump further than a calm one before it counts as a click.
            const double meanStep = steps / static_cast<double>(samples.size() - 1);
            const double join = std::fabs(samples.front() - samples.back());
            // The 1e-4 keeps the limit above zero for very quiet loops. Sounds that do not loop
            // are held to an end near zero instead, since nothing follows to hide a sudden stop.
            if (recipe.loops)
                EXPECT_LT(join, 4 * meanStep + 1e-4) << recipe.text << ": the join jumps " << join;
            else
                EXPECT_LT(std::fabs(samples.back()), 1e-3) << recipe.text << " ends in silence";
        }
    }
}

TEST(DemoTunes, TheSameRecipeGivesTheSameMusicAndAnotherSeedAnother)
{
    // The last number is the seed. Equal recipes must agree sample for sample, while changing only
    // the seed or only the key must change the result.
    EXPECT_EQ(Synthesise("tune 100 D dorian i-IV 3"), Synthesise("tune 100 D dorian i-IV 3"));
    EXPECT_NE(Synthesise("tune 100 D dorian i-IV 3"), Synthesise("tune 100 D dorian i-IV 4"));
    EXPECT_NE(Synthesise("tune 100 D dorian i-IV 3"), Synthesise("tune 100 A dorian i-IV 3"));
}

TEST(DemoTunes, ARecipeThatDoesNotReadSaysWhy)
{
    // The faults in turn: a tempo of 10, a key H, a mode and a chord that are not known, a missing
    // seed, an ambience of 1 second, an unknown ambience, an unknown effect and an unknown kind.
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
        // Failing is not enough: the reason must be filled in too.
        EXPECT_FALSE(error.empty()) << recipe;
    }
}

using DemoTunesSoundsTest = SoundManagerTest;

TEST_F(DemoTunesSoundsTest, RecipesInTheSoundsListReadBackThroughTheEngine)
{
    // Mixes the three forms in one list: a recipe that goes into an archive, a recipe kept as a
    // file of its own, and a plain tone given by numbers. The archive name after the seed must not
    // be taken for part of the tune.
    const std::string list =
        m_folder.Write("sounds.txt", "audio/tune.ogg tune 120 C major I-IV 1 sounds.kvp\n"
                                     "audio/loop.ogg ambient 3 rain\n"
                                     "audio/tone.ogg 0.25 440\n");
    const std::filesystem::path assets = m_folder / "assets";
    std::filesystem::create_directories(assets);
    ASSERT_EQ(MakeSounds(list, assets.string()), 0);
    // Comes after MakeSounds, so that the index is built from a folder that already holds the
    // sounds.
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
