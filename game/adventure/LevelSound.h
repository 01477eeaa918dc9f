#pragma once

#include "core/base/TString.h"

namespace HV50
{

// How level code plays a sound: through the audio manager, unless a player was installed in its
// place (tests hear the level that way).
using LevelSoundPlayer = void (*)(const TString& name, bool loop, bool music);

void PlayLevelSound(const TString& name, bool loop, bool music);
// Null goes back to the audio manager; answers the player it replaces.
LevelSoundPlayer SetLevelSoundPlayer(LevelSoundPlayer player);

} // namespace HV50
