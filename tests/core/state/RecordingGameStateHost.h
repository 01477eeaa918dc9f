#pragma once

#include "core/state/PortalHost.h"
#include "core/state/TGameState.h"
#include "core/state/TGameStateHost.h"
#include "core/state/TPortalHostLink.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace HV50
{

// Keeps every 8-byte group posted to the portal host, and rebuilds the texts from them.
class RecordingPortalLink : public TPortalHostLink
{
public:
    void Post(std::uint32_t wParam, std::uint32_t lParam) override
    {
        unsigned char group[8];
        for (int i = 0; i < 4; ++i)
        {
            group[i] = static_cast<unsigned char>(wParam >> (8 * i));
            group[4 + i] = static_cast<unsigned char>(lParam >> (8 * i));
        }
        bytes.append(reinterpret_cast<const char*>(group), 8);
        ++groups;
    }

    // The texts sent, each up to its NUL; the rest of its last group is skipped.
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (std::size_t start = 0; start < bytes.size();)
        {
            const std::string text(bytes.c_str() + start);
            texts.push_back(text);
            start += (text.size() + 1 + 7) / 8 * 8;
        }
        return texts;
    }

    std::string bytes;
    int groups = 0;
};

// A platform stand-in with hand-set clocks that records what the store asks of it.
class RecordingGameStateHost : public TGameStateHost
{
public:
    bool IsPlatformReady() override { return platformReady; }
    std::uint32_t GetTimer() override { return timer; }
    std::uint32_t GetTickCount() override { return ticks; }
    void ShowHostArrow() override { calls.push_back("arrow"); }
    void RestoreGameCursor() override { calls.push_back("cursor"); }
    void ReleaseMouseCapture() override { calls.push_back("release"); }
    bool HasHostSwitch() override { return hostSwitch; }
    TPortalHostLink& GetPortalLink() override { return link; }

    bool platformReady = true;
    std::uint32_t timer = 0;
    std::uint32_t ticks = 100000;
    bool hostSwitch = false;
    std::vector<std::string> calls;
    RecordingPortalLink link;
};

// Installs the host for one test and leaves no store, handler or portal state behind.
class ScopedGameStateHost
{
public:
    ScopedGameStateHost()
    {
        TGameState::AllowNewInstance();
        ResetPortalState();
        TGameState::SetHost(&host);
    }
    ~ScopedGameStateHost()
    {
        TGameState::DestroyInstance();
        TGameState::AllowNewInstance();
        TGameState::SetHost(nullptr);
        TGameState::AttachScript(nullptr);
        ResetPortalState();
    }
    ScopedGameStateHost(const ScopedGameStateHost&) = delete;
    ScopedGameStateHost& operator=(const ScopedGameStateHost&) = delete;

    RecordingGameStateHost host;
};

} // namespace HV50
