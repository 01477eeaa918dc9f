/*
 * Picks and plays a random sound from a list and draws the random wait before the next one; the
 * owner of the group counts that wait down.
 */
#include "game/adventure/CIncedentalSFXGroup.h"

#include "game/framework/FrameworkServices.h"
#include "game/adventure/LevelSound.h"
#include "game/framework/qlIPlatform.h"

#include <cstdint>

namespace HV50
{

CIncedentalSFXGroup::CIncedentalSFXGroup(std::vector<TString> soundNames) : names(std::move(soundNames))
{
    DrawCountdown();
}

void CIncedentalSFXGroup::PlayRandom()
{
    PlayLevelSound(PickRandom(), false, false);
}

TString CIncedentalSFXGroup::PickRandom()
{
    // An empty list must leave here, since the modulo below would divide by zero.
    if (names.empty())
    {
        return TString();
    }
    return names[GetPlatform()->Random() % static_cast<std::uint32_t>(names.size())];
}

void CIncedentalSFXGroup::DrawCountdown()
{
    // The added 1 makes the upper end reachable: a range of 30000 gives remainders 0 to 30000, so
    // waits of 15000 to 45000.
    const std::uint32_t span = static_cast<std::uint32_t>(delayRange) + 1;
    countdown = static_cast<int>(GetPlatform()->Random() % span + static_cast<std::uint32_t>(minimumDelay));
}

} // namespace HV50
