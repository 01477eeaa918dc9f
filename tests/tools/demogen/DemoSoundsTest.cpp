/*
 * Runs the sound maker on recipe files written to a test folder and looks at what it leaves on
 * disk. Sounds with an archive named on their line must end up inside that archive, the others as
 * files of their own, and both must load through the engine with the length asked for. Further
 * tests check that output is repeatable, and that a bad line is reported by file and number
 * without stopping the good ones.
 */
#include "tools/demogen/DemoSounds.h"

#include "core/files/FileIndexBuilder.h"
#include "core/sound/TSound.h"
#include "tests/core/sound/SoundTestSupport.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace HV50
{
namespace
{

namespace fs = std::filesystem;

using DemoSoundsTest = SoundManagerTest;

// Reads in binary so that no byte is translated. A file that cannot be opened gives an empty
// string, so callers must check the size before they trust a comparison.
std::string Bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The lines cover the forms a recipe may take: a comment line, an archive name at the end, uneven
// spacing, a comment after the words, an empty line, and a sound without an archive.
constexpr char kRecipe[] = "# sounds\n"
                           "audio/click.ogg 0.08 1200 sounds.kvp\n"
                           "audio/bell.ogg  0.5  660  sounds.kvp  # a comment\n"
                           "\n"
                           "audio/loose.ogg 0.25 440\n";

TEST_F(DemoSoundsTest, SoundsReadBackThroughTheEngineFromFilesAndTheArchive)
{
    const std::string recipe = m_folder.Write("recipe.txt", kRecipe);
    const fs::path assets = m_folder / "assets";
    fs::create_directories(assets);
    ASSERT_EQ(MakeSounds(recipe, assets.string()), 0);
    EXPECT_TRUE(fs::exists(assets / "sounds.kvp"));
    EXPECT_TRUE(fs::exists(assets / "audio/loose.ogg"));
    EXPECT_FALSE(fs::exists(assets / "audio/click.ogg")) << "archived sounds are in the archive only";
    // The working file must be gone too once the run is over.
    EXPECT_FALSE(fs::exists(assets / ".demogen-sound.ogg"));

    // The index is built only now, after the sounds have been written, so that it can include the
    // new files and the archive.
    BuildFileIndex();
    const std::pair<const char*, double> expected[] = {
        {"audio/click.ogg", 0.08}, {"audio/bell.ogg", 0.5}, {"audio/loose.ogg", 0.25}};
    for (const auto& [name, seconds] : expected)
    {
        const std::shared_ptr<TSound> sound = LoadedSound(name);
        ASSERT_TRUE(sound) << name;
        EXPECT_NEAR(sound->GetDuration(), seconds, 0.001) << name;
    }
}

TEST_F(DemoSoundsTest, TwoRunsGiveTheSameBytes)
{
    const std::string recipe = m_folder.Write("recipe.txt", kRecipe);
    const fs::path first = m_folder / "first";
    const fs::path second = m_folder / "second";
    fs::create_directories(first);
    fs::create_directories(second);
    ASSERT_EQ(MakeSounds(recipe, first.string()), 0);
    ASSERT_EQ(MakeSounds(recipe, second.string()), 0);
    for (const char* file : {"sounds.kvp", "audio/loose.ogg"})
    {
        const std::string bytes = Bytes(first / file);
        // Two missing files would both read as empty and compare equal; asking for more than 100
        // bytes rules that out.
        EXPECT_GT(bytes.size(), 100u) << file;
        EXPECT_EQ(bytes, Bytes(second / file)) << file;
    }
}

TEST_F(DemoSoundsTest, ABadRecipeFailsNamingFileAndLineAndStillMakesTheGoodSounds)
{
    const std::string recipe = m_folder.Write("bad.txt", "audio/good.ogg 0.1 440\n"
                                                         "audio/bad.ogg fast 440\n"
                                                         "../outside.ogg 0.1 440\n"
                                                         "audio/x.ogg 0.1 440 notanarchive.zip\n"
                                                         "audio/y.ogg 0.1 440 a.kvp extra\n"
                                                         "audio/z.ogg 0.1 30000\n");
    const fs::path out = m_folder / "out";
    fs::create_directories(out);
    // Only one capture of stderr can be open at a time, so this one is fetched before the next
    // begins further down.
    testing::internal::CaptureStderr();
    EXPECT_EQ(MakeSounds(recipe, out.string()), 1);
    const std::string errors = testing::internal::GetCapturedStderr();
    for (int line = 2; line <= 6; ++line)
        EXPECT_NE(errors.find(recipe + ":" + std::to_string(line) + ": not a sound line"), std::string::npos)
            << line << "\n"
            << errors;
    // The good first line must not be reported along with the bad ones.
    EXPECT_EQ(errors.find(":1:"), std::string::npos) << errors;
    EXPECT_TRUE(fs::exists(out / "audio/good.ogg"));
    EXPECT_FALSE(fs::exists(m_folder / "outside.ogg"));

    testing::internal::CaptureStderr();
    // A recipe file that does not exist also gives 1, but with a message of its own.
    EXPECT_EQ(MakeSounds(m_folder / "missing.txt", out.string()), 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot read"), std::string::npos);
}

} // namespace
} // namespace HV50
