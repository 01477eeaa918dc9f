/*
 * Keeps an optional seed key for the whole program; it is read at the moment of seeding, so a key
 * set later leaves an already seeded generator alone.
 */
#include "platform/PlatformRandomSeed.h"

#include "core/base/TGuid.h"
#include "core/base/TRandom.h"

#include <cstring>

namespace HV50
{
namespace
{

std::vector<std::uint32_t> g_fixedSeed;

} // namespace

void SetFixedPlatformSeed(std::vector<std::uint32_t> words)
{
    g_fixedSeed = std::move(words);
}

void SeedPlatformRandom(TRandom& random)
{
    if (!g_fixedSeed.empty())
    {
        random.SeedByArray(g_fixedSeed.data(), static_cast<int>(g_fixedSeed.size()));
        return;
    }
    std::uint32_t words[12];
    for (int i = 0; i < 3; ++i)
    {
        TGuid guid;
        CreateGuid(guid);
        // One GUID fills four words: i = 2 writes words[8] to words[11].
        std::memcpy(&words[i * 4], guid.bytes, sizeof guid.bytes);
    }
    random.SeedByArray(words, 12);
}

} // namespace HV50
