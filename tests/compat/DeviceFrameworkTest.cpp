/*
 * Drives a DeviceFramework through its window, device and message loop with SDL and OpenGL, and
 * checks the order of its callbacks, the drawn pixel and the exit code. The fixture hands itself
 * to the callbacks as their context pointer, so static functions and captureless lambdas can
 * append to one event list that the tests compare. Both clocks read fixture fields, so time moves
 * only when a callback changes them. A test sets the loss and quit frames first, then calls Start
 * and, in most cases, MainLoop, which returns once a quit message is taken.
 */
#include "compat/D3DDevice.h"
#include "compat/DeviceFramework.h"
#include "compat/GLDevice.h"
#include "compat/MessageQueue.h"

#include <GL/gl.h>
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace HV50
{
namespace
{

// Runs the framework headless with every callback writing down what it saw.
class DeviceFrameworkTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        // Video must be up before a test makes a window. The message queue is shared by the whole
        // process, so it is emptied before this test's clock goes in.
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        MessageQueue::Instance().Clear();
        MessageQueue::Instance().SetClock([this] { return queueTime; });
        framework.SetClock([this] { return frameTime; });
        // Log returns nothing, so the comma operator runs it first and then yields D3D_OK as the
        // callback's result.
        framework.SetCallbackDeviceCreated(
            [](D3DDevice*, void* self) { return Log(self, "created"), D3D_OK; }, this);
        framework.SetCallbackDeviceReset([](D3DDevice*, void* self) { return Log(self, "reset"), D3D_OK; }, this);
        framework.SetCallbackDeviceLost([](void* self) { Log(self, "lost"); }, this);
        framework.SetCallbackDeviceDestroyed([](void* self) { Log(self, "destroyed"); }, this);
        framework.SetCallbackLossNotice([](void* self) { Log(self, "notice"); }, this);
        framework.SetCallbackFrameMove(&FrameMove, this);
        framework.SetCallbackFrameRender(&FrameRender, this);
    }

    // Shutdown comes first, while the event list its callbacks may write to still exists and SDL
    // is still running. The queue outlives the fixture, so its clock, which captures this fixture,
    // has to be taken out before the fixture is destroyed.
    void TearDown() override
    {
        framework.Shutdown();
        MessageQueue::Instance().SetClock(nullptr);
        MessageQueue::Instance().Clear();
        SDL_Quit();
    }

    static void Log(void* self, const char* event) { static_cast<DeviceFrameworkTest*>(self)->events.push_back(event); }

    static void FrameMove(double time, float elapsed, void* self)
    {
        auto* test = static_cast<DeviceFrameworkTest*>(self);
        test->events.push_back("move");
        test->elapsedTimes.push_back(elapsed);
        // Puts the clock 0.02 s past the time this frame was given, so the next frame's elapsed
        // time does not depend on the machine's speed.
        test->frameTime = time + 0.02;
    }

    static void FrameRender(D3DDevice* device, double, float, void* self)
    {
        auto* test = static_cast<DeviceFrameworkTest*>(self);
        test->events.push_back("render");
        // Counted before the scene begins, so the loss and quit frames are reached even when
        // BeginScene fails. The first frame is number 1.
        ++test->frames;
        if (device->BeginScene() == D3D_OK)
        {
            device->Clear(0, nullptr, D3DCLEAR_TARGET, test->clearColour, 1.0f, 0);
            // Read back inside the scene, after the clear and before EndScene, so the value comes
            // from this frame's own drawing.
            glReadPixels(3, 3, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, test->pixel.data());
            device->EndScene();
        }
        if (test->frames == test->lossAtFrame)
            test->framework.SimulateDeviceLoss();
        // The count starts at 1 here, so a quitAtFrame of -1 matches no frame and leaves ending
        // the loop to the test.
        if (test->frames == test->quitAtFrame)
            PostQuitMessage(test->exitCode);
    }

    // Makes the window and then the device on it; false means that either step failed. The
    // immediate presentation interval keeps the frames from waiting for the display's refresh.
    bool Start(int width, int height, bool windowed)
    {
        if (!framework.CreateWindow("HV50 test", nullptr))
            return false;
        DeviceSettings settings;
        settings.backBufferWidth = static_cast<std::uint32_t>(width);
        settings.backBufferHeight = static_cast<std::uint32_t>(height);
        settings.windowed = windowed;
        settings.presentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
        return framework.CreateDeviceFromSettings(settings) == D3D_OK;
    }

    DeviceFramework framework;
    std::vector<std::string> events;
    std::vector<float> elapsedTimes;
    std::array<unsigned char, 4> pixel{};
    D3DCOLOR clearColour = 0xFF336699;
    double frameTime = 10.0;
    // Stands still unless a test moves it, so a timer falls due only as far as the test lets time
    // pass.
    std::uint32_t queueTime = 0;
    int frames = 0;
    int lossAtFrame = -1;
    int quitAtFrame = 3;
    int exitCode = 42;
};

TEST_F(DeviceFrameworkTest, LoopRendersFramesBetweenTheDeviceCallbacksAndEndsWithTheQuitCode)
{
    framework.SetCallbackLoopEnd([](void* self) { Log(self, "loop end"); }, this);
    framework.SetCallbackFirstFrameShown([](void* self) { Log(self, "first frame shown"); }, this);
    ASSERT_TRUE(Start(64, 48, true));
    EXPECT_EQ(framework.MainLoop(), 42);
    EXPECT_EQ(framework.GetExitCode(), 42);
    // The default quitAtFrame of 3 gives three move and render pairs. MainLoop releases the device
    // itself, so "lost" and "destroyed" are already listed before TearDown runs.
    const std::vector<std::string> expected = {"created", "reset",    "move",   "render", "first frame shown",
                                               "move",    "render",   "move",   "render", "loop end",
                                               "lost",    "destroyed"};
    EXPECT_EQ(events, expected);
    // The clear colour 0xFF336699 is ordered alpha, red, green, blue, while the pixel is read as
    // red, green, blue, alpha: 33 66 99 FF.
    EXPECT_EQ(pixel, (std::array<unsigned char, 4>{0x33, 0x66, 0x99, 0xFF}));
    ASSERT_EQ(elapsedTimes.size(), 3u);
    // The clock starts at 10.0, yet the first frame has to see no elapsed time.
    EXPECT_FLOAT_EQ(elapsedTimes[0], 0.0f);
    EXPECT_NEAR(elapsedTimes[1], 0.02f, 1e-6);
    EXPECT_EQ(framework.GetDevice(), nullptr);
}

TEST_F(DeviceFrameworkTest, SimulatedLossRunsTheRestorePathAndFramesGoOn)
{
    lossAtFrame = 1;
    quitAtFrame = 4;
    ASSERT_TRUE(Start(32, 32, true));
    EXPECT_EQ(framework.MainLoop(), 42);
    // The loss is simulated during frame 1, but frame 2 still runs before "notice", "lost" and
    // "reset" appear. Quitting at frame 4 leaves two frames after the reset. No second "created"
    // is expected, because the device is reset and not made again.
    const std::vector<std::string> expected = {"created", "reset", "move",   "render", "move", "render",
                                               "notice",  "lost",  "reset",  "move",   "render", "move",
                                               "render",  "lost",  "destroyed"};
    EXPECT_EQ(events, expected);
    EXPECT_EQ(pixel, (std::array<unsigned char, 4>{0x33, 0x66, 0x99, 0xFF})) << "drawing works after the reset";
}

TEST_F(DeviceFrameworkTest, ClientSizeIsTheBackBufferInEitherMode)
{
    ASSERT_TRUE(Start(200, 100, false));
    EXPECT_FALSE(framework.IsWindowed());
    // In full screen the framework reports the 200 by 100 back buffer, while the window itself,
    // measured below, has the desktop's size.
    EXPECT_EQ(framework.GetWindowWidth(), 200);
    EXPECT_EQ(framework.GetWindowHeight(), 100);
    int desktopWidth = 0;
    int desktopHeight = 0;
    framework.GetDesktopResolution(desktopWidth, desktopHeight);
    int width = 0;
    int height = 0;
    framework.GetHWND()->GetPixelSize(width, height);
    EXPECT_EQ(width, desktopWidth);
    EXPECT_EQ(height, desktopHeight);

    DeviceSettings windowed = framework.GetDeviceSettings();
    windowed.windowed = true;
    windowed.backBufferWidth = 120;
    windowed.backBufferHeight = 90;
    // Drops the events of the first start, so the list shows only the change of mode: the existing
    // device is lost and reset, with no "destroyed" or "created".
    events.clear();
    ASSERT_EQ(framework.CreateDeviceFromSettings(windowed), D3D_OK);
    EXPECT_EQ(events, (std::vector<std::string>{"lost", "reset"}));
    framework.GetHWND()->GetPixelSize(width, height);
    EXPECT_EQ(width, 120);
    EXPECT_EQ(height, 90);
    EXPECT_EQ(framework.GetWindowWidth(), 120);

    framework.OverrideDesktopResolution(1920, 1080);
    framework.GetDesktopResolution(desktopWidth, desktopHeight);
    EXPECT_EQ(desktopWidth, 1920);
    EXPECT_EQ(desktopHeight, 1080);
}

// A full-screen window starts over the whole display, which it covers where no window manager
// carries the request out, and keeps its borders: a window manager then has them to take off as it
// makes the window full screen, a change SDL waits for as it shows the window. Windowed and full
// screen again, it goes back to the back buffer's size and over the display.
TEST_F(DeviceFrameworkTest, AFullScreenWindowStartsOverTheDisplayWithItsBorders)
{
    // No device is made here. The 200 by 100 size passed along with full screen is the one the
    // window must take when it turns windowed below.
    ASSERT_TRUE(framework.CreateWindow("HV50 test", nullptr, 200, 100, true));
    Window& window = *framework.GetHWND();
    SDL_Rect display{};
    ASSERT_EQ(SDL_GetDisplayBounds(0, &display), 0) << SDL_GetError();
    const auto expectOverTheDisplay = [&](const char* when)
    {
        const Uint32 flags = SDL_GetWindowFlags(window.GetSdlWindow());
        // SDL_WINDOW_FULLSCREEN_DESKTOP is made of more than one bit and shares one with
        // SDL_WINDOW_FULLSCREEN, so the whole mask is compared; a test for non-zero would also
        // accept the other full-screen mode.
        EXPECT_EQ(flags & SDL_WINDOW_FULLSCREEN_DESKTOP, Uint32{SDL_WINDOW_FULLSCREEN_DESKTOP}) << when;
        EXPECT_EQ(flags & SDL_WINDOW_BORDERLESS, 0u) << when;
        int width = 0;
        int height = 0;
        window.GetPixelSize(width, height);
        EXPECT_EQ(width, display.w) << when;
        EXPECT_EQ(height, display.h) << when;
    };
    expectOverTheDisplay("made");

    ASSERT_TRUE(window.SetFullScreen(false));
    int width = 0;
    int height = 0;
    window.GetPixelSize(width, height);
    EXPECT_EQ(width, 200);
    EXPECT_EQ(height, 100);
    const Uint32 windowedFlags = SDL_GetWindowFlags(window.GetSdlWindow());
    EXPECT_EQ(windowedFlags & (SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS), 0u);

    ASSERT_TRUE(window.SetFullScreen(true));
    expectOverTheDisplay("full screen again");
}

// A device that scales its frames onto the window has that copy prepared on another thread
// while the window is shown; the context comes back to this thread, and frames draw as before.
TEST_F(DeviceFrameworkTest, APresentPreparedWhileTheWindowShowsHandsTheContextBack)
{
    // Only observes the device: the factory's result passes ownership to the framework. It is read
    // before MainLoop, which destroys the device as it ends.
    GLDevice* made = nullptr;
    framework.SetDeviceFactory(
        [&made](SDL_Window* window, std::uint32_t width, std::uint32_t height) -> std::unique_ptr<D3DDevice>
        {
            std::unique_ptr<GLDevice> device = GLDevice::Create(window, width, height);
            if (device)
                device->SimulateShownWindow();
            made = device.get();
            return device;
        });
    ASSERT_TRUE(Start(200, 100, false));
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->CopiesOntoWindow());
    EXPECT_NE(SDL_GetWindowFlags(framework.GetHWND()->GetSdlWindow()) & SDL_WINDOW_SHOWN, 0u);
    // SDL keeps the current context per thread, so this shows that it is back on the test's
    // thread, where FrameRender's glReadPixels needs it.
    EXPECT_NE(SDL_GL_GetCurrentContext(), nullptr);
    EXPECT_EQ(framework.MainLoop(), 42);
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(pixel, (std::array<unsigned char, 4>{0x33, 0x66, 0x99, 0xFF}));
}

TEST_F(DeviceFrameworkTest, MessagesReachTheCallbackAndAnUnhandledCloseQuits)
{
    struct Seen
    {
        std::vector<WinMessage> messages;
        bool handleClose = false;
    } seen;
    framework.SetCallbackMessage(
        [](HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool* noFurther, void* context) -> LRESULT {
            auto* s = static_cast<Seen*>(context);
            s->messages.push_back({window, message, wParam, lParam});
            // handleClose stays false, so the close is left to the framework, which must then end
            // the loop with code 0.
            if (message == WM_CLOSE)
                *noFurther = s->handleClose;
            return 0;
        },
        &seen);
    // Switches off the quit by frame count, which would end the loop with 42 and hide whether the
    // close did it.
    quitAtFrame = -1;
    ASSERT_TRUE(Start(32, 32, true));
    PostMessage(framework.GetHWND(), WM_USER, 77, 5);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_EQ(framework.MainLoop(), 0);
    // Other messages may come in between, so only the least number, the first and the last are
    // checked.
    ASSERT_GE(seen.messages.size(), 2u);
    EXPECT_EQ(seen.messages.front().message, WM_USER);
    EXPECT_EQ(seen.messages.front().wParam, 77u);
    EXPECT_EQ(seen.messages.back().message, WM_CLOSE);
}

TEST_F(DeviceFrameworkTest, EverySecondTimerTickRendersWhileMessagesFlood)
{
    struct Flood
    {
        DeviceFrameworkTest* test;
        int ticks = 0;
        int left = 400;
    } flood{this};
    framework.SetCallbackMessage(
        [](HWND window, UINT message, WPARAM, LPARAM, bool*, void* context) -> LRESULT {
            auto* f = static_cast<Flood*>(context);
            if (message == WM_TIMER)
                ++f->ticks;
            // Each message brings the next, so the queue never runs dry; time passes meanwhile.
            f->test->queueTime += 50;
            // The count starts at 400, so the 400th message posts the quit. At 50 a message the
            // queue's clock moves by 20000 in all, room for 80 timer periods of 250; the test asks
            // for at least 20 ticks.
            if (--f->left > 0)
                PostMessage(window, WM_USER + 2, 0, 0);
            else
                PostQuitMessage(1);
            return 0;
        },
        &flood);
    quitAtFrame = -1;
    ASSERT_TRUE(Start(32, 32, true));
    SetTimer(framework.GetHWND(), 0, 250);
    // Starts the chain of messages. With an empty queue the loop could render idle frames, and the
    // frame count would no longer follow the ticks.
    PostMessage(framework.GetHWND(), WM_USER + 2, 0, 0);
    EXPECT_EQ(framework.MainLoop(), 1);
    EXPECT_GE(flood.ticks, 20);
    // Integer division drops an odd last tick: 41 ticks would mean 20 frames. Equality also rules
    // out frames rendered for any other reason.
    EXPECT_EQ(frames, flood.ticks / 2);
}

} // namespace
} // namespace HV50
