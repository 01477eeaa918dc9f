/*
 * Adds a call record to the window manager binding through overrides, leaving the work itself to
 * the base class. Only the methods overridden here are recorded; other base calls leave no entry.
 */
#pragma once

#include "game/framework/qlCWindowManagerKV.h"

#include <string>
#include <vector>

namespace HV50
{

// The engine window-manager binding with a record of the calls, e.g. "RunScriptFile(scripts/a.lua)".
class RecordingWindowManager : public qlCWindowManagerKV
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

    // Grows in call order and is not emptied by the class, so a test interested in one step should
    // clear it before that step.
    std::vector<std::string> calls;
};

} // namespace HV50
