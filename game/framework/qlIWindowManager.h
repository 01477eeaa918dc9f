#pragma once

#include "core/base/TString.h"

#include <memory>

namespace HV50
{

class qlIEventHookSource;
class qlIModalWindow;
class qlIScreen;
class qlIWindowBase;

// The engine's single window manager: event hooks, windows kept from safe destruction, modal
// stack, screen, redraw, safe destruction, script runs.
class qlIWindowManager
{
public:
    // The source's hook is offered each input event before the windows.
    virtual void AddEventHook(qlIEventHookSource* source) = 0;
    // False when the source's hook was not listed.
    virtual bool RemoveEventHook(qlIEventHookSource* source) = 0;
    // A kept window given to DestroyWindow is deleted only once it is released.
    virtual void AddKeepAlive(const std::shared_ptr<qlIWindowBase>& window) = 0;
    virtual void RemoveKeepAlive(const std::shared_ptr<qlIWindowBase>& window) = 0;
    // A binding over a null window when the modal stack is empty.
    virtual std::shared_ptr<qlIModalWindow> GetTopModal() = 0;
    virtual void PushModal(std::shared_ptr<qlIWindowBase> window) = 0;
    // Pops the modal windows down to the one with the given window's name.
    virtual void PopModal(std::shared_ptr<qlIModalWindow> window) = 0;
    virtual void Invalidate() = 0;
    // The window must have left its parent; it is deleted at the next safe point.
    virtual void DestroyWindow(std::shared_ptr<qlIWindowBase> window) = 0;
    virtual std::shared_ptr<qlIScreen> GetScreen() = 0;
    // Windows that the script creates become children of the window.
    virtual bool RunScriptFile(std::shared_ptr<qlIWindowBase> window, const TString& path) = 0;
    virtual bool RunLuaString(std::shared_ptr<qlIWindowBase> window, const TString& source) = 0;
    virtual ~qlIWindowManager() = default;
};

} // namespace HV50
