#pragma once

#include "core/base/TString.h"

#include <cstdint>

// The portal host protocol: a game portal (MSN, Zylom, AOL) hosts the game and talks to it
// through short text commands sent to its window and numbered events coming back. The portal
// state is one per process, shared by every portal handler. Main thread only.

namespace HV50
{

// Each adds a portal handler to the game-state store. InitMsnPortal serves "-msn" and "-pq=":
// with both switches only one MSN handler is added.
void InitMsnPortal();
void InitZylomPortal();
void InitAolPortal();

bool IsMsnPortal();
bool IsZylomPortal();

// Sends the text with its NUL to the host in groups of 8 bytes; under "-pq=" nothing is sent and
// the game counts as in game. With pauseAfter (not for Zylom) the host pause follows.
void PortalPostToHost(const TString& text, bool pauseAfter);

// An event the host sent (kinds 1 to 10; others are ignored).
void HandlePortalHostEvent(int kind);
void SetPortalGamePause(bool pause);
void SetPortalGameMute(bool mute);
void SetPortalLevel(int level, int sublevel);
// From the "cmdline" key: Zylom's "-com_interval" restart interval.
void SetPortalCommandLine(const TString& commandLine);

void PortalScoreSubmit(int score);
void PortalGameEnd();
void PortalScoreBroadcast(int score);
void PortalGameBreak();
void PortalGameReady(const TString& mode);
void PortalLoadBroadcast(int percent);
void PortalSessionReady();
void PortalRestart();
bool IsRestartAllowed();

// The pending host requests; each answer clears its request.
bool TakePortalJumpRequest();
bool TakePortalRestartRequest();
// This code has set the master volume to 0.
bool IsPortalMuted();
bool IsPortalHostPaused();

// The process-wide state back to its start (tests).
void ResetPortalState();

} // namespace HV50
