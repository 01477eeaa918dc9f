/*
 * Checks that Ogg Vorbis files decode to the expected samples from any tested position, and that
 * the builder picks correctly between decoding into memory and reading as it goes. Each test
 * writes a tone of known rate, length and pitch into its folder and opens it by engine name, so
 * sizes, zero crossings and peaks can be worked out beforehand. ClaimLastGranule alters a finished
 * file so that its stated length and its content disagree. Read takes positions and counts in
 * bytes, while ReadSamples returns 16-bit samples.
 */
#include "core/sound/TOggDataSource.h"

#include "core/base/Settings.h"
#include "core/sound/TMemDataSource.h"
#include "core/sound/TOggDataSourceBuilder.h"
#include "tests/core/sound/OggFixture.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <ogg/ogg.h>
#include <string>
#include <vector>

namespace HV50
{
namespace
{

using TOggDataSourceTest = OggFileTest;

// Rewrites the granule position of the file's last page, from which the decoder takes the sound's
// length, and the page's checksum to match.
void ClaimLastGranule(const std::filesystem::path& path, ogg_int64_t granule)
{
    std::string bytes;
    {
        // The inner scope closes the input before the same path is opened for writing.
        std::ifstream input(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(input), {});
    }
    // Ogg pages begin with this capture pattern, so the last match is taken as the start of the
    // last page.
    const std::size_t start = bytes.rfind("OggS");
    // A failed assertion returns from this helper only; the calling test carries on.
    ASSERT_NE(start, std::string::npos);
    auto* header = reinterpret_cast<unsigned char*>(bytes.data() + start);
    for (int index = 0; index < 8; ++index)
    {
        // The granule position fills header bytes 6 to 13, lowest byte first: 0x0102 puts 02 in
        // byte 6 and 01 in byte 7.
        header[6 + index] = static_cast<unsigned char>(static_cast<std::uint64_t>(granule) >> (8 * index));
    }
    ogg_page page;
    page.header = header;
    // The fixed part of the header is 27 bytes, and its last byte counts the segments, each with
    // one byte in the table that follows. Five segments make a header of 32 bytes.
    page.header_len = 27 + header[26];
    page.body = header + page.header_len;
    page.body_len = static_cast<long>(bytes.size() - start) - page.header_len;
    // The checksum covers the header too, so it must be computed after the granule is rewritten;
    // the decoder would reject the page otherwise.
    ogg_page_checksum_set(&page);
    std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::int16_t> ReadSamples(TSoundDataSource& source, std::uint32_t position, std::uint32_t bytes)
{
    std::vector<std::int16_t> samples(bytes / 2);
    // Cut to what was delivered, so a short read shows up as a smaller vector.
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
    // A streaming request wins over both length and setting. Without one, 1.5 s is decoded at load
    // and 3.0 s only when the setting asks for it, so the length limit lies between the two.
    const Case cases[] = {
        {1.5, false, false, true}, {1.5, true, false, false}, {3.0, false, false, false},
        {3.0, false, true, true},  {3.0, true, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << c.seconds << " s, streaming " << c.streaming << ", keep " << c.keepUncompressed);
        const long frames = WriteOggTone(FilePath("tone.ogg"), 2, 44100, c.seconds, 440);
        SetSetting("keepogguncompressed", c.keepUncompressed ? "1" : "0");

        TOggDataSourceBuilder builder;
        const std::shared_ptr<TSoundDataSource> source = builder.Create(EngineName("tone.ogg"), c.streaming);

        ASSERT_TRUE(source);
        EXPECT_EQ(dynamic_cast<TMemDataSource*>(source.get()) != nullptr, c.decodedAtLoad);
        // Two channels of 2 bytes make 4 bytes a frame: 1.5 s is 66150 frames, or 264600 bytes.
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

    const std::vector<std::int16_t> samples =
        ReadSamples(source, 0, static_cast<std::uint32_t>(source.GetSize()));

    // 1.5 s at 22050 Hz in mono.
    ASSERT_EQ(samples.size(), 33075u);
    // One second from the middle: 882 zero crossings at about half of full scale.
    int crossings = 0;
    int peak = 0;
    // Starting at 5000 skips the beginning of the tone and keeps i - 1 in range. The 22050 samples
    // are one second, in which 441 Hz crosses zero twice a period.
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
            // The order forces jumps back and forth. Reading 4000 bytes at 0 and then at 4000 also
            // covers a plain continuation, while the last position continues the second read after
            // others have come between.
            for (std::uint32_t position : {frame * 40000, frame * 1234, 0u, 4000u, frame * 1234 + 4000})
            {
                const std::vector<std::int16_t> read = ReadSamples(source, position, 4000);
                const auto first = all.begin() + position / 2;
                // The form with both ends also compares lengths, so a short read fails here.
                EXPECT_TRUE(std::equal(read.begin(), read.end(), first, first + 2000))
                    << "at byte " << position;
            }
            // Only 100 bytes are left, so the 1000 requested give 50 samples.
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
    // A source that failed to open delivers nothing, so the null buffer is not written.
    EXPECT_EQ(source.Read(nullptr, 0, 16), 0u);
}

TEST_F(TOggDataSourceTest, EmptyFilesAreRefused)
{
    // Opening the stream creates the file; nothing is written to it.
    std::ofstream(FilePath("empty.ogg")).flush();
    TOggDataSource source;
    EXPECT_FALSE(source.Open(EngineName("empty.ogg"), true));
    EXPECT_FALSE(source.Open(EngineName("empty.ogg"), false));
    TOggDataSourceBuilder builder;
    EXPECT_FALSE(builder.Create(EngineName("empty.ogg"), false));
    EXPECT_FALSE(builder.Create(EngineName("empty.ogg"), true));
}

// The decoder believes the length the last page claims; decoding into memory must not.
TEST_F(TOggDataSourceTest, ClaimedLengthBeyondWhatTheFileCanHoldIsRefusedInMemory)
{
    struct Case
    {
        ogg_int64_t granule; // sample frames claimed, mono
        bool accepted;
    };
    // Long enough for several pages, so that the first one anchors the count at zero.
    const long frames = WriteOggTone(FilePath("original.ogg"), 1, 8000, 20.0, 440);
    const auto encodedBytes = static_cast<ogg_int64_t>(std::filesystem::file_size(FilePath("original.ogg")));
    // The bytes allowed by the expansion limit, halved because a mono frame takes 2 bytes. One
    // frame more needs more bytes than the limit allows.
    const ogg_int64_t framesThatFit =
        encodedBytes * static_cast<ogg_int64_t>(TMemDataSource::kMaxExpansion) / 2;
    // The doubled length is false but still within the limit, so it is accepted and kept as the
    // size.
    const Case cases[] = {
        {frames, true},
        {frames * 2, true},
        {framesThatFit + 1, false},
        {ogg_int64_t(1) << 40, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "claims " << c.granule << " frames");
        std::filesystem::copy_file(FilePath("original.ogg"), FilePath("tone.ogg"),
                                   std::filesystem::copy_options::overwrite_existing);
        // The patch leaves the file's size unchanged, so framesThatFit holds for the copy as well.
        ClaimLastGranule(FilePath("tone.ogg"), c.granule);
        TOggDataSource streamed;
        ASSERT_TRUE(streamed.Open(EngineName("tone.ogg"), true));
        ASSERT_EQ(streamed.GetSize(), static_cast<std::uint64_t>(c.granule) * 2);

        // A tone of 20 s is too long to be decoded at load by default; the setting forces it into
        // memory, where the limit applies.
        SetSetting("keepogguncompressed", "1");
        TOggDataSourceBuilder builder;
        const std::shared_ptr<TSoundDataSource> source = builder.Create(EngineName("tone.ogg"), false);
        EXPECT_EQ(source != nullptr, c.accepted);
        if (source)
        {
            EXPECT_EQ(source->GetSize(), static_cast<std::uint64_t>(c.granule) * 2);
        }
    }
}

} // namespace
} // namespace HV50
