/*
 * Loads deliberately incomplete shared libraries through TDllGameState and checks that a failed
 * load leaves a handler giving neutral answers. Each test copies a library into the asset folder,
 * loads it by bare name in an inner scope and probes the process again afterwards, because the
 * module goes only with the handler. An environment variable, unset first, reveals whether plug-in
 * code ran.
 */
#include "core/state/TDllGameState.h"

#include "tests/core/state/PlayerRecordsTest.h"

#include <cstdlib>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <string>

namespace HV50
{
namespace
{

// Broken plug-ins placed in the program's asset folder, where plug-ins are allowed to load from.
class TDllGameStateTest : public PlayerRecordsTest
{
protected:
    std::string Place(const char* built, const std::string& name)
    {
        PlaceAsset(name, FileBytes(built).value_or(""));
        return m_folder / ("assets/" + name);
    }

    static bool IsLoaded(const std::string& path)
    {
        // RTLD_NOLOAD yields a handle only if the module is already in the process, but a hit
        // still adds a reference; the dlclose gives it back, so the probe itself does not keep the
        // module loaded.
        void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (module)
            dlclose(module);
        return module != nullptr;
    }
};

TEST_F(TDllGameStateTest, LibraryWithoutDestroyHandlerIsNeverCalledAndUnloaded)
{
    unsetenv("HV50_BROKEN_PLUGIN_CALLED");
    const std::string path = Place(HV50_PLUGIN_CREATE_ONLY, "createonly.kvmod");
    {
        TDllGameState plugin;
        EXPECT_FALSE(plugin.LoadPlugin("createonly.kvmod"));
        EXPECT_TRUE(IsLoaded(path)); // kept until the handler goes
        EXPECT_FALSE(plugin.OnSetState("k", "v"));
    }
    EXPECT_FALSE(IsLoaded(path));
    EXPECT_EQ(std::getenv("HV50_BROKEN_PLUGIN_CALLED"), nullptr);
}

TEST_F(TDllGameStateTest, CreateHandlerWithoutAnObjectFails)
{
    unsetenv("HV50_BROKEN_PLUGIN_CALLED");
    const std::string path = Place(HV50_PLUGIN_NULL_OBJECT, "nullobject.kvmod");
    {
        TDllGameState plugin;
        EXPECT_FALSE(plugin.LoadPlugin("nullobject.kvmod"));
        EXPECT_STREQ(std::getenv("HV50_BROKEN_PLUGIN_CALLED"), "1");
        // Without an object every question has its neutral answer.
        EXPECT_STREQ(plugin.FilterState("k", "v"), "v");
        EXPECT_FALSE(plugin.QueryRestartMode());
        EXPECT_FALSE(plugin.QueryMuteGame());
    }
    EXPECT_FALSE(IsLoaded(path));
}

} // namespace
} // namespace HV50
