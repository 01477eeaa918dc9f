#pragma once

#include <cstdint>
#include <vector>

namespace HV50
{

class TRandom;

// The platform's generator is seeded from fresh GUIDs, so that each run plays differently. A run
// that must repeat itself (a test, a recorded session) fixes the key before the platform is made.
// An empty key goes back to fresh seeds.
void SetFixedPlatformSeed(std::vector<std::uint32_t> words);
// Seeds with the fixed key when one is set, else with twelve words from three fresh GUIDs.
void SeedPlatformRandom(TRandom& random);

} // namespace HV50
