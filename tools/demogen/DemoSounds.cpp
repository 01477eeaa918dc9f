/*
 * Reads a list of sounds line by line and makes each one an Ogg Vorbis file or an entry in an
 * archive. MakeSounds gets the samples from a recipe or a plain tone, and WriteMastered encodes
 * them into one scratch file, which is then renamed into place or read back into an archive
 * writer. The writers are kept by name and written out after the last line. A line that fails is
 * counted and passed over, so the others are still made.
 */
#include "tools/demogen/DemoSounds.h"

#include "tools/demogen/DemoTunes.h"
#include "tools/demogen/SoundMastering.h"
#include "tools/kvppack/TArchiveWriter.h"
#include "tools/oggtone/OggPeak.h"
#include "tools/oggtone/OggToneWriter.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <utility>
#include <vector>

namespace HV50
{
namespace
{

namespace fs = std::filesystem;

constexpr int kChannels = 2;
constexpr int kSampleRate = 44100;

// A relative name that stays inside the folder.
bool IsPlainName(const std::string& name)
{
    // Two dots are refused anywhere, so a..b is turned down as well as ../b.
    return !name.empty() && name.front() != '/' && name.find("..") == std::string::npos &&
           name.find('\\') == std::string::npos;
}

bool IsArchiveName(const std::string& name)
{
    // The length test comes before the subtraction, which would wrap round on a shorter name, and
    // it also refuses a bare ".kvp".
    return IsPlainName(name) && name.find('/') == std::string::npos && name.size() > 4 &&
           name.compare(name.size() - 4, 4, ".kvp") == 0;
}

std::string ReadAll(const fs::path& path)
{
    // Binary mode keeps Windows from translating line ends inside the encoded sound.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Encodes the mastered samples, `channels` to a frame (a single channel is copied to every
// channel of the file). Vorbis rebuilds noisy sounds with peaks a little above their own, so a
// file whose decoded peak passes the ceiling is turned down by that overshoot and encoded again.
void WriteMastered(const fs::path& path, int channels, std::vector<float> samples)
{
    // Captures by reference, so each call encodes the samples as last scaled.
    const auto write = [&]
    {
        if (channels == 1)
            WriteOggSamples(path, kChannels, kSampleRate, samples);
        else
            WriteOggFrames(path, channels, kSampleRate, samples);
    };
    write();
    for (int pass = 0; pass < 3; ++pass)
    {
        const float peak = ReadOggPeak(path);
        if (peak <= kPeakCeiling)
            return;
        // The extra hundredth leaves room for the next encoding to differ: a peak 1.1 times the
        // ceiling gives a gain of 0.9. Gains add up over the passes, since the samples are scaled
        // in place.
        const float gain = kPeakCeiling / peak * 0.99f;
        for (float& sample : samples)
            sample *= gain;
        write();
    }
}

} // namespace

int MakeSounds(const std::string& description, const std::string& folder)
{
    std::ifstream lines(description);
    if (!lines)
    {
        std::fprintf(stderr, "demogen: cannot read %s\n", description.c_str());
        return 1;
    }
    // Lies in the output folder so that the rename need not cross file systems, where it would
    // fail.
    const fs::path scratch = fs::path(folder) / ".demogen-sound.ogg";
    std::map<std::string, TArchiveWriter> archives;
    std::string line;
    int lineNumber = 0;
    int failures = 0;
    while (std::getline(lines, line))
    {
        ++lineNumber;
        std::istringstream words(line.substr(0, line.find('#')));
        std::string name, what, archive, problem;
        if (!(words >> name))
            continue;
        std::vector<float> recipe;
        double seconds = 0;
        double frequency = 0;
        bool read = words >> what && IsPlainName(name);
        const bool synthesised = read && (what == "tune" || what == "ambient" || what == "effect");
        // The recipe takes its own words from the stream, leaving an archive name as the next one.
        if (synthesised)
            read = SynthesiseRecipe(what, words, kSampleRate, recipe, problem);
        else if (read)
        {
            // The second word was read as text to tell a recipe from a tone, so the seconds are
            // parsed from it here. The frequency must stay below 22050, half the sample rate.
            std::istringstream toneWords(what);
            read = static_cast<bool>(toneWords >> seconds) && static_cast<bool>(words >> frequency) &&
                   seconds > 0 && seconds <= 60 && frequency > 0 && frequency < kSampleRate / 2;
        }
        // With no word left this fails and leaves the archive empty, which means a plain file.
        words >> archive;
        std::string rest;
        if (!read || (!archive.empty() && !IsArchiveName(archive)) || (words >> rest))
        {
            std::fprintf(stderr, "demogen: %s:%d: not a sound line: %s%s%s\n", description.c_str(), lineNumber,
                         line.c_str(), problem.empty() ? "" : ": ", problem.c_str());
            ++failures;
            continue;
        }
        if (synthesised)
            WriteMastered(scratch, kRecipeChannels, std::move(recipe));
        else
        {
            std::vector<float> tone = ToneSamples(kSampleRate, seconds, frequency);
            // Only the tone is mastered here; a recipe comes back already mastered.
            MasterSound(tone, 1, kSampleRate, kEffectLoudness, kPeakCeiling, Playback::Once);
            WriteMastered(scratch, 1, std::move(tone));
        }
        std::error_code error;
        if (archive.empty())
        {
            const fs::path target = fs::path(folder) / name;
            // The rename overwrites this error, so a folder that could not be made shows up as a
            // failed rename.
            fs::create_directories(target.parent_path(), error);
            fs::rename(scratch, target, error);
        }
        else if (!archives[archive].AddFile(name, ReadAll(scratch)))
        {
            std::fprintf(stderr, "demogen: %s:%d: %s\n", description.c_str(), lineNumber,
                         archives[archive].GetError().c_str());
            ++failures;
        }
        if (error)
        {
            std::fprintf(stderr, "demogen: cannot write %s: %s\n", name.c_str(), error.message().c_str());
            ++failures;
        }
    }
    std::error_code ignored;
    // Still there if the last sound went into an archive.
    fs::remove(scratch, ignored);
    // Several lines may add to one archive, so writing waits until all are read.
    for (const auto& [name, writer] : archives)
    {
        if (!writer.WriteTo(fs::path(folder) / name))
        {
            std::fprintf(stderr, "demogen: cannot write %s: %s\n", name.c_str(), writer.GetError().c_str());
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}

} // namespace HV50
