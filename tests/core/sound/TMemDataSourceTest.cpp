#include "core/sound/TMemDataSource.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace HV50
{
namespace
{

// Claims 100 bytes of stereo but decodes only the first 40.
class ShortSource : public TSoundDataSource
{
public:
    std::uint32_t Read(void* buffer, std::uint32_t position, std::uint32_t count) override
    {
        const std::uint32_t delivered = position < 40 ? std::min(count, 40 - position) : 0;
        std::memset(buffer, 0x55, delivered);
        return delivered;
    }
    std::uint64_t GetSize() override { return 100; }
    int GetSampleRate() override { return 8000; }
    int GetChannels() override { return 2; }
    double GetDuration() override { return 100.0 / 4 / 8000; }
};

TEST(TMemDataSourceTest, ShortDecodeLeavesTheRestSilent)
{
    ShortSource decoder;
    TMemDataSource source(decoder);

    ASSERT_EQ(source.GetSize(), 100u);
    std::vector<std::uint8_t> data(100, 0xAA);
    ASSERT_EQ(source.Read(data.data(), 0, 100), 100u);
    EXPECT_EQ(std::vector<std::uint8_t>(data.begin(), data.begin() + 40), std::vector<std::uint8_t>(40, 0x55));
    EXPECT_EQ(std::vector<std::uint8_t>(data.begin() + 40, data.end()), std::vector<std::uint8_t>(60, 0));
    EXPECT_EQ(source.GetChannels(), 2);
    EXPECT_EQ(source.GetSampleRate(), 8000);
    EXPECT_DOUBLE_EQ(source.GetDuration(), decoder.GetDuration());
}

TEST(TMemDataSourceTest, ReadsStopAtTheEnd)
{
    ShortSource decoder;
    TMemDataSource source(decoder);
    std::uint8_t data[32];
    EXPECT_EQ(source.Read(data, 90, 32), 10u);
    EXPECT_EQ(source.Read(data, 100, 32), 0u);
    EXPECT_EQ(source.Read(data, 4000, 32), 0u);
}

} // namespace
} // namespace HV50
