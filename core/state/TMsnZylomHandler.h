#pragma once

#include "core/state/TGameStateHandler.h"

namespace HV50
{

// The game-state side of a game portal: turns the game's keys (level, score, pause, game over
// ...) into commands to the host and the host's events ("windowmessage") into pause, mute,
// restart and jump-to-menu requests. Every handler object shares the one portal state
// (PortalHost.h); only the AOL flag is its own.
class TMsnZylomHandler : public TGameStateHandler
{
public:
    bool OnSetState(const char* key, const char* value) override;
    // "systemmode": the portal's name; "restartbutton": "1" when a restart is allowed, else "0".
    const char* FilterState(const char* key, const char* value) override;
    bool QueryRestartMode() override;
    bool QueryJumpToMenu() override;
    bool QueryMuteGame() override;
    bool QueryPaused() override;

private:
    bool m_aol = false;
};

} // namespace HV50
