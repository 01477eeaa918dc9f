/*
 * Moves record floats into columns and back with AVX2. Load and Store walk the records in groups
 * of eight and, within a group, step over the float span in tiles of eight chosen by NextTile.
 * Each tile goes through Transpose, which is its own inverse and so serves both directions. Where
 * the compiler or processor architecture doesn't match, Available returns false and the moves are
 * empty, so callers must ask Available first.
 */
#include "core/particles/ParticleRecordTiles.h"

#include <algorithm>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define HV50_RECORD_TILES 1
#endif

namespace HV50::ParticleRecordTiles
{

#ifdef HV50_RECORD_TILES

namespace
{

// Turns rows r[0..7] into columns in place.
__attribute__((target("avx2"))) inline void Transpose(__m256 r[8])
{
    // Interleaves neighbouring rows within each 128-bit lane: t0 becomes r0[0], r1[0], r0[1],
    // r1[1], then the same for elements 4 and 5.
    const __m256 t0 = _mm256_unpacklo_ps(r[0], r[1]);
    const __m256 t1 = _mm256_unpackhi_ps(r[0], r[1]);
    const __m256 t2 = _mm256_unpacklo_ps(r[2], r[3]);
    const __m256 t3 = _mm256_unpackhi_ps(r[2], r[3]);
    const __m256 t4 = _mm256_unpacklo_ps(r[4], r[5]);
    const __m256 t5 = _mm256_unpackhi_ps(r[4], r[5]);
    const __m256 t6 = _mm256_unpacklo_ps(r[6], r[7]);
    const __m256 t7 = _mm256_unpackhi_ps(r[6], r[7]);
    // Joins the pairs into four-row pieces: u0 holds element 0 of rows 0 to 3 in its low lane and
    // element 4 in its high lane. u4 to u7 hold the same for rows 4 to 7.
    const __m256 u0 = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(1, 0, 1, 0));
    const __m256 u1 = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(3, 2, 3, 2));
    const __m256 u2 = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(1, 0, 1, 0));
    const __m256 u3 = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(3, 2, 3, 2));
    const __m256 u4 = _mm256_shuffle_ps(t4, t6, _MM_SHUFFLE(1, 0, 1, 0));
    const __m256 u5 = _mm256_shuffle_ps(t4, t6, _MM_SHUFFLE(3, 2, 3, 2));
    const __m256 u6 = _mm256_shuffle_ps(t5, t7, _MM_SHUFFLE(1, 0, 1, 0));
    const __m256 u7 = _mm256_shuffle_ps(t5, t7, _MM_SHUFFLE(3, 2, 3, 2));
    // Low lanes give columns 0 to 3, and the high lanes below give columns 4 to 7. All inputs are
    // already in locals, so overwriting r is harmless.
    r[0] = _mm256_permute2f128_ps(u0, u4, 0x20);
    r[1] = _mm256_permute2f128_ps(u1, u5, 0x20);
    r[2] = _mm256_permute2f128_ps(u2, u6, 0x20);
    r[3] = _mm256_permute2f128_ps(u3, u7, 0x20);
    r[4] = _mm256_permute2f128_ps(u0, u4, 0x31);
    r[5] = _mm256_permute2f128_ps(u1, u5, 0x31);
    r[6] = _mm256_permute2f128_ps(u2, u6, 0x31);
    r[7] = _mm256_permute2f128_ps(u3, u7, 0x31);
}

// The first float of the tile after the one at f in a span ending at `last`: every 8th from
// the span's first, the last tile moved back so it ends at `last` (tiles may then overlap: the
// floats they share move twice, unchanged). -1 after the last tile.
inline int NextTile(int f, int last)
{
    // For a span of 2 to 12 the tiles start at 2 and 5: 2 + 16 passes 13, so the second is pulled
    // back to 13 - 8, and 5 + 8 = 13 then ends the walk. With fewer than 8 floats the very first
    // tile would already run past last.
    if (f + kRecords == last + 1)
        return -1;
    return f + 2 * kRecords > last + 1 ? last + 1 - kRecords : f + kRecords;
}

} // namespace

bool Available()
{
    // The processor is queried once and the answer kept.
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
}

__attribute__((target("avx2"))) void Load(const float* records, int stride, int count, int first, int last,
                                          float* columns, int columnStride)
{
    for (int l = 0; l < count; l += kRecords)
    {
        const float* group = records + static_cast<long>(l) * stride;
        // With a count of 11 the second group starts at record 8 and has 3 rows.
        const int rows = std::min(kRecords, count - l);
        for (int f = first; f >= 0; f = NextTile(f, last))
        {
            // Rows past the last record are zero vectors, so no memory beyond the records is read.
            __m256 r[kRecords];
            for (int k = 0; k < kRecords; ++k)
                r[k] = k < rows ? _mm256_loadu_ps(group + static_cast<long>(k) * stride + f)
                                : _mm256_setzero_ps();
            // Afterwards r[k] holds float f + k of eight records, which lands in column f + k from
            // position l on.
            Transpose(r);
            for (int k = 0; k < kRecords; ++k)
                _mm256_storeu_ps(columns + static_cast<long>(f + k) * columnStride + l, r[k]);
        }
    }
}

__attribute__((target("avx2"))) void Store(float* records, int stride, int count, int first, int last,
                                           const float* columns, int columnStride)
{
    for (int l = 0; l < count; l += kRecords)
    {
        float* group = records + static_cast<long>(l) * stride;
        const int rows = std::min(kRecords, count - l);
        for (int f = first; f >= 0; f = NextTile(f, last))
        {
            // All eight columns are read even for a short group, since the transpose needs full
            // vectors.
            __m256 r[kRecords];
            for (int k = 0; k < kRecords; ++k)
                r[k] = _mm256_loadu_ps(columns + static_cast<long>(f + k) * columnStride + l);
            Transpose(r);
            // Only rows that exist are written back, which leaves memory after the last record
            // untouched.
            for (int k = 0; k < rows; ++k)
                _mm256_storeu_ps(group + static_cast<long>(k) * stride + f, r[k]);
        }
    }
}

#else

bool Available()
{
    return false;
}

// Leaves the destination unchanged.
void Load(const float*, int, int, int, int, float*, int) {}
void Store(float*, int, int, int, int, const float*, int) {}

#endif

} // namespace HV50::ParticleRecordTiles
