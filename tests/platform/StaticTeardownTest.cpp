#include "compat/D3DRecordingDevice.h"
#include "compat/DeviceFramework.h"
#include "platform/TPlatform.h"
#include "platform/TPlatformData.h"

#include <SDL2/SDL.h>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>

namespace HV50
{
namespace
{

// A program that calls exit() while the device framework still holds its device, without
// DestroyPlatform: static destructors then run in reverse order of construction, and the
// framework must not hand the device's end to an engine whose singletons are already gone.
// The child process fails (sanitizer report, crash) when it does.
TEST(StaticTeardownTest, ExitWhileTheDeviceFrameworkIsUpEndsCleanly)
{
    EXPECT_EXIT(
        {
            if (SDL_Init(SDL_INIT_VIDEO) != 0)
                std::exit(2);
            // The framework exists first, so its static outlives those the platform makes.
            DeviceFramework& framework = DeviceFramework::Instance();
            framework.SetDeviceFactory([](SDL_Window*, std::uint32_t width, std::uint32_t height)
                                       { return std::make_unique<D3DRecordingDevice>(width, height); });
            framework.OverrideDesktopResolution(1920, 1080);
            auto* platform = new TPlatform(); // left to the process, as a game that exits early does
            auto data = std::make_unique<TPlatformData>("game.bin", true);
            TPlatformData& attached = *data;
            platform->AttachPlatformData(std::move(data));
            attached.RegisterCallbacks(framework);
            platform->SetDisplayMode(640, 480, false, false, 0);
            if (!platform->IsDeviceValid())
                std::exit(3);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace HV50
