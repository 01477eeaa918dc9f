/*
 * Translates game-state keys into calls on the shared portal functions and answers the engine's
 * queries from the same portal state. OnSetState returns true for window messages, the load
 * broadcast, session readiness and muting, and false for the rest, including keys it has just
 * forwarded. FilterState replaces the values of two keys and passes others through.
 */
#include "core/state/TMsnZylomHandler.h"

#include "core/base/TString.h"
#include "core/state/PortalHost.h"
#include "core/state/TGameState.h"

#include <cstring>
#include <string>

namespace HV50
{

namespace
{

// Reads another key's current value, since a portal call may need two values while one key arrives
// at a time; 0 without a store.
int StateInt(const char* key)
{
    const TGameState* store = TGameState::Instance();
    return store ? store->GetState(key).ToInt() : 0;
}

} // namespace

bool TMsnZylomHandler::OnSetState(const char* key, const char* value)
{
    const std::string name = key;
    const int number = TString(value).ToInt();
    if (name == "windowmessage")
    {
        HandlePortalHostEvent(number);
        return true;
    }
    if (name == "loadbroadcast")
    {
        PortalLoadBroadcast(100);
        return true;
    }
    if (name == "sessionready")
    {
        PortalSessionReady();
        return true;
    }
    if (name == "mute")
    {
        SetPortalGameMute(number != 0);
        return true;
    }
    if (name == "cmdline")
    {
        // On the Zylom portal m_aol is left untouched; elsewhere each command line sets it anew,
        // so one without "-aol" clears it.
        if (IsZylomPortal())
            SetPortalCommandLine(value);
        else
            m_aol = std::strstr(value, "-aol") != nullptr;
    }
    else if (name == "level")
        SetPortalLevel(number, StateInt("sublevel"));
    else if (name == "sublevel")
        SetPortalLevel(StateInt("level"), number);
    else if (name == "pause")
        SetPortalGamePause(number != 0);
    else if (name == "breaknow")
        PortalGameBreak();
    else if (name == "score")
        PortalScoreBroadcast(number);
    else if (name == "gamemode")
        PortalGameReady(value);
    else if (name == "gameover")
    {
        // The value at hand belongs to "gameover", so the score comes from the store. It is
        // submitted before the end is announced.
        PortalScoreSubmit(StateInt("score"));
        PortalGameEnd();
    }
    else if (name == "restartbutton")
        PortalRestart();
    return false;
}

const char* TMsnZylomHandler::FilterState(const char* key, const char* value)
{
    // One answer text for every handler object, valid until the next filtered key.
    static std::string answer;
    const std::string name = key;
    if (name == "systemmode")
    {
        // Later tests win: m_aol over "msn", "msn" over "zylom", and the given value stays when
        // none applies.
        answer = value;
        if (IsZylomPortal())
            answer = "zylom";
        if (IsMsnPortal())
            answer = "msn";
        if (m_aol)
            answer = "aol";
        return answer.c_str();
    }
    if (name == "restartbutton")
        return IsRestartAllowed() ? "1" : "0";
    return value;
}

bool TMsnZylomHandler::QueryRestartMode()
{
    return TakePortalRestartRequest();
}

bool TMsnZylomHandler::QueryJumpToMenu()
{
    return TakePortalJumpRequest();
}

bool TMsnZylomHandler::QueryMuteGame()
{
    return IsPortalMuted();
}

bool TMsnZylomHandler::QueryPaused()
{
    return IsPortalHostPaused();
}

} // namespace HV50
