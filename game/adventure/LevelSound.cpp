/*
 * Sends each level sound to the installed player, or to the audio manager when there is none; all
 * callers share the one g_player.
 */
#include "game/adventure/LevelSound.h"

#include "game/framework/qlCAudioManagerKV.h"

namespace HV50
{
namespace
{

LevelSoundPlayer g_player = nullptr;

} // namespace

void PlayLevelSound(const TString& name, bool loop, bool music)
{
    if (g_player)
    {
        g_player(name, loop, music);
        return;
    }
    qlCAudioManagerKV::GetInstance()->PlaySound(name, loop, music);
}

LevelSoundPlayer SetLevelSoundPlayer(LevelSoundPlayer player)
{
    const LevelSoundPlayer previous = g_player;
    g_player = player;
    // Lets the caller put the earlier player back later.
    return previous;
}

} // namespace HV50
