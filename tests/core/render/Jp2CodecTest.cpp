/*
 * Checks the engine's JPEG 2000 loader against pictures encoded on the spot with OpenJPEG and
 * against kept input files. Small tables pin down exact BGRA results, a larger corpus varies the
 * encoder settings, and cut, altered or oversized files test refusal. Most tests describe a
 * TJp2Picture, encode it, write it to a temporary folder and load it through LoadJp2Image. Limits
 * on time and allocation come from the shared helpers, except in the one test that times LoadJp2
 * directly.
 */
#include "core/render/Jp2Codec.h"

#include "tests/core/base/ThreadCpuTime.h"
#include "tests/core/render/ImageFixtures.h"

#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <openjpeg.h>
#include <utility>

namespace HV50
{
namespace
{

// Leaves the rest at the defaults: 8-bit, unsigned, one sample per pixel and not marked as alpha.
TJp2Component Samples(std::vector<int32_t> samples)
{
    return {.samples = std::move(samples)};
}

// Same as Samples, but marked as opacity, which a JP2 file can record and a raw codestream cannot.
TJp2Component Alpha(std::vector<int32_t> samples)
{
    return {.alpha = true, .samples = std::move(samples)};
}

struct TJp2Case
{
    const char* name;
    TJp2Picture picture;
    // Four bytes per pixel in the order blue, green, red, alpha, rows from top to bottom.
    std::vector<uint8_t> expected;
    bool hasAlpha;
};

TEST(Jp2CodecTest, EveryKindOfPictureLoadsAsBgra)
{
    // Every channel and pixel has its own value, so a swapped channel or pixel shows: red 10,
    // green 20 and blue 30 must come out as 30, 20, 10.
    const TJp2Component red = Samples({10, 40});
    const TJp2Component green = Samples({20, 50});
    const TJp2Component blue = Samples({30, 60});
    const TJp2Component grey = Samples({77, 200});
    // Worked values: 12-bit 0xabc >> 4 is 0xab and 0x00f >> 4 is 0; 4-bit 0xf << 4 is 0xf0, not
    // 255; signed -128 + 128 is 0 and 127 + 128 is 255. In the subsampled case one green sample
    // covers 2 × 2 pixels, so 20 fills columns 0 and 1 of both rows and 40 fills columns 2 and 3.
    // Pictures without an alpha channel must come out with alpha 255 and hasAlpha false.
    const TJp2Case cases[] = {
        {"JP2 RGBA",
         {.width = 2,
          .height = 1,
          .colourSpace = OPJ_CLRSPC_SRGB,
          .components = {red, green, blue, Alpha({128, 255})}},
         Bgra({{30, 20, 10, 128}, {60, 50, 40, 255}}),
         true},
        {"JP2 RGB",
         {.width = 2, .height = 1, .colourSpace = OPJ_CLRSPC_SRGB, .components = {red, green, blue}},
         Bgra({{30, 20, 10, 255}, {60, 50, 40, 255}}),
         false},
        {"JP2 grey and alpha",
         {.width = 2, .height = 1, .colourSpace = OPJ_CLRSPC_GRAY, .components = {grey, Alpha({0, 255})}},
         Bgra({{77, 77, 77, 0}, {200, 200, 200, 255}}),
         true},
        {"JP2 grey",
         {.width = 2, .height = 1, .colourSpace = OPJ_CLRSPC_GRAY, .components = {grey}},
         Bgra({{77, 77, 77, 255}, {200, 200, 200, 255}}),
         false},
        // A codestream names no colour space: its component count tells grey from colour.
        {"codestream grey",
         {.width = 2, .height = 1, .colourSpace = 0, .codestream = true, .components = {grey}},
         Bgra({{77, 77, 77, 255}, {200, 200, 200, 255}}),
         false},
        {"codestream RGB",
         {.width = 2, .height = 1, .colourSpace = 0, .codestream = true, .components = {red, green, blue}},
         Bgra({{30, 20, 10, 255}, {60, 50, 40, 255}}),
         false},
        {"codestream with a fourth component",
         {.width = 2,
          .height = 1,
          .colourSpace = 0,
          .codestream = true,
          .components = {red, green, blue, Samples({5, 6})}},
         Bgra({{30, 20, 10, 5}, {60, 50, 40, 6}}),
         true},
        // Samples become bytes: higher precisions keep their top 8 bits, lower ones are shifted up,
        // signed ones are moved up by half their range first.
        {"12-bit grey",
         {.width = 2,
          .height = 1,
          .colourSpace = OPJ_CLRSPC_GRAY,
          .components = {{.precision = 12, .samples = {0xabc, 0x00f}}}},
         Bgra({{0xab, 0xab, 0xab, 255}, {0, 0, 0, 255}}),
         false},
        {"4-bit grey",
         {.width = 2,
          .height = 1,
          .colourSpace = OPJ_CLRSPC_GRAY,
          .components = {{.precision = 4, .samples = {0xa, 0xf}}}},
         Bgra({{0xa0, 0xa0, 0xa0, 255}, {0xf0, 0xf0, 0xf0, 255}}),
         false},
        {"signed grey",
         {.width = 2,
          .height = 1,
          .colourSpace = OPJ_CLRSPC_GRAY,
          .components = {{.isSigned = true, .samples = {-128, 127}}}},
         Bgra({{0, 0, 0, 255}, {255, 255, 255, 255}}),
         false},
        // A subsampled component covers the pixels around its samples.
        {"subsampled colour",
         {.width = 4,
          .height = 2,
          .colourSpace = OPJ_CLRSPC_SRGB,
          .components = {Samples({1, 2, 3, 4, 5, 6, 7, 8}),
                         {.separation = 2, .samples = {20, 40}},
                         {.separation = 2, .samples = {100, 120}}}},
         Bgra({{100, 20, 1, 255},
               {100, 20, 2, 255},
               {120, 40, 3, 255},
               {120, 40, 4, 255},
               {100, 20, 5, 255},
               {100, 20, 6, 255},
               {120, 40, 7, 255},
               {120, 40, 8, 255}}),
         false},
    };

    TPictureFolder folder;
    for (const TJp2Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        // Raw codestreams are written under the same .jp2 name, so those cases pass only if the
        // loader does not rely on the extension.
        const TDecodedImage image = LoadJp2Image(folder.Write("picture.jp2", EncodeJp2(test.picture)));
        // Stops at the first picture that fails to load, as comparing its size and pixels would
        // only add noise.
        ASSERT_TRUE(image.loaded);
        EXPECT_EQ(image.width, test.picture.width);
        EXPECT_EQ(image.height, test.picture.height);
        EXPECT_EQ(image.pixels, test.expected);
        EXPECT_EQ(image.hasAlpha, test.hasAlpha);
    }
}

TEST(Jp2CodecTest, BrokenFilesAreRefused)
{
    // Uneven values from 0 to 250 (the first are 0, 138, 25) compress badly, so the picture data
    // makes up much of the file and a cut at half its size lands there.
    std::vector<int32_t> noise(32 * 32);
    for (size_t index = 0; index < noise.size(); ++index)
        noise[index] = static_cast<int32_t>(index * 7919 % 251);
    TJp2Picture picture = {.width = 32,
                           .height = 32,
                           .colourSpace = OPJ_CLRSPC_SRGB,
                           .components = {Samples(noise), Samples(noise), Samples(noise)}};
    const std::string jp2 = EncodeJp2(picture);
    // The same picture without the JP2 boxes, so both containers are cut in comparable places.
    picture.codestream = true;
    const std::string codestream = EncodeJp2(picture);
    // The first 12 bytes of a JP2 file are its signature box. The first 4 of a codestream are the
    // start marker and the size marker's code, without the size itself.
    ExpectBrokenFilesRefused(
        LoadJp2Image, "jp2",
        {
            {"empty", ""},
            {"not JPEG 2000", "\xff\xd8\xff\xe0" + std::string(64, '\0')},
            {"JP2 signature only", jp2.substr(0, 12)},
            {"JP2 cut in the picture data", jp2.substr(0, jp2.size() / 2)},
            {"codestream markers only", codestream.substr(0, 4)},
            {"codestream cut in the picture data", codestream.substr(0, codestream.size() / 2)},
        });
}

// A corpus made by the library's encoder in the ways files come: tiled, several resolutions and
// quality layers, every progression order, small code blocks, lossy. Lossless files load exactly;
// the lossy one stays close. Each file cut short is refused; damaged bytes are read safely.
TEST(Jp2CodecTest, CorpusOfEncoderSettingsLoadsAndItsDamagedFilesAreHandled)
{
    // Neither side is a multiple of the tile sizes used below, so edge tiles are partial: with
    // 16-pixel tiles, 61 leaves 13 columns and 47 leaves 15 rows, in a grid of 4 × 3.
    const uint32_t width = 61;
    const uint32_t height = 47;
    std::vector<TJp2Component> components(4);
    std::vector<uint8_t> expected;
    for (uint32_t y = 0; y < height; ++y)
    {
        for (uint32_t x = 0; x < width; ++x)
        {
            // All four formulas stay within a byte: red reaches 60 × 4 = 240, green 46 × 5 = 230,
            // and alpha falls no lower than 255 - 60 - 46 = 149. The lossless cases can therefore
            // be compared exactly.
            const int32_t red = int32_t(x * 4);
            const int32_t green = int32_t(y * 5);
            const int32_t blue = int32_t((x * y) % 256);
            const int32_t alpha = int32_t(255 - x - y);
            for (const auto& [component, value] : {std::pair{0, red}, {1, green}, {2, blue}, {3, alpha}})
                components[component].samples.push_back(value);
            expected.insert(expected.end(), {uint8_t(blue), uint8_t(green), uint8_t(red), uint8_t(alpha)});
        }
    }
    // Matters for the JP2 cases. In the raw codestreams the loader has only the fourth component
    // to go by, yet alpha is expected there too.
    components[3].alpha = true;

    struct TCorpusCase
    {
        const char* name;
        bool codestream;
        TJp2Coding coding;
    };
    const TCorpusCase cases[] = {
        {"JP2, 5 resolutions", false, {.resolutions = 5}},
        {"codestream, 16-pixel tiles", true, {.tileSize = 16, .resolutions = 3}},
        {"JP2, 3 layers, RPCL", false, {.resolutions = 4, .layers = 3, .order = OPJ_RPCL}},
        {"codestream, 3 layers, PCRL", true, {.resolutions = 3, .layers = 3, .order = OPJ_PCRL}},
        {"JP2, tiles, CPRL", false, {.tileSize = 32, .resolutions = 2, .order = OPJ_CPRL}},
        {"codestream, 4-pixel code blocks, RLCP",
         true,
         {.resolutions = 3, .codeBlockSize = 4, .order = OPJ_RLCP}},
        {"JP2, lossy", false, {.resolutions = 4, .lossyRate = 4}},
    };
    TPictureFolder folder;
    for (const TCorpusCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        const std::string file = EncodeJp2({.width = width,
                                            .height = height,
                                            .colourSpace = OPJ_CLRSPC_SRGB,
                                            .codestream = test.codestream,
                                            .components = components,
                                            .coding = test.coding});
        const TDecodedImage image = LoadJp2Image(folder.Write("corpus.jp2", file));
        ASSERT_TRUE(image.loaded);
        // The error sum below indexes both arrays by the expected size, so a mismatch has to end
        // the test here.
        ASSERT_EQ(image.pixels.size(), expected.size());
        EXPECT_TRUE(image.hasAlpha);
        if (test.coding.lossyRate > 0)
        {
            uint64_t error = 0;
            for (size_t index = 0; index < expected.size(); ++index)
                error += uint64_t(std::abs(int(image.pixels[index]) - int(expected[index])));
            // The limit is a mean difference of 8 per byte, alpha included. The 61 × 47 × 4 =
            // 11,468 bytes may thus differ by less than 91,744 in total.
            EXPECT_LT(double(error) / double(expected.size()), 8.0);
        }
        else
        {
            EXPECT_EQ(image.pixels, expected);
        }

        // The cuts run from an empty file to one that lacks only its last three bytes: the
        // two-byte end marker and one byte before it.
        for (const size_t length : {size_t(0), size_t(40), file.size() / 4, file.size() / 2, file.size() - 3})
        {
            SCOPED_TRACE(testing::Message() << "cut to " << length << " of " << file.size() << " bytes");
            EXPECT_FALSE(LoadJp2Image(folder.Write("cut.jp2", file.substr(0, length))).loaded);
        }
        // Damage spread over the file, for the sanitizers to watch; some of it must be noticed.
        int refused = 0;
        // The step gives at most 64 positions whatever the file size, and byte 0 is always among
        // them. A file of 6400 bytes is damaged at every 101st byte.
        for (size_t position = 0; position < file.size(); position += file.size() / 64 + 1)
        {
            SCOPED_TRACE(testing::Message() << "byte " << position << " damaged");
            std::string damaged = file;
            // An exclusive or with a non-zero value changes the byte whatever it was, so no round
            // tests an undamaged file.
            damaged[position] = char(damaged[position] ^ 0x5a);
            refused += LoadJp2Image(folder.Write("damaged.jp2", damaged)).loaded ? 0 : 1;
        }
        // Not every round can be expected to fail, as altered sample data may still decode to a
        // picture, only a different one.
        EXPECT_GT(refused, 0);
    }
}

// A JP2 file or codestream with its size marker's tile width and height rewritten.
std::string WithTileSize(std::string file, uint32_t tileWidth, uint32_t tileHeight)
{
    // Looks for the start marker followed directly by the size marker. In a JP2 file these come
    // after the boxes, so the offset is searched for rather than taken as 0.
    const size_t start = file.find("\xff\x4f\xff\x51");
    EXPECT_NE(start, std::string::npos);
    for (size_t index = 0; index < 4; ++index)
    {
        // Counted from the start marker, the tile width takes bytes 24 to 27 and the height 28 to
        // 31, most significant byte first. A width of 512 is stored as 0, 0, 2, 0.
        file[start + 24 + index] = char(tileWidth >> (24 - 8 * index));
        file[start + 28 + index] = char(tileHeight >> (24 - 8 * index));
    }
    return file;
}

// A short header can declare tens of thousands of tiles, for each of which the library sets up its
// coding structures while reading the header; such files are refused before that.
TEST(Jp2CodecTest, TileGridsAboveTheCapAreRefusedQuickly)
{
    // One sample per 64 × 64 pixels leaves only 16 × 16 samples to encode, so the file stays tiny
    // while its picture is large enough for many tiles.
    TJp2Picture picture = {.width = 1024,
                           .height = 1024,
                           .colourSpace = OPJ_CLRSPC_GRAY,
                           .codestream = true,
                           .components = {{.separation = 64, .samples = std::vector<int32_t>(16 * 16, 9)}}};
    const std::string codestream = EncodeJp2(picture);
    picture.codestream = false;
    const std::string jp2 = EncodeJp2(picture);
    // The counts follow from the 1024 × 1024 picture: 8 × 8 tiles give 128 × 128 = 16384, and 512
    // × 1 tiles give 2 × 1024 = 2048. A tile size of 0 has no valid count at all and must be
    // refused before anything divides by it.
    ExpectHostileFilesRefusedQuickly(LoadJp2Image, "j2k",
                                     {
                                         {"32769 tiles finding", FindingBytes("j2k-32769-tiles-201b.j2k")},
                                         {"16384 tiles of 8 x 8", WithTileSize(codestream, 8, 8)},
                                         {"2048 tiles", WithTileSize(codestream, 512, 1)},
                                         {"JP2 file of 16384 tiles", WithTileSize(jp2, 8, 8)},
                                         {"tile size 0", WithTileSize(codestream, 0, 0)},
                                     });
}

// A fuzzer's find: 182 bytes declaring a grey 244 × 196,871 picture, inside the size cap, which
// loads as that picture. Its conversion to bytes took most of the time (a division per pixel and
// channel) until columns stepped through the samples.
TEST(Jp2CodecTest, SmallFileOfALargePictureConvertsQuickly)
{
    TPictureFolder folder;
    const std::string fileName =
        folder.Write("large.j2k", FindingBytes("j2k-fuzz-timeout-48M-pixels-182b.j2k"));
    const auto start = ThreadCpuTime();
    uint8_t* pixels = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    // Preset to true so that the check below proves the call cleared it for a grey picture.
    bool hasAlpha = true;
    // Called directly rather than through LoadJp2Image, whose copy of the pixels would be timed as
    // well: 244 × 196,871 × 4 is about 192 million bytes, below the cap of 256 MiB.
    ASSERT_TRUE(LoadJp2(fileName.c_str(), pixels, width, height, hasAlpha));
    const auto elapsed = ThreadCpuTime() - start;
    // Freed after the clock is read, so the release does not count towards the limit.
    FreeJp2Pixels(pixels);
    EXPECT_EQ(width, 244u);
    EXPECT_EQ(height, 196871u);
    EXPECT_FALSE(hasAlpha);
    EXPECT_LT(elapsed, std::chrono::seconds(10)); // loosely: sanitizers
}

// A few samples can describe a huge picture; pixels above 256 MiB are refused before decoding.
TEST(Jp2CodecTest, PicturesAboveTheSizeCapAreRefused)
{
    ExpectPicturesAboveTheSizeCapRefused(
        LoadJp2Image, "large.j2k",
        [](uint32_t width, uint32_t height)
        {
            const uint32_t separation = 64;
            // Must match the rounding in EncodeJp2, which copies this many samples into an array
            // of that size. A 3000 × 2000 picture needs 47 × 32 = 1504 samples, an 8200 × 8200 one
            // 129 × 129 = 16,641.
            const size_t samples =
                size_t((width + separation - 1) / separation) * ((height + separation - 1) / separation);
            return EncodeJp2(
                {.width = width,
                 .height = height,
                 .colourSpace = OPJ_CLRSPC_GRAY,
                 .codestream = true,
                 .components = {{.separation = separation, .samples = std::vector<int32_t>(samples, 9)}}});
        });
}

} // namespace
} // namespace HV50
