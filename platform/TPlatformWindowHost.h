#pragma once

#include "core/ui/TWindowManager.h"

namespace HV50
{

// The window manager's host on the platform: every answer comes from the platform facade
// (TPlatform), which must exist while the window manager uses its host.
class TPlatformWindowHost : public TWindowManager::THost
{
public:
    // Gives the window manager the platform as host, then creates the window script and attaches
    // it; the platform's main task list owns the script from then on.
    static void Connect(TWindowManager& manager);

    TTaskList& GetMainTaskList() override;
    bool IsDeviceValid() override;
    std::uint32_t GetTimer() override;
    int GetMouseMode() override;
    void ServiceLoader() override;
    void Exit(int exitCode) override;
    TString GetKeyName(int keyCode) override;
    bool OpenUrl(const TString& address) override;
    int RandRange(int a, int b) override;
    float RandFloat() override;
    bool StringToClipboard(const TString& text) override;
    TString GetClipboardString() override;
    TStringTable* GetStringTable() override;
    void GetDisplayMode(int& width, int& height) override;
};

} // namespace HV50
