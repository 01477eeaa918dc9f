#pragma once

#include "core/base/TClock.h"
#include "core/ui/TMessage.h"
#include "core/ui/TModalWindow.h"
#include "core/ui/TWindowManager.h"
#include "core/ui/TWindowScript.h"
#include "tests/core/ui/FakeWindowHost.h"
#include "tests/core/ui/ScriptTestSupport.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace HV50
{

// A window manager over a fake host with a 1024 x 768 root modal window, and a window script
// attached to it (owned by the host's main task list). Time comes from a stepped clock.
class WindowScriptTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        s_now = 10000;
        m_previousSource = TClock::SetTimeSource(&SteppedNow);
        m_windows = std::make_unique<TWindowManager>();
        m_windows->SetHost(&m_host);
        m_root = new TModalWindow();
        m_root->SetName("root");
        m_windows->PushModal(m_root);
        m_root->SetSize(1024, 768);
        m_script = new TWindowScript();
        m_windows->Attach(m_script);
    }
    void TearDown() override
    {
        // Windows and queued messages go while the script's state is open.
        m_windows->Shutdown();
        m_windows.reset();
        m_host.tasks.DeleteAll();
        TClock::SetTimeSource(m_previousSource);
        ScriptTest::TearDown();
    }

    static std::int32_t SteppedNow() { return s_now; }
    // Moves the clock on and runs one update pass of the window manager.
    void Update(std::int32_t milliseconds = 0)
    {
        s_now += milliseconds;
        m_windows->Update(0.0f);
    }

    // Moves the host's timer (GetTimer) and the task clock together, then updates.
    void Step(std::int32_t milliseconds)
    {
        m_host.timer += static_cast<std::uint32_t>(milliseconds);
        Update(milliseconds);
    }
    // Starts the coroutine that the source text's function body becomes.
    void Start(const std::string& body) { ASSERT_TRUE(Run("return function() " + body + " end")); }
    // A message no window takes, for the script.
    void Send(int type, const char* name) { m_windows->OnScriptMessage(new TMessage(type, name)); }

    bool Run(const std::string& text) { return m_script->DoLuaString(text.c_str()); }
    std::string Eval(const std::string& expression) { return ScriptTest::Eval(*m_script, expression); }
    // The value of an expression read straight from the main stack: unlike Eval, which is a
    // script call and so handed to a waiting coroutine, it leaves the coroutine alone.
    std::string Peek(const std::string& expression)
    {
        lua_State* main = TScript::MainStateOf(m_script->GetState());
        if (luaL_loadstring(main, ("return tostring(" + expression + ")").c_str()) != 0 ||
            lua_pcall(main, 0, 1, 0) != 0)
        {
            const std::string error = std::string("<error> ") + lua_tostring(main, -1);
            lua_pop(main, 1);
            return error;
        }
        std::string text = lua_tostring(main, -1);
        lua_pop(main, 1);
        return text;
    }
    TWindow* Find(const char* name) { return m_root->FindChild(name, -1); }
    // Runs the code in answer to one press of a key by the player, as a hotkey's command runs,
    // then lets the key go.
    bool RunOnKey(const std::string& code)
    {
        struct TKeyHook : TWindowManager::TEventHook
        {
            std::function<void()> run;
            bool OnEvent(const TInputEvent& event) override
            {
                if (event.type == TInputEvent::kKeyDown)
                    run();
                return true;
            }
        } hook;
        bool ran = false;
        hook.run = [&] { ran = Run(code); };
        m_windows->AddEventHook(&hook);
        TInputEvent key;
        key.type = TInputEvent::kKeyDown;
        m_windows->HandleEvent(key);
        key.type = TInputEvent::kKeyUp;
        m_windows->HandleEvent(key);
        m_windows->RemoveEventHook(&hook);
        return ran;
    }

    static inline std::int32_t s_now = 0;
    TClock::TTimeSource m_previousSource = nullptr;
    FakeWindowHost m_host;
    std::unique_ptr<TWindowManager> m_windows;
    TModalWindow* m_root = nullptr;
    TWindowScript* m_script = nullptr;
};

} // namespace HV50
