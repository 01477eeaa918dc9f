#pragma once

#include "core/state/TGameStateHost.h"
#include "core/state/TPortalHostLink.h"

#include <memory>

namespace HV50
{

// The platform's side of the game-state store: its timer, cursor and capture, the "-pq=" switch
// and the link to a portal host: the game's own window with "--axtest", else none (dropped).
class TPlatformGameStateHost : public TGameStateHost
{
public:
    explicit TPlatformGameStateHost(bool loopbackPortal);
    // Leaves the store without a host when it is the store's host, on every way out of the run.
    ~TPlatformGameStateHost() override;
    TPlatformGameStateHost(const TPlatformGameStateHost&) = delete;
    TPlatformGameStateHost& operator=(const TPlatformGameStateHost&) = delete;

    bool IsPlatformReady() override;
    std::uint32_t GetTimer() override;
    std::uint32_t GetTickCount() override;
    void ShowHostArrow() override;
    void RestoreGameCursor() override;
    void ReleaseMouseCapture() override;
    bool HasHostSwitch() override;
    TPortalHostLink& GetPortalLink() override { return *m_link; }

private:
    std::unique_ptr<TPortalHostLink> m_link;
};

} // namespace HV50
