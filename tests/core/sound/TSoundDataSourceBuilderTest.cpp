/*
 * Checks how a sound name becomes a file and then a playable source. Each test writes a file into
 * its folder and asks two questions: ResolveSoundFile tells which file the name stands for,
 * CreateSoundDataSource whether a source comes of it. The answers can differ, because a name may
 * resolve to a file that no source can be made from.
 */
#include "core/sound/TSoundDataSourceBuilder.h"
#include "tests/core/sound/OggFixture.h"

#include <gtest/gtest.h>

#include <fstream>

namespace HV50
{
namespace
{

using TSoundDataSourceBuilderTest = OggFileTest;

TEST_F(TSoundDataSourceBuilderTest, NamesResolveWithOrWithoutTheExtension)
{
    WriteOggTone(FilePath("tone.ogg"), 1, 22050, 0.5, 440);
    struct Case
    {
        const char* name;
        const char* resolved; // null: does not resolve
    };
    // An extension that is given is not swapped for another: "tone.wav" stays unresolved although
    // tone.ogg exists.
    const Case cases[] = {
        {"tone", "tone.ogg"},
        {"tone.ogg", "tone.ogg"},
        {"missing", nullptr},
        {"tone.wav", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const TString expected = c.resolved ? EngineName(c.resolved) : TString();
        EXPECT_EQ(ResolveSoundFile(EngineName(c.name)), expected);
        EXPECT_EQ(CreateSoundDataSource(EngineName(c.name), true) != nullptr, c.resolved != nullptr);
    }
}

TEST_F(TSoundDataSourceBuilderTest, ExtensionsMatchCaseSensitively)
{
    WriteOggTone(FilePath("loud.OGG"), 1, 22050, 0.5, 440);
    EXPECT_EQ(CreateSoundDataSource(EngineName("loud.OGG"), true), nullptr);
    // The file exists under exactly this name, so it resolves even though no source is made.
    EXPECT_EQ(ResolveSoundFile(EngineName("loud.OGG")), EngineName("loud.OGG"));
}

TEST_F(TSoundDataSourceBuilderTest, RegisteredExtensionDecidesEvenWhenItFails)
{
    // "bad.ogg" goes to the Ogg builder, which fails; "bad" alone finds "bad.ogg" the same way.
    std::ofstream(FilePath("bad.ogg")) << "not a sound";
    EXPECT_EQ(CreateSoundDataSource(EngineName("bad.ogg"), false), nullptr);
    EXPECT_EQ(CreateSoundDataSource(EngineName("bad"), false), nullptr);
    EXPECT_EQ(ResolveSoundFile(EngineName("bad")), EngineName("bad.ogg"));
}

} // namespace
} // namespace HV50
