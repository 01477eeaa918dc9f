#pragma once

namespace HV50
{

// A new player's sound and music levels, in thousandths of the full level. The demo's sounds are
// mastered to their loudness at it, which leaves players room to turn them up.
constexpr int kDefaultSoundLevel = 750;

} // namespace HV50
