#pragma once

#include "core/base/TString.h"

#include <memory>

namespace HV50
{

class qlIModalWindow;
class qlIScreen;
class qlIWindowBase;

// The engine's single window manager: modal stack, screen, redraw, safe destruction, script runs.
class qlIWindowManager
{
public:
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
