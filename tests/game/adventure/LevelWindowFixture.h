#pragma once

#include "core/ui/TWindowManager.h"
#include "tests/core/ui/WindowScriptTestSupport.h"
#include "tests/game/framework/kit/ScopedFrameworkFakes.h"
#include "tests/game/framework/kit/ScreenBuilder.h"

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

// A headless window manager and window script (the root modal window is the screen) with the
// framework's fakes: the factory records texture loads, the platform holds the strings.
class LevelWindowFixture : public WindowScriptTest
{
protected:
    void SetUp() override
    {
        WindowScriptTest::SetUp();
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

    ScopedFrameworkFakes m_fakes;
    RecordingFactory m_factory;

private:
    qlServiceOverrides m_previous;
};

} // namespace HV50
