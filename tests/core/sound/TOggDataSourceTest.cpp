#include "core/base/Settings.h"
#include "core/sound/TMemDataSource.h"
#include "core/sound/TOggDataSource.h"
#include "core/sound/TOggDataSourceBuilder.h"
#include "tests/core/sound/OggFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <vector>

namespace HV50
{
namespace
{

using TOggDataSourceTest = OggFileTest;

std::vector<std::int16_t> ReadSamples(TSoundDataSource& source, std::uint32_t position, std::uint32_t bytes)
{
    std::vector<std::int16_t> samples(bytes / 2);
    samples.resize(source.Read(samples.data(), position, bytes) / 2);
    return samples;
}

TEST_F(TOggDataSourceTest, BuilderDecodesShortOrRequestedSoundsAtLoad)
{
    struct Case
    {
        double seconds;
        bool streaming;
        bool keepUncompressed;
        bool decodedAtLoad;
    };
    const Case cases[] = {
        {1.5, false, false, true},
        {1.5, true, false, false},
        {3.0, false, false, false},
        {3.0, false, true, true},
        {3.0, true, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.seconds << " s, streaming " << c.streaming << ", keep "
                                        << c.keepUncompressed);
        const long frames = WriteOggTone(FilePath("tone.ogg"), 2, 44100, c.seconds, 440);
        SetSetting("keepogguncompressed", c.keepUncompressed ? "1" : "0");

        TOggDataSourceBuilder builder;
        const std::shared_ptr<TSoundDataSource> source = builder.Create(EngineName("tone.ogg"), c.streaming);

        ASSERT_TRUE(source);
        EXPECT_EQ(dynamic_cast<TMemDataSource*>(source.get()) != nullptr, c.decodedAtLoad);
        EXPECT_EQ(source->GetSize(), static_cast<std::uint64_t>(frames) * 4);
        EXPECT_EQ(source->GetChannels(), 2);
        EXPECT_EQ(source->GetSampleRate(), 44100);
        EXPECT_NEAR(source->GetDuration(), c.seconds, 1e-3);
    }
}

TEST_F(TOggDataSourceTest, DecodesTheEncodedTone)
{
    WriteOggTone(FilePath("tone.ogg"), 1, 22050, 1.5, 441);
    TOggDataSource source;
    ASSERT_TRUE(source.Open(EngineName("tone"), true)); // ".ogg" is added when the name fails

    const std::vector<std::int16_t> samples = ReadSamples(source, 0, static_cast<std::uint32_t>(source.GetSize()));

    ASSERT_EQ(samples.size(), 33075u);
    // One second from the middle: 882 zero crossings at about half of full scale.
    int crossings = 0;
    int peak = 0;
    for (std::size_t i = 5000; i < 5000 + 22050; ++i)
    {
        crossings += (samples[i] >= 0) != (samples[i - 1] >= 0);
        peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
    }
    EXPECT_NEAR(crossings, 882, 4);
    EXPECT_NEAR(peak, 16384, 1600);
}

TEST_F(TOggDataSourceTest, ReadsAtAnyPositionMatchTheSequentialDecode)
{
    for (int channels : {1, 2})
    {
        for (bool streaming : {true, false})
        {
            SCOPED_TRACE(testing::Message() << channels << " channels, streaming " << streaming);
            WriteOggTone(FilePath("tone.ogg"), channels, 22050, 3.0, 300);
            TOggDataSource reference;
            ASSERT_TRUE(reference.Open(EngineName("tone.ogg"), true));
            const auto size = static_cast<std::uint32_t>(reference.GetSize());
            const std::vector<std::int16_t> all = ReadSamples(reference, 0, size);
            ASSERT_EQ(all.size() * 2, size);

            TOggDataSource source;
            ASSERT_TRUE(source.Open(EngineName("tone.ogg"), streaming));
            const std::uint32_t frame = 2 * channels;
            for (std::uint32_t position : {frame * 40000, frame * 1234, 0u, 4000u, frame * 1234 + 4000})
            {
                const std::vector<std::int16_t> read = ReadSamples(source, position, 4000);
                const auto first = all.begin() + position / 2;
                EXPECT_TRUE(std::equal(read.begin(), read.end(), first, first + 2000)) << "at byte " << position;
            }
            EXPECT_EQ(ReadSamples(source, size - 100, 1000).size(), 50u);
        }
    }
}

TEST_F(TOggDataSourceTest, FilesThatAreNotOggVorbisDoNotOpen)
{
    std::ofstream(FilePath("noise.ogg")) << "not a sound at all";
    TOggDataSource source;
    EXPECT_FALSE(source.Open(EngineName("noise.ogg"), true));
    EXPECT_FALSE(source.Open(EngineName("noise.ogg"), false));
    EXPECT_FALSE(source.Open(EngineName("missing.ogg"), true));
    EXPECT_EQ(source.Read(nullptr, 0, 16), 0u);
}

} // namespace
} // namespace HV50
