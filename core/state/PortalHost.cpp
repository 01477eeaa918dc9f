/*
 * Keeps the game and its hosting portal in step: it posts commands, applies host events, and
 * derives the clock and sound state from both. Host events and game calls change the flags in
 * gPortal, and ApplyPortalMute then works out whether the sound must be silent. Jump and restart
 * events are only recorded; the game collects them through the Take functions. Host pause and game
 * pause are separate flags over one clock, which runs again when neither holds. Much of the code
 * does nothing until the MSN or Zylom flag is set, so the Init functions come first.
 */
#include "core/state/PortalHost.h"

#include "core/base/TClock.h"
#include "core/sound/TSoundManager.h"
#include "core/state/PortalPausedTime.h"
#include "core/state/TGameState.h"
#include "core/state/TGameStateHost.h"
#include "core/state/TMsnZylomHandler.h"
#include "core/state/TPortalHostLink.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace HV50
{

namespace
{

constexpr std::uint32_t kBroadcastIntervalMs = 5000;
// With the closing NUL this makes 256 bytes, exactly 32 groups of 8.
constexpr int kMaxGameReadyBytes = 255;

// All state sits in one value, so ResetPortalState can restore every default by a single
// assignment.
struct TPortalState
{
    bool msn = false;
    bool zylom = false;
    bool msnHandlerAdded = false;
    // Once set, load progress is no longer broadcast and SessionReady is not sent again.
    bool readySent = false;
    bool jumpRequest = false;
    bool restartRequest = false;
    // Starts true so that the first start event (kind 7) counts as the first game, not as a
    // restart.
    bool jumped = true;
    bool hostMute = false;
    bool gameMute = false;
    bool muted = false;
    // Meaningful only while muted is true; it holds the volume to put back.
    float savedVolume = 0.0f;
    bool hostPaused = false;
    bool gamePaused = false;
    bool inGame = false;
    bool scoreSubmitted = false;
    std::uint32_t pauseStart = 0;
    // Grows when a host pause ends, so a pause still running is not in it yet.
    std::uint32_t pausedTotal = 0;
    std::uint32_t lastBroadcast = 0;
    int level = 0;
    int sublevel = 0;
    // In seconds; -1 means no interval was given, and restarts are then refused.
    int restartInterval = -1;
    int breakpoint = 0;
    std::shared_ptr<TClock> clock;
};

TPortalState gPortal;

bool IsActive()
{
    return gPortal.msn || gPortal.zylom;
}

std::uint32_t TickCount()
{
    TGameStateHost* host = TGameState::GetHost();
    return host ? host->GetTickCount() : 0;
}

bool HasHostSwitch()
{
    TGameStateHost* host = TGameState::GetHost();
    return host && host->HasHostSwitch();
}

TClock& EnsurePortalClock()
{
    if (!gPortal.clock)
        gPortal.clock = TClock::Create();
    return *gPortal.clock;
}

long PortalClockSeconds()
{
    // Whole seconds, rounded down: 59999 ms gives 59. Time spent paused does not count, since the
    // clock stands still then.
    return static_cast<long>(static_cast<std::uint32_t>(EnsurePortalClock().GetTime()) / 1000u);
}

void AddPortalHandler()
{
    TGameState::Instance();
    TGameState::AddHandler(new TMsnZylomHandler());
}

// "Command(\"data\")", as every command but "Restart" is sent.
TString Command(const char* name, const TString& data)
{
    return TString::Printf("%s(\"%s\")", name, data.c_str());
}

// Acts only when the wanted state differs from muted, so it can be called after any change. At
// volume 0.8 a pause saves 0.8 and sets 0; a host mute during it changes nothing, and 0.8 returns
// once the last reason is gone.
void ApplyPortalMute()
{
    // MSN alone also wants silence outside a game; with Zylom active too, that reason is dropped.
    const bool silence = gPortal.hostMute || gPortal.gamePaused || gPortal.hostPaused || gPortal.gameMute ||
                         (gPortal.msn && !gPortal.zylom && !gPortal.inGame);
    TSoundManager* sound = TSoundManager::GetInstance();
    if (silence && !gPortal.muted)
    {
        gPortal.muted = true;
        // Must be read before the volume is set to 0, or the zero itself would be restored later.
        gPortal.savedVolume = sound ? sound->GetGroupVolume(-1) : 0.0f;
        if (sound)
            sound->SetMasterVolume(0.0f);
    }
    else if (!silence && gPortal.muted)
    {
        gPortal.muted = false;
        if (sound)
            sound->SetMasterVolume(gPortal.savedVolume);
        gPortal.savedVolume = 0.0f;
    }
}

void PortalHostPause()
{
    TClock& clock = EnsurePortalClock();
    // A repeated pause event must not move pauseStart, or the time already waited would be lost
    // from the total.
    if (gPortal.hostPaused)
        return;
    gPortal.hostPaused = true;
    gPortal.pauseStart = TickCount();
    // The game's own pause has already stopped the clock, and the cursor is left as it is.
    if (gPortal.gamePaused)
        return;
    clock.Pause();
    if (TGameStateHost* host = TGameState::GetHost())
        host->ShowHostArrow();
}

void PortalHostResume()
{
    TClock& clock = EnsurePortalClock();
    if (!gPortal.hostPaused)
        return;
    gPortal.hostPaused = false;
    // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFF00 to 0x100 it
    // gives 512 ms.
    gPortal.pausedTotal += TickCount() - gPortal.pauseStart;
    gPortal.pauseStart = 0;
    // The game is still paused by itself, so the clock waits for SetPortalGamePause(false).
    if (gPortal.gamePaused)
        return;
    clock.Start();
    if (TGameStateHost* host = TGameState::GetHost())
        host->RestoreGameCursor();
}

} // namespace

void InitMsnPortal()
{
    gPortal.msn = true;
    EnsurePortalClock();
    if (gPortal.msnHandlerAdded)
        return;
    gPortal.msnHandlerAdded = true;
    AddPortalHandler();
}

void InitZylomPortal()
{
    gPortal.zylom = true;
    AddPortalHandler();
}

// Sets no portal flag, so IsActive stays false for AOL alone and the functions that test it do
// nothing.
void InitAolPortal()
{
    AddPortalHandler();
}

bool IsMsnPortal()
{
    return gPortal.msn;
}

bool IsZylomPortal()
{
    return gPortal.zylom;
}

void PortalPostToHost(const TString& text, bool pauseAfter)
{
    // Returns before the pause and the mute update as well, so pauseAfter has no effect here.
    if (HasHostSwitch())
    {
        gPortal.inGame = true;
        return;
    }
    if (gPortal.zylom)
        pauseAfter = false;
    if (TGameStateHost* host = TGameState::GetHost())
    {
        const char* bytes = text.c_str();
        const std::size_t length = std::strlen(bytes) + 1; // with the NUL
        // "Restart" and its NUL fill one group exactly; a ninth byte would start a second one,
        // padded with zeros.
        for (std::size_t start = 0; start < length; start += 8)
        {
            unsigned char group[8] = {};
            std::memcpy(group, bytes + start, std::min<std::size_t>(8, length - start));
            const auto half = [&group](int at)
            {
                // The lowest byte comes first: "Rest" becomes 0x74736552 whatever the byte order
                // of the machine.
                return static_cast<std::uint32_t>(group[at]) |
                       static_cast<std::uint32_t>(group[at + 1]) << 8 |
                       static_cast<std::uint32_t>(group[at + 2]) << 16 |
                       static_cast<std::uint32_t>(group[at + 3]) << 24;
            };
            host->GetPortalLink().Post(half(0), half(4));
        }
    }
    if (pauseAfter)
        PortalHostPause();
    // Callers such as PortalGameEnd change inGame just before posting and rely on this update.
    ApplyPortalMute();
}

// Records or applies one event, then updates the mute once for all kinds. Requests stay set until
// the game takes them, so repeated ones merge into one.
void HandlePortalHostEvent(int kind)
{
    if (!IsActive())
        return;
    switch (kind)
    {
    case 1:
        gPortal.jumpRequest = true;
        break;
    case 2:
        gPortal.hostMute = true;
        break;
    case 3:
        gPortal.hostMute = false;
        break;
    case 4:
        // HasHostSwitch is true only when a host exists, so the pointer needs no further test.
        if (HasHostSwitch())
            TGameState::GetHost()->ReleaseMouseCapture();
        PortalHostPause();
        break;
    case 5:
    case 6:
    case 9:
    case 10:
        PortalHostResume();
        break;
    case 7:
    {
        gPortal.inGame = true;
        gPortal.lastBroadcast = 0;
        // Cleared before PortalHostResume, which would otherwise leave the clock stopped and the
        // cursor unrestored.
        gPortal.gamePaused = false;
        PortalHostResume();
        TClock& clock = EnsurePortalClock();
        clock.Reset();
        clock.Start();
        gPortal.breakpoint = 0;
        // The first start, or the one following a jump the game has taken, uses up this flag. Any
        // further start event means the running game must begin again.
        if (gPortal.jumped)
            gPortal.jumped = false;
        else
            gPortal.restartRequest = true;
        break;
    }
    case 8:
        gPortal.restartRequest = true;
        break;
    default:
        break; // 0, negative (a wParam past 2^31) and unknown kinds
    }
    ApplyPortalMute();
}

void SetPortalGamePause(bool pause)
{
    if (!IsActive())
        return;
    TClock& clock = EnsurePortalClock();
    if (pause == gPortal.gamePaused)
        return;
    gPortal.gamePaused = pause;
    // During a host pause the clock already stands still, so only the flag changes and Zylom is
    // not told. PortalHostResume reads the flag later to decide whether the clock may run.
    if (!gPortal.hostPaused)
    {
        if (pause)
            clock.Pause();
        else
            clock.Start();
        if (gPortal.zylom)
            PortalPostToHost(Command("GamePause", pause ? "<data>true</data>" : "<data>false</data>"), false);
    }
    ApplyPortalMute();
}

void SetPortalGameMute(bool mute)
{
    if (!IsActive())
        return;
    gPortal.gameMute = mute;
    ApplyPortalMute();
}

void SetPortalLevel(int level, int sublevel)
{
    gPortal.level = level;
    gPortal.sublevel = sublevel;
}

void SetPortalCommandLine(const TString& commandLine)
{
    const char* text = commandLine.c_str();
    const char* found = std::strstr(text, "-com_interval");
    if (!found)
    {
        gPortal.restartInterval = -1;
        return;
    }
    const char* number = found + std::strlen("-com_interval");
    // Skips one separator after the switch: "-com_interval=120" gives 120. A switch that ends the
    // line gives 0.
    gPortal.restartInterval = *number ? TString(number + 1).ToInt() : 0;
}

void PortalScoreSubmit(int score)
{
    // MSN takes precedence when both flags are set; its message carries no level and does not mark
    // the score as submitted.
    if (gPortal.msn)
    {
        PortalPostToHost(
            Command("ScoreSubmit", TString::Printf("<game><score>%ld</score><time>%ld</time></game>",
                                                   static_cast<long>(score), PortalClockSeconds())),
            false);
    }
    else if (gPortal.zylom)
    {
        // Unlocks PortalRestart, and stays set until ResetPortalState.
        gPortal.scoreSubmitted = true;
        PortalPostToHost(
            Command("ScoreSubmit",
                    TString::Printf(
                        "<game><score>%ld</score><time>%ld</time><level>%d</level><sublevel>%d</sublevel>"
                        "</game>",
                        static_cast<long>(score), PortalClockSeconds(), gPortal.level, gPortal.sublevel)),
            false);
    }
}

void PortalGameEnd()
{
    if (!IsActive())
        return;
    // Has to precede the post, whose mute update then silences an MSN game that has ended.
    gPortal.inGame = false;
    PortalPostToHost(Command("GameEnd", "<gamedata></gamedata>"), true);
}

void PortalScoreBroadcast(int score)
{
    if (!IsActive() || !gPortal.inGame)
        return;
    const std::uint32_t now = TickCount();
    // The unsigned difference survives a tick wrap. Kind 7 sets lastBroadcast to 0, so a new
    // game's first score goes out at once if the tick count has reached 5000.
    if (now - gPortal.lastBroadcast < kBroadcastIntervalMs)
        return;
    gPortal.lastBroadcast = now;
    PortalPostToHost(
        Command("ScoreBroadcast", TString::Printf("<game><score>%ld</score><time>%ld</time></game>",
                                                  static_cast<long>(score), PortalClockSeconds())),
        false);
}

void PortalGameBreak()
{
    if (!IsActive())
        return;
    // Breaks are numbered from 1 in each game, because kind 7 puts the counter back to 0.
    ++gPortal.breakpoint;
    PortalPostToHost(
        Command("GameBreak", TString::Printf("<data><breakpoint>%d</breakpoint></data>", gPortal.breakpoint)),
        true);
}

void PortalGameReady(const TString& mode)
{
    if (!IsActive())
        return;
    const TString message =
        Command("GameReady", TString::Printf("<data><mode>%s</mode></data>", mode.c_str()));
    const std::string bytes(message.c_str());
    PortalPostToHost(bytes.substr(0, kMaxGameReadyBytes).c_str(), true);
}

void PortalLoadBroadcast(int percent)
{
    if (!gPortal.msn || gPortal.readySent)
        return;
    percent = std::clamp(percent, 0, 100);
    PortalPostToHost(Command("LoadBroadcast",
                             TString::Printf("<data><percentcomplete>%d</percentcomplete></data>", percent)),
                     true);
}

void PortalSessionReady()
{
    if (!IsActive() || gPortal.readySent)
        return;
    gPortal.readySent = true;
    PortalPostToHost(Command("SessionReady", "<data></data>"), true);
}

bool IsRestartAllowed()
{
    const long seconds = PortalClockSeconds();
    // The clock must be past the interval, not just at it: with 120, a restart is allowed from
    // second 121. Kind 7 resets the clock, so the count begins anew with each game.
    return gPortal.restartInterval >= 0 && gPortal.restartInterval < seconds;
}

void PortalRestart()
{
    // Sent without brackets or data, unlike the other commands.
    if (gPortal.zylom && IsRestartAllowed() && gPortal.scoreSubmitted)
        PortalPostToHost("Restart", false);
}

bool TakePortalJumpRequest()
{
    if (!IsActive() || !gPortal.jumpRequest)
        return false;
    gPortal.jumpRequest = false;
    // Marks the next start event as the outcome of this jump, so that it does not also ask for a
    // restart.
    gPortal.jumped = true;
    gPortal.inGame = false;
    ApplyPortalMute();
    return true;
}

bool TakePortalRestartRequest()
{
    if (!IsActive() || !gPortal.restartRequest)
        return false;
    gPortal.restartRequest = false;
    // The restarted game counts as running, which lifts the silence MSN imposes between games.
    gPortal.inGame = true;
    ApplyPortalMute();
    return true;
}

bool IsPortalMuted()
{
    return gPortal.muted;
}

bool IsPortalHostPaused()
{
    return IsActive() && gPortal.hostPaused;
}

void ResetPortalState()
{
    // Drops the clock too; EnsurePortalClock makes another on demand. Handlers already added stay,
    // and the master volume is not touched.
    gPortal = TPortalState();
}

std::uint32_t GetPortalPausedTime()
{
    return IsActive() ? gPortal.pausedTotal : 0;
}

} // namespace HV50
