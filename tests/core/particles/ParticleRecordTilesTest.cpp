/*
 * Moves spans of floats between particle records and columns, one column per float of the record,
 * and checks every float on the receiving side after a load and after a store. The test is skipped
 * where the processor has no tiled moves.
 */
#include "core/particles/ParticleRecordTiles.h"

#include <gtest/gtest.h>
#include <vector>

namespace HV50
{
namespace
{

constexpr int kColumnStride = 40;

TEST(ParticleRecordTilesTest, LoadAndStoreMoveExactlyTheSpanOfEveryRecord)
{
    if (!ParticleRecordTiles::Available())
        GTEST_SKIP() << "this processor has no tiled moves";
    // Spans of one tile, of tiles that overlap at the end, and of tiles that meet exactly.
    const struct
    {
        int stride;
        int first;
        int last;
    } cases[] = {{8, 0, 7}, {13, 0, 12}, {24, 3, 18}, {16, 0, 15}, {21, 1, 20}};
    for (const auto& c : cases)
        // Whole tiles, and a last tile of fewer records.
        for (const int count : {16, 13, 5})
        {
            SCOPED_TRACE(testing::Message() << "stride " << c.stride << ", floats " << c.first << "-"
                                            << c.last << ", records " << count);
            // Lanes are handled in eights: 13 records are rounded up to 16, and the three spare
            // lanes must be loaded as zero.
            const int padded = (count + 7) / 8 * 8;
            // Nine records beyond the count show a store that runs on, and each float holds its
            // own index, so a misplaced one is noticed.
            std::vector<float> records(static_cast<std::size_t>(count + 9) * c.stride);
            for (std::size_t i = 0; i < records.size(); ++i)
                records[i] = static_cast<float>(i);
            // Minus one occurs in no record, so it marks the column floats that a load must leave
            // alone.
            std::vector<float> columns(static_cast<std::size_t>(c.stride) * kColumnStride, -1.0f);
            ParticleRecordTiles::Load(records.data(), c.stride, count, c.first, c.last, columns.data(),
                                      kColumnStride);
            for (int f = 0; f < c.stride; ++f)
                for (int l = 0; l < kColumnStride; ++l)
                {
                    const bool moved = f >= c.first && f <= c.last && l < count;
                    const bool zeroed = f >= c.first && f <= c.last && l >= count && l < padded;
                    ASSERT_EQ(columns[f * kColumnStride + l], moved    ? records[l * c.stride + f]
                                                              : zeroed ? 0.0f
                                                                       : -1.0f)
                        << "float " << f << " of lane " << l;
                }

            // Changing the sign gives each float except 0 a new value, so one that Store skips
            // differs from one that it wrote.
            for (float& value : columns)
                value = -value;
            const std::vector<float> before = records;
            // The spare lanes must not reach the records after the last counted one.
            ParticleRecordTiles::Store(records.data(), c.stride, count, c.first, c.last, columns.data(),
                                       kColumnStride);
            for (std::size_t i = 0; i < records.size(); ++i)
            {
                const int record = static_cast<int>(i) / c.stride;
                const int f = static_cast<int>(i) % c.stride;
                const bool moved = f >= c.first && f <= c.last && record < count;
                ASSERT_EQ(records[i], moved ? -before[i] : before[i])
                    << "float " << f << " of record " << record;
            }
        }
}

} // namespace
} // namespace HV50
