/*
 * Exercises PNG loading and saving with small pictures encoded in memory, written to a picture
 * folder and read back as BGRA. As PNG is lossless, most results are compared byte for byte; only
 * gamma correction is given a tolerance. The remaining tests cover refusals and resource use:
 * impossible save arguments, cut files, chunks with false lengths, compressed text that would
 * unpack to megabytes, and pictures over the size cap. Helpers shared with other image tests take
 * the loader as an argument and run it over a list of bad files.
 */
#include "core/render/PngCodec.h"

#include "core/files/TFileIndex.h"
#include "tests/core/render/ImageFixtures.h"
#include "tests/core/render/LargestAllocation.h"

#include <gtest/gtest.h>
#include <png.h>

namespace HV50
{
namespace
{

// One picture and what loading it must give. Every picture here has to be 2 x 1 pixels, because
// the test checks that size for all cases alike.
struct TPngCase
{
    const char* name;
    TPngPicture picture;
    std::vector<uint8_t> expected;
    bool hasAlpha;
};

TEST(PngCodecTest, EveryKindOfPictureLoadsAsBgra)
{
    // Two palette entries in RGB order: entry 0 is (10, 20, 30) and entry 1 is (40, 50, 60). The
    // 4-bit palette cases use the row byte 0x10, whose high half comes first, so the left pixel
    // shows entry 1 and the right one entry 0.
    const std::vector<uint8_t> twoColours = {10, 20, 30, 40, 50, 60};
    // Samples below 8 bits are packed from the high bits down and stretched to the full range:
    // 0x70 in 2-bit grey holds 1 and 3, which become 1 * 85 = 0x55 and 3 * 85 = 0xff. In the
    // 16-bit case the sample 0x00ff must give 0x00, which tells dropping the low byte apart from
    // rounding, which would give 1.
    const TPngCase cases[] = {
        {"grey",
         {.width = 2, .height = 1, .colourType = PNG_COLOR_TYPE_GRAY, .rows = {0x10, 0xf0}},
         Bgra({{0x10, 0x10, 0x10, 255}, {0xf0, 0xf0, 0xf0, 255}}),
         false},
        {"2-bit grey",
         {.width = 2, .height = 1, .colourType = PNG_COLOR_TYPE_GRAY, .bitDepth = 2, .rows = {0x70}},
         Bgra({{0x55, 0x55, 0x55, 255}, {0xff, 0xff, 0xff, 255}}),
         false},
        {"grey and alpha",
         {.width = 2, .height = 1, .colourType = PNG_COLOR_TYPE_GRAY_ALPHA, .rows = {0x20, 0x80, 0x40, 0xff}},
         Bgra({{0x20, 0x20, 0x20, 0x80}, {0x40, 0x40, 0x40, 0xff}}),
         true},
        {"RGB",
         {.width = 2, .height = 1, .colourType = PNG_COLOR_TYPE_RGB, .rows = {1, 2, 3, 4, 5, 6}},
         Bgra({{3, 2, 1, 255}, {6, 5, 4, 255}}),
         false},
        {"RGBA",
         {.width = 2, .height = 1, .colourType = PNG_COLOR_TYPE_RGBA, .rows = {1, 2, 3, 4, 5, 6, 7, 8}},
         Bgra({{3, 2, 1, 4}, {7, 6, 5, 8}}),
         true},
        {"interlaced RGBA",
         {.width = 2,
          .height = 1,
          .colourType = PNG_COLOR_TYPE_RGBA,
          .rows = {1, 2, 3, 4, 5, 6, 7, 8},
          .interlaced = true},
         Bgra({{3, 2, 1, 4}, {7, 6, 5, 8}}),
         true},
        // 16-bit samples keep their high byte.
        {"16-bit RGB",
         {.width = 2,
          .height = 1,
          .colourType = PNG_COLOR_TYPE_RGB,
          .bitDepth = 16,
          .rows = {0xab, 0xcd, 0x12, 0x34, 0x56, 0x78, 0x00, 0xff, 0xff, 0x00, 0x80, 0x01}},
         Bgra({{0x56, 0x12, 0xab, 255}, {0x80, 0xff, 0x00, 255}}),
         false},
        {"4-bit palette",
         {.width = 2,
          .height = 1,
          .colourType = PNG_COLOR_TYPE_PALETTE,
          .bitDepth = 4,
          .rows = {0x10},
          .palette = twoColours},
         Bgra({{60, 50, 40, 255}, {30, 20, 10, 255}}),
         false},
        // Entries past the end of the transparency chunk stay opaque.
        {"palette with transparency",
         {.width = 2,
          .height = 1,
          .colourType = PNG_COLOR_TYPE_PALETTE,
          .bitDepth = 4,
          .rows = {0x10},
          .palette = twoColours,
          .paletteAlpha = {0x80}},
         Bgra({{60, 50, 40, 255}, {30, 20, 10, 0x80}}),
         true},
        // A colour key makes its pixels transparent, yet the picture counts as one without alpha.
        {"grey with colour key",
         {.width = 2, .height = 1, .colourType = PNG_COLOR_TYPE_GRAY, .rows = {0x10, 0xf0}, .greyKey = 0x10},
         Bgra({{0x10, 0x10, 0x10, 0}, {0xf0, 0xf0, 0xf0, 255}}),
         false},
        {"RGB with colour key",
         {.width = 2,
          .height = 1,
          .colourType = PNG_COLOR_TYPE_RGB,
          .rows = {1, 2, 3, 4, 5, 6},
          .colourKey = std::vector<uint16_t>{1, 2, 3}},
         Bgra({{3, 2, 1, 0}, {6, 5, 4, 255}}),
         false},
    };

    TPictureFolder folder;
    for (const TPngCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        const TDecodedImage image = LoadPngImage(folder.Write("picture.png", EncodePng(test.picture)));
        ASSERT_TRUE(image.loaded);
        EXPECT_EQ(image.width, 2u);
        EXPECT_EQ(image.height, 1u);
        EXPECT_EQ(image.pixels, test.expected);
        // The flag is checked apart from the pixels because it cannot be worked out from them: the
        // colour-key cases hold pixels with alpha 0 and still expect false.
        EXPECT_EQ(image.hasAlpha, test.hasAlpha);
    }
}

// A file gamma is corrected to a screen gamma of 2.2: a linear file brightens its middle grey.
TEST(PngCodecTest, FileGammaIsCorrectedToTheScreen)
{
    struct TGammaCase
    {
        std::optional<double> gamma;
        int expected;
    };
    // The correction raises a sample to the power 1 / (file gamma * 2.2). For a file gamma of 1.0
    // that is 255 * (128 / 255) ^ (1 / 2.2), about 186. For 1 / 2.2 the power is 1 and the sample
    // stays 128, as it does when the file states no gamma.
    const TGammaCase cases[] = {{std::nullopt, 128}, {1.0 / 2.2, 128}, {1.0, 186}};

    TPictureFolder folder;
    for (const TGammaCase& test : cases)
    {
        // The 0.0 is only a label in failure messages for the case without gamma; the picture
        // itself still gets the empty value.
        SCOPED_TRACE(test.gamma.value_or(0.0));
        const TPngPicture picture = {
            .width = 1, .height = 1, .colourType = PNG_COLOR_TYPE_GRAY, .rows = {128}, .gamma = test.gamma};
        const TDecodedImage image = LoadPngImage(folder.Write("gamma.png", EncodePng(picture)));
        ASSERT_TRUE(image.loaded);
        // One step either way allows for rounding, both in the correction and in the file, where
        // gamma is stored as a whole number of hundred-thousandths.
        EXPECT_NEAR(image.pixels[0], test.expected, 1);
        EXPECT_EQ(image.pixels[0], image.pixels[2]);
    }
}

// Rows are read pitch bytes apart, and the file reads back through any engine path.
TEST(PngCodecTest, SavedPictureLoadsBackUnchanged)
{
    const uint32_t pitch = 16;
    std::vector<uint8_t> saved(pitch * 2, 0xee); // the last 4 bytes of each row are padding
    // The second pixel has alpha 0 but a colour of its own. Expecting 5, 6, 7 back shows that
    // saving and loading neither multiply colour by alpha nor clear hidden pixels.
    const std::vector<uint8_t> expected = Bgra({{1, 2, 3, 4},
                                                {5, 6, 7, 0},
                                                {9, 10, 11, 255},
                                                {13, 14, 15, 16},
                                                {17, 18, 19, 20},
                                                {21, 22, 23, 128}});
    for (size_t row = 0; row < 2; ++row)
        std::copy_n(expected.begin() + row * 12, 12, saved.begin() + row * pitch);

    TPictureFolder folder;
    ASSERT_TRUE(SavePng(folder.Path("saved.png").c_str(), saved.data(), 3, 2, pitch));
    // This string stays in scope until the registration is replaced at the end of the test, so the
    // pointer handed over remains valid during both loads.
    const std::string bytes = folder.Read("saved.png");
    RegisterMemoryFile("pictures/saved.png", bytes.data(), bytes.size());

    // The same picture is loaded once by its path on disk and once by the name registered for the
    // bytes in memory, and both must give identical results.
    for (const std::string& name : {folder.Path("saved.png"), std::string("pictures/saved.png")})
    {
        SCOPED_TRACE(name);
        const TDecodedImage image = LoadPngImage(name);
        ASSERT_TRUE(image.loaded);
        EXPECT_EQ(image.width, 3u);
        EXPECT_EQ(image.height, 2u);
        EXPECT_EQ(image.pixels, expected);
        EXPECT_TRUE(image.hasAlpha);
    }
    RegisterMemoryFile("pictures/saved.png", nullptr, 0);
}

TEST(PngCodecTest, ImpossibleSavesFail)
{
    TPictureFolder folder;
    // A plain file stands where the last case needs a folder, so opening "file/d.png" fails even
    // for a user who may write everywhere.
    folder.Write("file", "not a folder");
    const std::vector<uint8_t> pixels(64, 0x80);
    struct TSaveCase
    {
        const char* name;
        std::string fileName;
        const uint8_t* pixels;
        uint32_t width;
        uint32_t pitch;
    };
    // Each case breaks one condition and keeps the others valid, so a refusal can be traced to its
    // cause. Four pixels need 16 bytes a row, which makes 12 too short, and the 64-byte buffer
    // covers the two rows of 16 that the valid pitch asks for.
    const TSaveCase cases[] = {
        {"zero width", folder.Path("a.png"), pixels.data(), 0, 16},
        {"pitch below the width", folder.Path("b.png"), pixels.data(), 4, 12},
        {"no pixels", folder.Path("c.png"), nullptr, 4, 16},
        {"unwritable path", folder.Path("file/d.png"), pixels.data(), 4, 16},
    };
    for (const TSaveCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        EXPECT_FALSE(SavePng(test.fileName.c_str(), test.pixels, test.width, 2, test.pitch));
    }
}

TEST(PngCodecTest, BrokenFilesAreRefused)
{
    const TPngPicture picture = {.width = 16,
                                 .height = 16,
                                 .colourType = PNG_COLOR_TYPE_GRAY,
                                 .rows = std::vector<uint8_t>(256, 0x33)};
    // The cuts follow the PNG layout: 8 bytes are the signature, and 33 add the whole IHDR chunk
    // of 4 length, 4 type, 13 data and 4 checksum bytes. Dropping the last 20 bytes removes the
    // 12-byte IEND chunk and 8 bytes of what precedes it.
    const std::string whole = EncodePng(picture);
    ExpectBrokenFilesRefused(LoadPngImage, "png",
                             {
                                 {"empty", ""},
                                 {"not a PNG", "GIF89a" + std::string(64, '\0')},
                                 {"signature only", whole.substr(0, 8)},
                                 {"header only", whole.substr(0, 33)},
                                 {"cut in the picture data", whole.substr(0, whole.size() - 20)},
                             });
}

// A chunk claiming more bytes than the file has left is refused before the library sizes any
// buffer by it: the header, a chunk header with the claimed length and 4 bytes, then the end chunk
// (57 bytes, like libpng's own huge-chunk crashers).
TEST(PngCodecTest, ChunksClaimingMoreThanTheFileHoldsAreRefusedQuickly)
{
    const std::string whole =
        EncodePng({.width = 1, .height = 1, .colourType = PNG_COLOR_TYPE_RGB, .rows = {1, 2, 3}});
    // The signature and IHDR come from a valid file, so the reader gets past them and meets the
    // false length in the chunk that follows.
    const std::string header = whole.substr(0, 33);
    const std::string end = whole.substr(whole.size() - 12);
    const auto claiming = [&](const char* type, uint32_t length)
    {
        // PNG lengths are big-endian, so 13 becomes the bytes 0, 0, 0, 13. The string below is
        // built with an explicit count of 4 because a zero byte would otherwise end it early.
        const char size[] = {char(length >> 24), char(length >> 16), char(length >> 8), char(length)};
        return header + std::string(size, 4) + type + "junk" + end;
    };
    // After the false chunk's type come 4 bytes of junk and the 12-byte end chunk, 16 in all. A
    // checksum takes 4 of them, so at most 12 could be data and a claim of 13 is the smallest that
    // must fail. The length 0x80000000 is also above the PNG limit of 2^31 - 1.
    ExpectHostileFilesRefusedQuickly(LoadPngImage, "png",
                                     {
                                         {"tEXt finding", FindingBytes("png-tEXt-length-1.8GB-77b.png")},
                                         {"huge tEXt", claiming("tEXt", 0x7fffffff)},
                                         {"huge zTXt", claiming("zTXt", 0x7fffffff)},
                                         {"huge iTXt", claiming("iTXt", 0x7fffffff)},
                                         {"huge iCCP", claiming("iCCP", 0x7fffffff)},
                                         {"huge sPLT", claiming("sPLT", 0x7fffffff)},
                                         {"huge eXIf", claiming("eXIf", 0x7fffffff)},
                                         {"huge pCAL", claiming("pCAL", 0x7fffffff)},
                                         {"huge unknown, safe to copy", claiming("juNk", 0x7fffffff)},
                                         {"huge unknown, unsafe to copy", claiming("juNK", 0x7fffffff)},
                                         {"huge IDAT", claiming("IDAT", 0x7fffffff)},
                                         {"huge PLTE", claiming("PLTE", 0x7fffffff)},
                                         {"length above 31 bits", claiming("tEXt", 0x80000000)},
                                         {"one byte too many", claiming("tEXt", 13)},
                                     });
}

// Text never changes the pixels, and compressed text can expand a thousandfold, as often as the
// chunk is repeated: the reader skips it instead of unpacking it.
TEST(PngCodecTest, CompressedTextIsSkippedUnread)
{
    // Each text is 6 MiB of one repeated letter, which deflate shrinks to a few kilobytes.
    const std::string file =
        EncodePng({.width = 1,
                   .height = 1,
                   .colourType = PNG_COLOR_TYPE_GRAY,
                   .rows = {0x42},
                   .compressedTexts = {std::string(6 << 20, 'a'), std::string(6 << 20, 'b')}});
    // Confirms that the texts really were stored compressed. It also keeps the file's own bytes
    // well below the 1 MiB limit used further down, so reading the file cannot trip that check.
    ASSERT_LT(file.size(), 200000u);
    TPictureFolder folder;
    TDecodedImage image;
    // Writing the file happens inside the measured work too, so its allocations count towards the
    // result along with the loader's.
    const std::optional<size_t> largest =
        LargestAllocationDuring([&] { image = LoadPngImage(folder.Write("text.png", file)); });
    ASSERT_TRUE(image.loaded);
    EXPECT_EQ(image.pixels, Bgra({{0x42, 0x42, 0x42, 255}}));
    // Without allocator hooks there is no figure to compare, and the test then only shows that the
    // picture loads correctly. With them, unpacking either text into one buffer would show up as
    // about 6 MiB.
    if (largest)
    {
        EXPECT_LT(*largest, size_t(1) << 20);
    }
}

// A large picture loads; one whose pixels would pass 256 MiB is refused before its rows are read.
TEST(PngCodecTest, PicturesAboveTheSizeCapAreRefused)
{
    ExpectPicturesAboveTheSizeCapRefused(
        LoadPngImage, "large.png",
        [](uint32_t width, uint32_t height)
        {
            // One bit per pixel keeps the test's own buffers small: 256 MiB of BGRA is 64 Mi
            // pixels, or just 8 MiB of rows here. Rows are padded to whole bytes, so a width of 9
            // takes (9 + 7) / 8 = 2.
            return EncodePng({.width = width,
                              .height = height,
                              .colourType = PNG_COLOR_TYPE_GRAY,
                              .bitDepth = 1,
                              .rows = std::vector<uint8_t>(size_t(width + 7) / 8 * height, 0)});
        });
}

} // namespace
} // namespace HV50
