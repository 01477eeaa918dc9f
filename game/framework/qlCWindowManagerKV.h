#pragma once

#include "game/framework/qlIWindowManager.h"

namespace HV50
{

// The engine window manager (TWindowManager::Instance) as the game sees it. Without a window
// manager, and for windows that stand for no engine window, each operation logs one line and does
// nothing or answers an empty result.
class qlCWindowManagerKV : public qlIWindowManager
{
public:
    void AddEventHook(qlIEventHookSource* source) override;
    bool RemoveEventHook(qlIEventHookSource* source) override;
    void AddKeepAlive(const std::shared_ptr<qlIWindowBase>& window) override;
    void RemoveKeepAlive(const std::shared_ptr<qlIWindowBase>& window) override;
    std::shared_ptr<qlIModalWindow> GetTopModal() override;
    void PushModal(std::shared_ptr<qlIWindowBase> window) override;
    void PopModal(std::shared_ptr<qlIModalWindow> window) override;
    void Invalidate() override;
    void DestroyWindow(std::shared_ptr<qlIWindowBase> window) override;
    std::shared_ptr<qlIScreen> GetScreen() override;
    bool RunScriptFile(std::shared_ptr<qlIWindowBase> window, const TString& path) override;
    bool RunLuaString(std::shared_ptr<qlIWindowBase> window, const TString& source) override;
};

} // namespace HV50
