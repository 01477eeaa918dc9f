#pragma once

#include "core/base/TString.h"

#include <map>

namespace HV50
{

// The current player's progress: the level last reached, the carried items and one progress
// text per level. The adventure's inventory and scene objects read and write the maps directly.
struct CPlayerProgress
{
    TString currentLevel;
    std::map<TString, TString> inventory;
    std::map<TString, TString> levels;
};

} // namespace HV50
