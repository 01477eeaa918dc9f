/*
 * Repeats a caller's deal until the caller's check finds the puzzle unsolved or the tries run out;
 * both callbacks work on state the caller shares between them.
 */
#include "game/minigames/UnsolvedDeal.h"

#include "core/base/Log.h"
#include "core/base/TString.h"

namespace HV50
{

bool DealUnsolved(const char* game, const std::function<void()>& deal, const std::function<bool()>& isSolved)
{
    for (int tries = 0; tries < kMaxDeals; ++tries)
    {
        deal();
        if (!isSolved())
        {
            return true;
        }
    }
    Log(TString::Printf("%s: every one of %d deals left the puzzle solved; it starts solved", game, kMaxDeals));
    return false;
}

} // namespace HV50
