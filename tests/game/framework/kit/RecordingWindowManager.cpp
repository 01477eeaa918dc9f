/*
 * Wraps the window manager binding so that each overridden call first adds a line to the record
 * and then goes on to the base class, whose result is returned unchanged. The real behaviour
 * therefore still takes place, and a test can check both the outcome and the order of calls.
 */
#include "tests/game/framework/kit/RecordingWindowManager.h"

#include "game/framework/qlIModalWindow.h"

namespace HV50
{

void RecordingWindowManager::AddEventHook(qlIEventHookSource* source)
{
    // Recording comes before forwarding here and in the other overrides, so if the base class
    // calls back into an override, the outer call is still listed first.
    calls.push_back("AddEventHook");
    qlCWindowManagerKV::AddEventHook(source);
}

bool RecordingWindowManager::RemoveEventHook(qlIEventHookSource* source)
{
    calls.push_back("RemoveEventHook");
    return qlCWindowManagerKV::RemoveEventHook(source);
}

void RecordingWindowManager::AddKeepAlive(const std::shared_ptr<qlIWindowBase>& window)
{
    calls.push_back("AddKeepAlive");
    qlCWindowManagerKV::AddKeepAlive(window);
}

void RecordingWindowManager::RemoveKeepAlive(const std::shared_ptr<qlIWindowBase>& window)
{
    calls.push_back("RemoveKeepAlive");
    qlCWindowManagerKV::RemoveKeepAlive(window);
}

std::shared_ptr<qlIModalWindow> RecordingWindowManager::GetTopModal()
{
    // Queries are recorded too, so a test that compares the whole list must expect them.
    calls.push_back("GetTopModal");
    return qlCWindowManagerKV::GetTopModal();
}

void RecordingWindowManager::PushModal(std::shared_ptr<qlIWindowBase> window)
{
    calls.push_back("PushModal");
    qlCWindowManagerKV::PushModal(std::move(window));
}

void RecordingWindowManager::PopModal(std::shared_ptr<qlIModalWindow> window)
{
    // The name has to be read before the window is moved into the base call; a null window is
    // recorded as "PopModal()".
    calls.push_back(std::string("PopModal(") + (window ? window->GetName().c_str() : "") + ")");
    qlCWindowManagerKV::PopModal(std::move(window));
}

void RecordingWindowManager::Invalidate()
{
    calls.push_back("Invalidate");
    qlCWindowManagerKV::Invalidate();
}

void RecordingWindowManager::DestroyWindow(std::shared_ptr<qlIWindowBase> window)
{
    calls.push_back("DestroyWindow");
    qlCWindowManagerKV::DestroyWindow(std::move(window));
}

std::shared_ptr<qlIScreen> RecordingWindowManager::GetScreen()
{
    calls.push_back("GetScreen");
    return qlCWindowManagerKV::GetScreen();
}

bool RecordingWindowManager::RunScriptFile(std::shared_ptr<qlIWindowBase> window, const TString& path)
{
    calls.push_back(std::string("RunScriptFile(") + path.c_str() + ")");
    return qlCWindowManagerKV::RunScriptFile(std::move(window), path);
}

bool RecordingWindowManager::RunLuaString(std::shared_ptr<qlIWindowBase> window, const TString& source)
{
    calls.push_back("RunLuaString");
    return qlCWindowManagerKV::RunLuaString(std::move(window), source);
}

} // namespace HV50
