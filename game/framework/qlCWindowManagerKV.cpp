/*
 * Lets the game reach the engine's window manager through framework types. Each operation looks
 * the manager up afresh and turns its window or hook argument into the engine's object; the
 * helpers log whatever is missing under the operation's name. The call goes ahead only when both
 * are there, and otherwise does nothing, returns false or gives a binding over null. The class
 * itself holds no manager or window between calls.
 */
#include "game/framework/qlCWindowManagerKV.h"

#include "core/base/Log.h"
#include "core/ui/TWindowManager.h"
#include "game/framework/qlCModalWindowKV.h"
#include "game/framework/qlCScreenKV.h"
#include "game/framework/qlCWindowKV.h"
#include "game/framework/qlIEventHookSource.h"

namespace HV50
{

namespace
{

TWindowManager* ManagerFor(const char* operation)
{
    // Fetched on each call and never stored, so a call made while there is no manager is logged
    // instead of using a stale pointer.
    TWindowManager* manager = TWindowManager::Instance();
    if (!manager)
    {
        Log(TString::Printf("qlCWindowManagerKV::%s: there is no window manager", operation));
    }
    return manager;
}

TWindow* EngineWindowFor(const std::shared_ptr<qlIWindowBase>& window, const char* operation)
{
    // A null window and a window without a component both end up as null here, so callers need
    // only one test.
    TWindow* engine = EngineWindowOf(window.get());
    if (!engine)
    {
        Log(TString::Printf("qlCWindowManagerKV::%s: the window stands for no engine window", operation));
    }
    return engine;
}

TWindowManager::TEventHook* HookOf(qlIEventHookSource* source, const char* operation)
{
    // A null source and a source that has no hook are treated alike, with one log line for either.
    TWindowManager::TEventHook* hook = source ? source->GetEventHook() : nullptr;
    if (!hook)
    {
        Log(TString::Printf("qlCWindowManagerKV::%s: there is no event hook", operation));
    }
    return hook;
}

TModalWindow* AsModal(TWindow* window)
{
    // Accepts null, so the result of another lookup can be passed straight in; a window of another
    // class also becomes null.
    return window && window->IsKindOf(TModalWindow::ClassId()) ? static_cast<TModalWindow*>(window) : nullptr;
}

} // namespace

void qlCWindowManagerKV::AddEventHook(qlIEventHookSource* source)
{
    TWindowManager* manager = ManagerFor("AddEventHook");
    // Both lookups run before the test, so if the manager and the hook are both missing, both are
    // logged.
    TWindowManager::TEventHook* hook = HookOf(source, "AddEventHook");
    if (manager && hook)
    {
        manager->AddEventHook(hook);
    }
}

bool qlCWindowManagerKV::RemoveEventHook(qlIEventHookSource* source)
{
    TWindowManager* manager = ManagerFor("RemoveEventHook");
    TWindowManager::TEventHook* hook = HookOf(source, "RemoveEventHook");
    // False covers a missing manager or hook as well as a refusal by the manager itself.
    return manager && hook && manager->RemoveEventHook(hook);
}

void qlCWindowManagerKV::AddKeepAlive(const std::shared_ptr<qlIWindowBase>& window)
{
    TWindowManager* manager = ManagerFor("AddKeepAlive");
    TWindow* engine = EngineWindowFor(window, "AddKeepAlive");
    if (manager && engine)
    {
        manager->AddKeepAlive(engine);
    }
}

void qlCWindowManagerKV::RemoveKeepAlive(const std::shared_ptr<qlIWindowBase>& window)
{
    TWindowManager* manager = ManagerFor("RemoveKeepAlive");
    TWindow* engine = EngineWindowFor(window, "RemoveKeepAlive");
    if (manager && engine)
    {
        manager->RemoveKeepAlive(engine);
    }
}

std::shared_ptr<qlIModalWindow> qlCWindowManagerKV::GetTopModal()
{
    TWindowManager* manager = ManagerFor("GetTopModal");
    // Callers get a binding in every case; with no manager it stands for null.
    return std::make_shared<qlCModalWindowKV>(manager ? manager->GetTopModal() : nullptr);
}

void qlCWindowManagerKV::PushModal(std::shared_ptr<qlIWindowBase> window)
{
    TWindowManager* manager = ManagerFor("PushModal");
    TModalWindow* modal = AsModal(EngineWindowFor(window, "PushModal"));
    if (!manager || !modal)
    {
        // EngineWindowFor has already logged a window without an engine window, so this second
        // message is held back for one that has it.
        if (window && window->GetEngineWindow())
        {
            Log("qlCWindowManagerKV::PushModal: the window is not a modal window");
        }
        return;
    }
    manager->PushModal(modal);
}

void qlCWindowManagerKV::PopModal(std::shared_ptr<qlIModalWindow> window)
{
    TWindowManager* manager = ManagerFor("PopModal");
    // The engine window is needed only as a check, since the pop goes by name. The check also
    // covers a null argument, which keeps GetName below from being called on nothing.
    if (manager && EngineWindowFor(window, "PopModal"))
    {
        manager->DoPopModal(window->GetName());
    }
}

void qlCWindowManagerKV::Invalidate()
{
    if (TWindowManager* manager = ManagerFor("Invalidate"))
    {
        manager->Invalidate();
    }
}

void qlCWindowManagerKV::DestroyWindow(std::shared_ptr<qlIWindowBase> window)
{
    TWindowManager* manager = ManagerFor("DestroyWindow");
    TWindow* engine = EngineWindowFor(window, "DestroyWindow");
    // Nothing is detached unless the manager is there to take the window over; otherwise it would
    // leave its parent without being destroyed.
    if (!manager || !engine)
    {
        return;
    }
    // Deletion waits for a safe point; the window must not stay listed in its parent till then.
    if (TWindow* parent = engine->GetParent())
    {
        parent->RemoveChild(engine);
    }
    manager->SafeDestroyWindow(engine);
}

std::shared_ptr<qlIScreen> qlCWindowManagerKV::GetScreen()
{
    TWindowManager* manager = ManagerFor("GetScreen");
    // A root window that is not a modal window gives a screen over null, just as a missing manager
    // does.
    return std::make_shared<qlCScreenKV>(manager ? AsModal(manager->GetRootWindow()) : nullptr);
}

bool qlCWindowManagerKV::RunScriptFile(std::shared_ptr<qlIWindowBase> window, const TString& path)
{
    TWindowManager* manager = ManagerFor("RunScriptFile");
    TWindow* engine = EngineWindowFor(window, "RunScriptFile");
    // The script runs against the engine window, so a window without one fails before the path is
    // used.
    return manager && engine && manager->RunScriptFile(engine, path);
}

bool qlCWindowManagerKV::RunLuaString(std::shared_ptr<qlIWindowBase> window, const TString& source)
{
    TWindowManager* manager = ManagerFor("RunLuaString");
    TWindow* engine = EngineWindowFor(window, "RunLuaString");
    // Takes the script text itself where RunScriptFile takes a path, with the same conditions and
    // the same false on failure.
    return manager && engine && manager->DoLuaString(engine, source);
}

} // namespace HV50
