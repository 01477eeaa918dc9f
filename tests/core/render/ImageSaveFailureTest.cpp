// A picture save that the disk refuses part-way keeps the picture that was there before.
#include "core/render/JpegCodec.h"
#include "core/render/PngCodec.h"
#include "tests/core/files/FileSizeLimit.h"
#include "tests/core/render/ImageFixtures.h"
#include "tests/core/render/LogCapture.h"

#include <functional>
#include <gtest/gtest.h>
#include <random>

namespace HV50
{
namespace
{

TEST(ImageSaveFailureTest, RefusedWriteKeepsTheOldPicture)
{
    constexpr uint32_t kSide = 256;
    std::vector<uint8_t> noise(kSide * kSide * 4); // does not compress: both files pass the limit
    std::mt19937 random(7);
    for (uint8_t& byte : noise)
        byte = static_cast<uint8_t>(random());

    struct TSaver
    {
        const char* name;
        std::function<bool(const std::string&)> save;
    };
    const TSaver savers[] = {
        {"png", [&](const std::string& name)
         { return SavePng(name.c_str(), noise.data(), kSide, kSide, kSide * 4); }},
        {"jpg", [&](const std::string& name)
         { return SaveJpeg(name.c_str(), 1.0f, kSide, kSide, kSide * 4, noise.data()); }},
    };
    for (const TSaver& saver : savers)
    {
        SCOPED_TRACE(saver.name);
        LogCapture log;
        TPictureFolder folder;
        const std::string name = folder.Write(std::string("shot.") + saver.name, "the old picture");
        {
            FileSizeLimit limit(32 * 1024);
            ASSERT_TRUE(limit.IsActive());
            EXPECT_FALSE(saver.save(name));
        }
        EXPECT_TRUE(folder.Read(std::string("shot.") + saver.name) == "the old picture");
        EXPECT_TRUE(log.Contains("the old file is kept")) << log.Text();

        // Without the limit the same save goes through.
        EXPECT_TRUE(saver.save(name));
        EXPECT_GT(folder.Read(std::string("shot.") + saver.name).size(), 32u * 1024u);
    }
}

} // namespace
} // namespace HV50
