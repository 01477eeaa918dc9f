#pragma once

#include "compat/DSoundDevice.h"
#include "core/sound/TSoundManager.h"
#include "game/app/CGameApplication.h"
#include "game/app/GameStartup.h"
#include "tests/core/ui/WindowScriptTestSupport.h"
#include "tests/game/framework/kit/ScopedFrameworkFakes.h"

#include <memory>

namespace HV50
{

// The game's windows in a real (headless) window tree over the kit's fakes: the application
// object on the fake preferences with its Lua functions in the window script, and a sound
// manager on the hand-stepped device for the volumes.
class GameWindowTest : public WindowScriptTest
{
protected:
    void SetUp() override
    {
        WindowScriptTest::SetUp();
        // The game looks its windows up from the root window, the bottom of the stack.
        m_windows->SetRootWindow(m_root);
        m_root->SetPosition(0, 0);
        m_root->SetSize(1024, 768);
        DSoundDevice::SetHandStepped(true);
        m_sound = std::make_unique<TSoundManager>();
        CreateGameApplication();
    }
    void TearDown() override
    {
        m_windows->Shutdown();
        DestroyGameApplication();
        m_sound.reset();
        WindowScriptTest::TearDown();
    }

    FakePrefsDB& Prefs() { return *fakes.factory.prefs; }
    CGameApplication& Game() { return *GetGameApplication(); }
    // A player of that name, made current.
    void AddPlayer(const char* name)
    {
        Game().CreateNewUser(name);
    }
    // Moves the fake platform's time, the host's timer and the task clock together, then updates.
    void Tick(std::uint32_t milliseconds)
    {
        fakes.platform.time += milliseconds;
        Step(static_cast<std::int32_t>(milliseconds));
    }
    // A window of the class made by its create function, named and added below the root.
    template <typename T> T& Add(const char* name)
    {
        auto* window = static_cast<T*>(T::Create());
        window->SetName(name);
        m_root->AddChild(window, true);
        return *window;
    }

    ScopedFrameworkFakes fakes;
    std::unique_ptr<TSoundManager> m_sound;
};

} // namespace HV50
