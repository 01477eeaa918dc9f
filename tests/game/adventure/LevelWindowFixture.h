#pragma once

#include "core/ui/TWindowManager.h"
#include "game/adventure/CConversationWindow.h"
#include "game/app/CFade.h"
#include "game/app/CTimer.h"
#include "tests/game/adventure/ProbeLevel.h"
#include "tests/core/ui/WindowScriptTestSupport.h"
#include "tests/game/framework/kit/ScopedFrameworkFakes.h"
#include "core/ui/TScreen.h"
#include "tests/game/framework/kit/ScreenBuilder.h"

#include <algorithm>
#include <string>
#include <vector>

namespace HV50
{

// The fakes' factory, also recording the names of the textures it was asked to load.
class RecordingFactory : public FakeEngineFactory
{
public:
    std::shared_ptr<qlITexture> LoadTexture(const TString& name) override
    {
        loaded.push_back(name.c_str());
        return FakeEngineFactory::LoadTexture(name);
    }
    std::vector<std::string> loaded;
};

// A headless window manager and window script over a 1024 x 768 screen, with the
// framework's fakes: the factory records texture loads, the platform holds the strings.
class LevelWindowFixture : public WindowScriptTest
{
protected:
    void SetUp() override
    {
        WindowScriptTest::SetUp();
        // The screen, the window manager's root, becomes the window the tests work in.
        m_root = BuildScreen(*m_windows, {});
        m_previous = SetServiceOverrides({&m_factory, &m_fakes.platform, &m_fakes.windowManager, &m_fakes.renderer});
        m_fakes.platform.CreateStringTable();
    }
    void TearDown() override
    {
        WindowScriptTest::TearDown();
        SetServiceOverrides(m_previous);
    }

    void SetStrings(std::initializer_list<std::pair<const char*, const char*>> texts)
    {
        for (const auto& [key, text] : texts)
            m_fakes.platform.strings->texts[key] = text;
    }
    // Runs the script file with the root as its window, as the level windows run their helpers.
    void RunFile(const char* file) { ASSERT_TRUE(m_windows->RunScriptFile(m_root, file)); }
    template <typename T> T* FindWindow(const char* name) { return FindKitWindow<T>(*m_root, name); }

    // The game's helper scripts in small: the conversation window beside its text and portrait,
    // the fade and the timer, and empty
    // pause, tutorial and next-level scripts.
    // The level window is of the registered type, "ProbeLevel" unless the test names another.
    void LevelAssets(const std::string& levelKeys, const std::string& levelType = "ProbeLevel")
    {
        m_windows->RegisterWindowType("Dialogue", &CConversationWindow::Create);
        m_windows->RegisterWindowType("ProbeLevel", &ProbeLevel::Create);
        m_windows->RegisterWindowType("Timer", &CTimer::Create);
        m_windows->RegisterWindowType("Fade", &CFade::Create);
        Assets({
            {"scripts/dialogue.lua", R"(
MakeDialog{
  Dialogue{name = "Dialogue", x = 0, y = 0, w = 1024, h = 768},
  Text{name = "convTxt", label = "", x = 100, y = 500, w = 600, h = 120, font = {"__DEFAULT", 20}},
  Bitmap{name = "convMugShotImg", x = 20, y = 500},
}
)"},
            {"scripts/fade.lua", "MakeDialog{name = 'fadeDialog', Fade{name = 'fadeLogic', w = 1024, h = 768}}"},
            {"scripts/timer.lua", "MakeDialog{Timer{name = 'Timer'}}"},
            {"scripts/levels/hall.lua", "MakeDialog{Window{name = 'hall'}}"},
            {"scripts/pause.lua", "MakeDialog{Window{name = 'pauseDialog'}}"},
            {"scripts/tutorial.lua", "MakeDialog{Window{name = 'tutorialDialog'}}"},
            {"scripts/level.lua",
             "MakeDialog{Window{name = 'holder', x = 0, y = 0, w = 1024, h = 768, " + levelType +
                 "{name = 'level', x = 0, y = 0, w = 1024, h = 768, " + levelKeys + "}}}"},
        });
        // The game's main loop waits for messages; waiting scripts started from the game run in it.
        Start("while true do WaitForMessage() end");
    }
    // Opens scripts/level.lua and answers its level window.
    ProbeLevel* OpenLevel()
    {
        EXPECT_TRUE(m_windows->RunScriptFile(m_root, "scripts/level.lua"));
        return FindWindow<ProbeLevel>("level");
    }
    bool Called(const std::string& call) const
    {
        const auto& calls = m_fakes.windowManager.calls;
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }

    ScopedFrameworkFakes m_fakes;
    RecordingFactory m_factory;

private:
    qlServiceOverrides m_previous;
};

} // namespace HV50
