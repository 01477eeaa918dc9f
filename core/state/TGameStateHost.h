#pragma once

#include <cstdint>

namespace HV50
{

class TPortalHostLink;

// What the game-state store and its handlers need from the platform, which implements it; tests
// give a recording one.
class TGameStateHost
{
public:
    virtual ~TGameStateHost() = default;

    // Whether the platform object exists: the store is made only from then on.
    virtual bool IsPlatformReady() = 0;
    // The platform timer in ms (play time, less the time the platform and a portal host paused).
    virtual std::uint32_t GetTimer() = 0;
    // The system's millisecond count, which runs on through every pause.
    virtual std::uint32_t GetTickCount() = 0;
    // While a portal host pauses the game: the game's cursor hidden, the standard arrow shown.
    virtual void ShowHostArrow() = 0;
    // After the host pause: the platform's current cursor image applied and shown again.
    virtual void RestoreGameCursor() = 0;
    // Ends a mouse capture that a window holds, if any.
    virtual void ReleaseMouseCapture() = 0;
    // The host switch "-pq=" is on the command line.
    virtual bool HasHostSwitch() = 0;
    virtual TPortalHostLink& GetPortalLink() = 0;
};

} // namespace HV50
