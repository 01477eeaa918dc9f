/*
 * Checks what TMemDataSource::Decode makes of a decoder whose claimed size and delivered bytes
 * disagree. The result must keep the claimed size, be silent where nothing was decoded and end its
 * reads at that size, and claims that are too large must give null. Decode's second argument is
 * the encoded size against which the claim is weighed.
 */
#include "core/sound/TMemDataSource.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace HV50
{
namespace
{

// Claims `size` bytes of stereo (100 unless set) but decodes only the first 40.
class ShortSource : public TSoundDataSource
{
public:
    std::uint64_t size = 100;

    std::uint32_t Read(void* buffer, std::uint32_t position, std::uint32_t count) override
    {
        // Testing the position first keeps the unsigned 40 - position from wrapping. A read of 16
        // bytes at 32 gets 8.
        const std::uint32_t delivered = position < 40 ? std::min(count, 40 - position) : 0;
        std::memset(buffer, 0x55, delivered);
        return delivered;
    }
    std::uint64_t GetSize() override { return size; }
    int GetSampleRate() override { return 8000; }
    int GetChannels() override { return 2; }
    // 100 bytes at 4 bytes a frame are 25 frames, or 3.125 ms. This does not follow a changed
    // size.
    double GetDuration() override { return 100.0 / 4 / 8000; }
};

TEST(TMemDataSourceTest, ShortDecodeLeavesTheRestSilent)
{
    ShortSource decoder;
    const std::shared_ptr<TMemDataSource> loaded = TMemDataSource::Decode(decoder, 1);
    ASSERT_TRUE(loaded);
    TMemDataSource& source = *loaded;

    ASSERT_EQ(source.GetSize(), 100u);
    // Filled with 0xAA so that zeros written by Read differ from bytes it never touched.
    std::vector<std::uint8_t> data(100, 0xAA);
    ASSERT_EQ(source.Read(data.data(), 0, 100), 100u);
    EXPECT_EQ(std::vector<std::uint8_t>(data.begin(), data.begin() + 40),
              std::vector<std::uint8_t>(40, 0x55));
    EXPECT_EQ(std::vector<std::uint8_t>(data.begin() + 40, data.end()), std::vector<std::uint8_t>(60, 0));
    EXPECT_EQ(source.GetChannels(), 2);
    EXPECT_EQ(source.GetSampleRate(), 8000);
    EXPECT_DOUBLE_EQ(source.GetDuration(), decoder.GetDuration());
}

TEST(TMemDataSourceTest, ReadsStopAtTheEnd)
{
    ShortSource decoder;
    const std::shared_ptr<TMemDataSource> source = TMemDataSource::Decode(decoder, 1);
    ASSERT_TRUE(source);
    std::uint8_t data[32];
    EXPECT_EQ(source->Read(data, 90, 32), 10u);
    EXPECT_EQ(source->Read(data, 100, 32), 0u);
    // Far past the end, where an unsigned size minus position would wrap to a huge remainder.
    EXPECT_EQ(source->Read(data, 4000, 32), 0u);
}

TEST(TMemDataSourceTest, ClaimsAboveWhatTheEncodedBytesCanHoldAreRefused)
{
    struct Case
    {
        std::uint64_t claimed;
        std::uint64_t encoded;
        bool accepted;
    };
    constexpr std::uint64_t kRatio = TMemDataSource::kMaxExpansion;
    // The first three rows test the ratio, including its exact limit. In the last three the claim
    // stays within the ratio, so the refusal rests on kMaxBytes; the final encoded size would also
    // overflow 64 bits if multiplied by kRatio.
    const Case cases[] = {
        {0, 0, true},
        {kRatio * 3, 3, true},
        {kRatio * 3 + 1, 3, false},
        {TMemDataSource::kMaxBytes + 4, TMemDataSource::kMaxBytes, false},
        {std::uint64_t(1) << 40, std::uint64_t(1) << 40, false},
        {~std::uint64_t(0), ~std::uint64_t(0), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.claimed << " bytes from " << c.encoded);
        ShortSource decoder;
        decoder.size = c.claimed;
        const std::shared_ptr<TMemDataSource> source = TMemDataSource::Decode(decoder, c.encoded);
        EXPECT_EQ(source != nullptr, c.accepted);
        if (source)
        {
            EXPECT_EQ(source->GetSize(), c.claimed);
        }
    }
}

} // namespace
} // namespace HV50
