/*
 * Exercises JPEG loading and saving by generating pictures in memory, passing them through files
 * in a picture folder and checking what comes back. Loads are compared with known colours or with
 * libjpeg's own decode, saves are judged by reloading the file or reading its quantisation table.
 * The refusal tests feed in bad arguments, damaged files and oversized pictures, and some of them
 * also read the captured log. Lossy coding shapes the checks: colours are compared with a
 * tolerance, and exact equality is used only where both sides must follow the same arithmetic.
 */
#include "core/render/JpegCodec.h"

#include "tests/core/render/ImageFixtures.h"
#include "tests/core/render/LogCapture.h"

#include <cstdio> // jpeglib.h needs FILE
#include <cstdlib>
#include <gtest/gtest.h>
#include <jpeglib.h>

namespace HV50
{
namespace
{

// Samples of a picture whose left half has one colour and right half another.
std::vector<uint8_t> TwoHalves(uint32_t width, uint32_t height, std::vector<uint8_t> left,
                               std::vector<uint8_t> right)
{
    // Both colours need one byte per component and the same length, or the rows come out uneven.
    // An odd width gives the extra column to the right half, as width / 2 rounds down.
    std::vector<uint8_t> samples;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            samples.insert(samples.end(), x < width / 2 ? left.begin() : right.begin(),
                           x < width / 2 ? left.end() : right.end());
    return samples;
}

void ExpectPixelNear(const TDecodedImage& image, uint32_t x, uint32_t y, const std::vector<uint8_t>& bgra)
{
    // Rows are packed without padding, 4 bytes a pixel: in a picture 16 wide, pixel (13, 3) starts
    // at byte (3 * 16 + 13) * 4 = 244.
    const uint8_t* pixel = image.pixels.data() + (size_t(y) * image.width + x) * 4;
    for (int channel = 0; channel < 4; ++channel)
        EXPECT_NEAR(pixel[channel], bgra[channel], 6) << "pixel " << x << "," << y << " byte " << channel;
}

// The library's own BGRA decode of a file, one row per call.
std::vector<uint8_t> DecodeRowByRow(const std::string& file)
{
    jpeg_decompress_struct info;
    jpeg_error_mgr error;
    // The error manager has to be in place before the decompressor is created, as creation can
    // already report errors. The standard one ends the process on a fatal error, so this helper is
    // only fit for files that are known to be whole.
    info.err = jpeg_std_error(&error);
    jpeg_create_decompress(&info);
    // The library reads straight from the string's memory without copying it, so the string must
    // stay alive until decoding has finished.
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(file.data()), file.size());
    jpeg_read_header(&info, TRUE);
    // Reading the header sets a default output colour space, so the choice must come after that
    // and before decompression starts. This format also fills the alpha byte with 255.
    info.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&info);
    std::vector<uint8_t> pixels(size_t(info.output_width) * info.output_height * 4);
    while (info.output_scanline < info.output_height)
    {
        // The library advances output_scanline by the rows it delivered, so the target address is
        // worked out afresh for each call.
        JSAMPROW row = pixels.data() + size_t(info.output_scanline) * info.output_width * 4;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return pixels;
}

// Rows are decoded several per call; the pixels are the library's row-by-row ones, whatever the
// height left over for the last call.
TEST(JpegCodecTest, PixelsMatchTheLibrarysRowByRowDecode)
{
    struct TRowCase
    {
        const char* name;
        uint32_t width;
        uint32_t height;
        int components;
        bool progressive;
    };
    // The heights leave different remainders for a batch of rows: 37 is nine groups of 4 and 1
    // over, 50 is twelve groups and 2 over, 16 divides evenly and 1 is less than a group. The
    // widths 23, 9 and 11 also end inside an 8-pixel block.
    const TRowCase cases[] = {
        {"colour, 37 rows", 23, 37, 3, false},
        {"colour, 16 rows", 16, 16, 3, false},
        {"progressive colour, 1 row", 9, 1, 3, true},
        {"grey, 50 rows", 11, 50, 1, false},
    };
    TPictureFolder folder;
    for (const TRowCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        TJpegPicture picture = {.width = test.width,
                                .height = test.height,
                                .components = test.components,
                                .progressive = test.progressive};
        // Gives a repeatable, noisy pattern: the values run 0, 138, 25, 163, 50 and so on, and
        // repeat only after 251 samples because 251 is prime. A row that is swapped, skipped or
        // written twice therefore shows up in the comparison.
        for (size_t index = 0; index < size_t(test.width) * test.height * test.components; ++index)
            picture.samples.push_back(static_cast<uint8_t>(index * 7919 % 251));
        const std::string file = EncodeJpeg(picture);
        const TDecodedImage image = LoadJpegImage(folder.Write("rows.jpg", file));
        ASSERT_TRUE(image.loaded);
        // No tolerance is needed, as both sides decode the same compressed bytes.
        EXPECT_EQ(image.pixels, DecodeRowByRow(file));
    }
}

TEST(JpegCodecTest, ColourAndGreyPicturesLoadAsBgra)
{
    TPictureFolder folder;

    // Samples go in as RGB and come out as BGRA, so the red left half {255, 0, 0} is expected as
    // {0, 0, 255, 255}. The checked columns 2 and 13 lie away from the seam at x = 8, where lossy
    // coding could mix the two colours.
    const TJpegPicture colour = {
        .width = 16, .height = 8, .samples = TwoHalves(16, 8, {255, 0, 0}, {0, 0, 255}), .quality = 100};
    const TDecodedImage colourImage = LoadJpegImage(folder.Write("colour.jpg", EncodeJpeg(colour)));
    ASSERT_TRUE(colourImage.loaded);
    EXPECT_EQ(colourImage.width, 16u);
    EXPECT_EQ(colourImage.height, 8u);
    ExpectPixelNear(colourImage, 2, 3, {0, 0, 255, 255});
    ExpectPixelNear(colourImage, 13, 3, {255, 0, 0, 255});

    const TJpegPicture grey = {
        .width = 16, .height = 8, .components = 1, .samples = TwoHalves(16, 8, {40}, {200}), .quality = 100};
    const TDecodedImage greyImage = LoadJpegImage(folder.Write("grey.jpg", EncodeJpeg(grey)));
    ASSERT_TRUE(greyImage.loaded);
    ExpectPixelNear(greyImage, 2, 3, {40, 40, 40, 255});
    ExpectPixelNear(greyImage, 13, 3, {200, 200, 200, 255});
    // The grey level itself may drift in coding, but one component feeds all three colour bytes,
    // so these must match exactly in every pixel.
    for (size_t index = 0; index < greyImage.pixels.size(); index += 4)
    {
        ASSERT_EQ(greyImage.pixels[index], greyImage.pixels[index + 1]) << "pixel " << index / 4;
        ASSERT_EQ(greyImage.pixels[index], greyImage.pixels[index + 2]) << "pixel " << index / 4;
        ASSERT_EQ(greyImage.pixels[index + 3], 255) << "pixel " << index / 4;
    }
}

// Rows are read pitch bytes apart and the alpha byte is ignored.
TEST(JpegCodecTest, SavedPictureLoadsBack)
{
    const uint32_t width = 16;
    const uint32_t height = 8;
    // Each row takes 64 bytes of pixels and 8 of padding. A writer that assumed packed rows would
    // look for row 3 at byte 192 instead of 216 and pick up shifted pixels.
    const uint32_t pitch = width * 4 + 8;
    std::vector<uint8_t> pixels(size_t(pitch) * height, 0xff);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
        {
            // Alpha runs from 0 to 15 across the row, yet 255 is expected after loading, since
            // JPEG stores no alpha.
            const uint8_t bgra[] = {uint8_t(x < 8 ? 200 : 0), 0, uint8_t(x < 8 ? 0 : 200), uint8_t(x)};
            std::copy_n(bgra, 4, pixels.begin() + y * pitch + x * 4);
        }

    TPictureFolder folder;
    ASSERT_TRUE(SaveJpeg(folder.Path("saved.jpg").c_str(), 0.95f, width, height, pitch, pixels.data()));
    const TDecodedImage image = LoadJpegImage(folder.Path("saved.jpg"));
    ASSERT_TRUE(image.loaded);
    EXPECT_EQ(image.width, width);
    EXPECT_EQ(image.height, height);
    ExpectPixelNear(image, 2, 3, {200, 0, 0, 255});
    ExpectPixelNear(image, 13, 3, {0, 0, 200, 255});
}

TEST(JpegCodecTest, QualityIsTheTruncatedHundredfold)
{
    struct TQualityCase
    {
        float quality;
        int libraryQuality;
    };
    // 0.999 gives 99.9 and is cut to 99, not rounded to 100. Results outside 1 to 100 are held to
    // that range, so 3.0 becomes 100 and 0.0 becomes 1.
    const TQualityCase cases[] = {{0.85f, 85}, {0.5f, 50}, {0.999f, 99}, {1.0f, 100}, {3.0f, 100}, {0.0f, 1}};

    TPictureFolder folder;
    const std::vector<uint8_t> pixels(8 * 8 * 4, 0x80);
    for (const TQualityCase& test : cases)
    {
        SCOPED_TRACE(test.quality);
        ASSERT_TRUE(SaveJpeg(folder.Path("quality.jpg").c_str(), test.quality, 8, 8, 32, pixels.data()));
        // A JPEG file does not record its quality number, but the luminance table is scaled from
        // it. Even 99 and 100 can be told apart: at 100 all entries are 1, while at 99 some of the
        // largest stay at 2.
        EXPECT_EQ(JpegLuminanceTable(folder.Read("quality.jpg")), LibjpegLuminanceTable(test.libraryQuality));
    }
}

// The library's errors are logged and answered with false; they never end the program.
TEST(JpegCodecTest, FailedSavesAnswerFalse)
{
    LogCapture log;
    TPictureFolder folder;
    // A plain file under this name makes "file/x.jpg" impossible to open, whatever rights the user
    // running the test has.
    folder.Write("file", "not a folder");
    const std::vector<uint8_t> pixels(64, 0x80);

    EXPECT_FALSE(SaveJpeg(folder.Path("empty.jpg").c_str(), 0.9f, 0, 2, 16, pixels.data()));
    EXPECT_TRUE(log.Contains("Empty JPEG image")) << log.Text();
    // Four pixels need 16 bytes a row, so a pitch of 12 would make the rows overlap.
    EXPECT_FALSE(SaveJpeg(folder.Path("pitch.jpg").c_str(), 0.9f, 4, 2, 12, pixels.data()));
    EXPECT_FALSE(SaveJpeg(folder.Path("null.jpg").c_str(), 0.9f, 4, 2, 16, nullptr));
    EXPECT_FALSE(SaveJpeg(folder.Path("file/x.jpg").c_str(), 0.9f, 4, 2, 16, pixels.data()));
}

TEST(JpegCodecTest, BrokenFilesAreRefusedWithALoggedReason)
{
    TJpegPicture picture = {.width = 64, .height = 64, .samples = std::vector<uint8_t>(64 * 64 * 3)};
    for (size_t index = 0; index < picture.samples.size(); ++index)
        picture.samples[index] = static_cast<uint8_t>(index * 7919 % 251); // noise: mostly picture data
    const std::string whole = EncodeJpeg(picture);
    struct TBrokenCase
    {
        const char* name;
        std::string bytes;
        const char* message;
    };
    // The zero bytes after the PNG signature make that file long enough to be refused for its
    // content and not its length. The noise makes the compressed data far larger than the headers,
    // so a cut at two thirds lands inside it.
    const TBrokenCase cases[] = {
        {"empty", "", "Premature end of input file"},
        {"not a JPEG", "\x89PNG\r\n\x1a\n" + std::string(64, '\0'), "Not a JPEG file"},
        {"cut in the header", whole.substr(0, 100), "Premature end of input file"},
        {"cut in the picture data", whole.substr(0, whole.size() * 2 / 3), "Premature end of input file"},
    };

    TPictureFolder folder;
    EXPECT_FALSE(LoadJpegImage(folder.Path("missing.jpg")).loaded);
    for (const TBrokenCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        // Each case gets its own log, so a message left by an earlier case cannot satisfy the
        // check.
        LogCapture log;
        const TDecodedImage image = LoadJpegImage(folder.Write("broken.jpg", test.bytes));
        EXPECT_FALSE(image.loaded);
        EXPECT_TRUE(image.pixelsUntouched);
        // The file cut in its picture data still has a readable header saying 64, so this also
        // shows that a width already parsed is not handed out when the load fails.
        EXPECT_EQ(image.width, 0xdeadu);
        EXPECT_TRUE(log.Contains(test.message)) << log.Text();
    }
}

// The decoder's 16 MiB hold the coefficients of a 2048 × 2048 progressive picture, not twice
// that; the output is held to 256 MiB of pixels.
TEST(JpegCodecTest, PicturesBeyondTheMemoryLimitsAreRefused)
{
    struct TSizeCase
    {
        uint32_t width;
        uint32_t height;
        int components;
        bool progressive;
        bool loads;
    };
    // With libjpeg's default chroma subsampling, a progressive colour picture keeps 1.5
    // coefficients of 2 bytes per pixel: 12 MiB at 2048 x 2048, 24 MiB at twice the height. The
    // baseline 3000 x 2000 picture needs no such whole-picture store. The last case decodes to
    // 8200 * 8200 * 4 = 268,960,000 bytes, just over the 268,435,456 allowed.
    const TSizeCase cases[] = {
        {2048, 2048, 3, true, true},
        {2048, 4096, 3, true, false},
        {3000, 2000, 3, false, true},
        {8200, 8200, 1, false, false},
    };

    TPictureFolder folder;
    for (const TSizeCase& test : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << test.width << "x" << test.height << (test.progressive ? " progressive" : ""));
        const TJpegPicture picture = {
            .width = test.width,
            .height = test.height,
            .components = test.components,
            .samples = std::vector<uint8_t>(size_t(test.width) * test.height * test.components, 0x60),
            .quality = 50,
            .progressive = test.progressive};
        const TDecodedImage image = LoadJpegImage(folder.Write("large.jpg", EncodeJpeg(picture)));
        EXPECT_EQ(image.loaded, test.loads);
        if (test.loads)
        {
            EXPECT_EQ(image.pixels.size(), size_t(test.width) * test.height * 4);
        }
    }
}

} // namespace
} // namespace HV50
