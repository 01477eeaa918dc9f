/*
 * Checks how TPlatformData joins the platform object, the device framework, window messages, sound
 * and settings. The instance tests run copies in child processes and read the result from the exit
 * code. The fixture builds a platform over a recording device; its tests then change the display
 * mode, run the main loop or call the static callbacks directly. Results are read from the
 * device's call list and from g_events, which the game callbacks, asset and listener share. The
 * data belongs to the platform once attached, so the fixture's plain pointer to it ends with the
 * platform.
 */
#include "platform/TPlatformData.h"

#include "compat/D3DRecordingDevice.h"
#include "compat/DeviceFramework.h"
#include "compat/MessageQueue.h"
#include "compat/SingleInstanceLock.h"
#include "core/assets/TAsset.h"
#include "core/assets/TAssetManager.h"
#include "core/base/Settings.h"
#include "core/render/TRenderer.h"
#include "core/render/TSurfaceTexture.h"
#include "core/sound/TSoundManager.h"
#include "core/sound/TSoundManagerData.h"
#include "core/state/PortalHost.h"
#include "core/state/TGameState.h"
#include "core/ui/TScreen.h"
#include "core/ui/TTask.h"
#include "core/ui/TWindowManager.h"
#include "platform/TPlatform.h"
#include "tests/core/render/LogCapture.h"

#include "platform/TLoopbackPortalLink.h"
#include "platform/TPlatformGameStateHost.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace HV50
{
namespace
{

// A player folder of the test's own, removed at its end.
class TPlayerFolder
{
public:
    TPlayerFolder()
    {
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal. If it fails, the path stays empty, which the tests check
        // before they use the folder.
        char folder[] = "/tmp/hv50-platform-playerXXXXXX";
        if (mkdtemp(folder))
            m_path = folder;
    }
    ~TPlayerFolder() { std::filesystem::remove_all(m_path.c_str()); }
    // A copy would remove the same folder a second time, possibly while the other object still
    // needs it.
    TPlayerFolder(const TPlayerFolder&) = delete;
    TPlayerFolder& operator=(const TPlayerFolder&) = delete;

    const TString& Path() const { return m_path; }

private:
    TString m_path;
};

// Starts a copy on the player folder as the engine does, and ends the process with 7 when it runs.
void RunCopy(const char* commandLine, bool allowMultiple, const TString& playerFolder)
{
    TPlatformData copy(commandLine, allowMultiple);
    copy.SetDataFolders(playerFolder, playerFolder, playerFolder);
    // When another copy holds the lock and multiple copies are not allowed, this call ends the
    // process with 0. Code 7 therefore proves that control came back from it.
    copy.EnforceSingleInstance();
    std::exit(7);
}

TEST(TPlatformDataInstanceTest, SecondCopyOnAPlayerFolderExitsWithZeroUnlessMultipleCopiesAreAllowed)
{
    const TPlayerFolder folder;
    ASSERT_FALSE(folder.Path().IsEmpty());
    EXPECT_STREQ(TPlatformData::InstanceLockPath(folder.Path()).c_str(), (folder.Path() + "/running.lock").c_str());
    SingleInstanceLock first;
    // The test process holds the lock itself while the child processes below try to start. It must
    // stay held until the last of them has ended, so the object lives for the whole test.
    ASSERT_EQ(first.Acquire(TPlatformData::InstanceLockPath(folder.Path()).c_str()),
              SingleInstanceLock::Result::Acquired);

    EXPECT_EXIT(RunCopy("game", false, folder.Path()), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(RunCopy("game --multiple", true, folder.Path()), ::testing::ExitedWithCode(7), "");
    const TPlayerFolder another;
    EXPECT_EXIT(RunCopy("game", false, another.Path()), ::testing::ExitedWithCode(7), "")
        << "another player folder is another player's";
}

TEST(TPlatformDataInstanceTest, FirstCopyRunsAndLeavesNoLockFileBehind)
{
    const TPlayerFolder folder;
    ASSERT_FALSE(folder.Path().IsEmpty());
    EXPECT_EXIT(
        {
            {
                TPlatformData first("game", false);
                first.SetDataFolders(folder.Path(), folder.Path(), folder.Path());
                first.EnforceSingleInstance();
            } // lets go of the lock, which removes its file
            std::exit(access(TPlatformData::InstanceLockPath(folder.Path()).c_str(), F_OK) != 0 ? 7 : 1);
        },
        ::testing::ExitedWithCode(7), "");
}

TEST(TPlatformDataIdentityTest, AVersionTheGameStatesIsKeptElseTheBuildVersionIsUsed)
{
    // Read before any version is stated, this is the value the last check must get back.
    const TString buildVersion = TPlatformData("game.bin", true).GetVersion();
    EXPECT_FALSE(buildVersion.IsEmpty());
    SetSetting("version", "2.3.4.5");
    SetSetting("gamename", "Stated Game");
    const TPlatformData stated("game.bin", true);
    EXPECT_STREQ(stated.GetVersion().c_str(), "2.3.4.5");
    EXPECT_STREQ(stated.GetGameName().c_str(), "Stated Game");
    // An empty setting counts as no stated version, so the build version returns.
    SetSetting("version", "");
    EXPECT_STREQ(TPlatformData("game.bin", true).GetVersion().c_str(), buildVersion.c_str());
}

TEST(TPlatformDataDeviceTest, AcceptsOnlyDevicesWithTheFeaturesTheEngineNeeds)
{
    D3DCaps good{};
    // This set passes all checks. Each set below changes a single field of it, so a refusal can be
    // traced to that one feature.
    good.AlphaCmpCaps = D3DPCMPCAPS_ALL;
    good.Caps2 = D3DCAPS2_DYNAMICTEXTURES;
    good.PixelShaderVersion = D3DPS_VERSION(2, 0);
    good.VertexShaderVersion = D3DVS_VERSION(2, 0);
    D3DCaps noAlphaTest = good;
    noAlphaTest.AlphaCmpCaps = 0;
    D3DCaps noDynamicTextures = good;
    noDynamicTextures.Caps2 = 0;
    D3DCaps oldShaders = good;
    oldShaders.PixelShaderVersion = D3DPS_VERSION(1, 1);

    struct Case
    {
        const D3DCaps* caps;
        D3DFORMAT backBuffer;
        const char* disableAlphaTest;
        const char* needShaders;
        bool accepted;
    };
    // Two settings shift the limits. A missing alpha test is refused unless "disablealphatest" is
    // 1, and pixel shader 1.1 is accepted unless "needshaders" is 1. Dynamic textures and the back
    // buffer format have no such way out in these rows.
    const Case cases[] = {
        {&good, D3DFMT_X8R8G8B8, "0", "0", true},
        {&good, D3DFMT_X8R8G8B8, "0", "1", true},
        {&good, 23 /* R5G6B5 */, "0", "0", false},
        {&noAlphaTest, D3DFMT_X8R8G8B8, "0", "0", false},
        {&noAlphaTest, D3DFMT_X8R8G8B8, "1", "0", true},
        {&noDynamicTextures, D3DFMT_X8R8G8B8, "0", "0", false},
        {&oldShaders, D3DFMT_X8R8G8B8, "0", "0", true},
        {&oldShaders, D3DFMT_X8R8G8B8, "0", "1", false},
    };
    for (const Case& c : cases)
    {
        SetSetting("disablealphatest", c.disableAlphaTest);
        SetSetting("needshaders", c.needShaders);
        // The pointer difference prints the index of the failing row, as the rows have no names.
        EXPECT_EQ(TPlatformData::IsDeviceAcceptable(c.caps, D3DFMT_X8R8G8B8, c.backBuffer, true, nullptr),
                  c.accepted)
            << &c - cases;
    }
}

TEST(TPlatformDataDeviceTest, AsksForAMultithreadedDeviceWithALockableBackBuffer)
{
    DeviceSettings settings;
    EXPECT_TRUE(TPlatformData::ModifyDeviceSettings(&settings, nullptr));
    EXPECT_EQ(settings.behaviorFlags, D3DCREATE_MULTITHREADED);
    EXPECT_EQ(settings.presentFlags, D3DPRESENTFLAG_LOCKABLE_BACKBUFFER);
    DeviceSettings multisampled;
    // Direct3D 9 does not allow a lockable back buffer together with multisampling, so the flag
    // has to be left out once a sample type is set.
    multisampled.multiSampleType = 4;
    TPlatformData::ModifyDeviceSettings(&multisampled, nullptr);
    EXPECT_EQ(multisampled.presentFlags, 0u);
}

// What the game and the engine's objects saw, in order.
std::vector<std::string> g_events;
int g_frames = 0;
// Draw raises g_frames before it compares, so the first frame is number 1 and -1 matches no frame.
int g_lossAtFrame = -1;
// SetUp restarts g_frames but leaves this number alone, so a test that runs the main loop sets it
// first. Without a matching frame, Draw would not ask the loop to end.
int g_quitAtFrame = 3;
bool g_audioDriverAtFirstDraw = false;

void Record(const std::string& event)
{
    g_events.push_back(event);
}

// Holds no data of its own; it only notes when the asset manager drops and restores it, so the
// order against the other events can be compared.
class RecordingAsset : public TAsset
{
public:
    void Unload() override { Record("unload"); }
    void Reload() override { Record("reload"); }
};

class ListenerTask : public TTask
{
public:
    bool Fire() override
    {
        Record("listener");
        return true;
    }
};

// A platform object with its data over the headless device framework, drawing on the recording
// device, on a desktop of a size the test chooses.
class TPlatformDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // These are globals because the game callbacks are plain function pointers without access
        // to the fixture. They must be cleared here, or events of an earlier test would show up in
        // this one.
        g_events.clear();
        g_frames = 0;
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        // The queue is a single shared instance, so messages left by an earlier test are dropped
        // before a new window exists.
        MessageQueue::Instance().Clear();
        DeviceFramework& framework = DeviceFramework::Instance();
        // The factory has to be in place before a test sets a display mode, since that is when the
        // device is made.
        framework.SetDeviceFactory(
            [this](SDL_Window*, std::uint32_t width, std::uint32_t height)
            {
                auto device = std::make_unique<D3DRecordingDevice>(width, height);
                // The framework owns the device; the fixture keeps only a plain pointer for
                // reading its calls. It is null until a device has been made, and it must not be
                // used after the framework lets the device go.
                recordingDevice = device.get();
                return device;
            });
        framework.OverrideDesktopResolution(1920, 1080);
        platform = std::make_unique<TPlatform>();
        auto owned = std::make_unique<TPlatformData>("game.bin", true);
        // The pointer is taken before the move below, which leaves the unique_ptr empty.
        data = owned.get();
        platform->AttachPlatformData(std::move(owned));
        data->RegisterCallbacks(framework);
        data->SetCallbacks(&Draw, &Update, &Message, nullptr);
    }

    void TearDown() override
    {
        // The platform goes first, while the framework it works with is still up. The factory
        // captures this fixture and must be removed before the fixture ends, or a later device
        // would be made through a dead pointer. SDL is closed last, after the framework whose
        // devices are made on SDL windows.
        platform.reset();
        DeviceFramework::Instance().Shutdown();
        DeviceFramework::Instance().SetDeviceFactory(nullptr);
        DeviceFramework::Instance().OverrideDesktopResolution(0, 0);
        MessageQueue::Instance().Clear();
        SDL_Quit();
    }

    static void Draw()
    {
        Record("draw");
        ++g_frames;
        // Only the first frame is sampled, because the output may open at any time after it.
        if (g_frames == 1)
            g_audioDriverAtFirstDraw = SDL_GetCurrentAudioDriver() != nullptr;
        // The loss happens inside the frame's draw callback, so the "draw" event is already
        // recorded and the framework finds the loss after it.
        if (g_frames == g_lossAtFrame)
            DeviceFramework::Instance().SimulateDeviceLoss();
        // The code given here is what MainLoop returns, so a result of 5 shows that the loop ended
        // through this call and not by some other way.
        if (g_frames == g_quitAtFrame)
            TPlatform::Exit(5);
    }
    static void Update(float) { Record("update"); }
    static bool Message(const TInputEvent* event)
    {
        Record("event " + std::to_string(event->type) + ":" + std::to_string(event->code));
        return true;
    }

    std::unique_ptr<TPlatform> platform;
    TPlatformData* data = nullptr;
    D3DRecordingDevice* recordingDevice = nullptr;
};

TEST_F(TPlatformDataTest, DeviceCallbacksKeepAssetsAndListenersInStepAcrossALoss)
{
    // Asset and listener are registered before the display mode is set, because the device made by
    // that call already gives the first "reload" and "listener" events.
    auto asset = std::make_shared<RecordingAsset>();
    data->GetAssetManager()->AddAsset("recording", asset, false);
    platform->AddTextureListener(new ListenerTask);

    platform->SetDisplayMode(640, 480, false, false, 0);
    g_lossAtFrame = 1;
    g_quitAtFrame = 3;
    EXPECT_EQ(DeviceFramework::Instance().MainLoop(), 5);

    const std::vector<std::string> expected = {
        "reload", "listener",                     // the first reset
        "update", "draw",                         // frame 1, which loses the device
        "unload", "reload",   "listener",         // lost, then reset again
        "update", "draw",     "update",   "draw", // frames 2 and 3
        "unload", "unload",                       // lost and destroyed at the end of the loop
    };
    // In each reset the asset is restored before the listener fires, so a listener can count on
    // restored assets. The listener fires at both resets, so one call does not use it up.
    EXPECT_EQ(g_events, expected);
    EXPECT_FALSE(data->IsSoundSuspended());
}

TEST_F(TPlatformDataTest, RendererDrawsAgainAfterTheResetThatFollowsALostScene)
{
    platform->SetDisplayMode(640, 480, false, false, 0);
    EXPECT_TRUE(platform->IsDeviceValid());
    // This only arms the loss. The platform still counts the device as valid until BeginDraw tries
    // to start a scene, fails and so makes the loss known.
    recordingDevice->LoseAtNextBeginScene();
    EXPECT_FALSE(TRenderer::GetInstance().BeginDraw());
    EXPECT_FALSE(platform->IsDeviceValid());
    platform->SetDisplayMode(800, 600, false, false, 0); // the framework resets the device
    EXPECT_TRUE(platform->IsDeviceValid());
    EXPECT_TRUE(TRenderer::GetInstance().BeginDraw());
    // Closes the scene opened by the successful BeginDraw; the failed one above opened none and
    // gets no EndDraw.
    TRenderer::GetInstance().EndDraw();
}

TEST_F(TPlatformDataTest, CursorImageIsSetAgainAfterEveryReset)
{
    platform->SetDisplayMode(640, 480, false, false, 0);
    const std::shared_ptr<TSurfaceTexture> cursor =
        TSurfaceTexture::CreateBlank(32, 32, true, TSurfaceTexture::KindPlain, true, true);
    ASSERT_NE(cursor, nullptr);
    // The count starts at zero here, so calls made while the device was set up do not matter.
    recordingDevice->ClearCalls();
    platform->SetCursor(cursor, 3, 4);
    EXPECT_EQ(recordingDevice->CountCalls("SetCursorProperties(3, 4, surface#"), 1u);
    EXPECT_EQ(recordingDevice->CountCalls("ShowCursor(1)"), 1u);
    platform->ShowCursor(false);
    EXPECT_EQ(recordingDevice->CountCalls("ShowCursor(0)"), 1u);

    platform->SetDisplayMode(800, 600, false, false, 0);
    // The call list runs on across the mode change: one call came from SetCursor and the second
    // from the reset. The hidden state is applied again as well, so a reset must not bring a
    // hidden cursor back.
    EXPECT_EQ(recordingDevice->CountCalls("SetCursorProperties(3, 4, surface#"), 2u);
    EXPECT_EQ(recordingDevice->CountCalls("ShowCursor(0)"), 2u);
}

TEST_F(TPlatformDataTest, LetterboxAsksForTheDesktopShapeAndClearsTheBars)
{
    platform->SetDisplayMode(1024, 768, true, true, 0);
    const DeviceSettings& settings = DeviceFramework::Instance().GetDeviceSettings();
    // The height stays 768 and the width follows the 1920 × 1080 desktop: 768 × 1920 / 1080 =
    // 1365.3, cut to 1365. The bars share 1365 − 1024 = 341 pixels, and half of that is cut to an
    // offset of 170.
    EXPECT_EQ(settings.backBufferWidth, 1365u);
    EXPECT_EQ(settings.backBufferHeight, 768u);
    EXPECT_FALSE(settings.windowed);
    EXPECT_EQ(settings.presentationInterval, D3DPRESENT_INTERVAL_ONE);
    EXPECT_EQ(data->GetViewOffset(), TPoint(170, 0));

    int width = 0;
    int height = 0;
    bool fullScreen = false;
    bool letterbox = false;
    int multisample = -1;
    // The game gets back the size it asked for, not the wider back buffer. The start values differ
    // from the expected ones, so an output left unwritten would fail the checks.
    platform->GetDisplayMode(&width, &height, &fullScreen, &letterbox, &multisample);
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 768);
    EXPECT_TRUE(fullScreen);
    EXPECT_TRUE(letterbox);
    EXPECT_EQ(multisample, 0);

    ASSERT_NE(recordingDevice, nullptr);
    recordingDevice->ClearCalls();
    // The frame callback is called by hand, without the main loop. In Direct3D a Clear without
    // rectangles reaches only the current viewport, so the viewport must be widened first and
    // narrowed again before the game draws.
    TPlatformData::OnFrameRender(recordingDevice, 0.0, 0.0f, data);
    // The bars are cleared over the whole back buffer; the game view is centred in it.
    const std::vector<std::string> expected = {"GetViewport()", "SetViewport(0, 0, 1365, 768, 0, 1)",
                                               "Clear(0, 7, 0x00000000, 1, 0)",
                                               "SetViewport(170, 0, 1024, 768, 0, 1)"};
    EXPECT_EQ(recordingDevice->GetCalls(), expected);
    EXPECT_EQ(g_events, std::vector<std::string>{"draw"});
}

TEST_F(TPlatformDataTest, WindowedFramesClearNothingAndUseImmediatePresentation)
{
    // Letterbox is requested, but it has no effect in a window: the offset stays zero and no bars
    // need clearing.
    platform->SetDisplayMode(800, 600, false, true, 0);
    EXPECT_TRUE(DeviceFramework::Instance().IsWindowed());
    EXPECT_EQ(DeviceFramework::Instance().GetDeviceSettings().presentationInterval,
              D3DPRESENT_INTERVAL_IMMEDIATE);
    EXPECT_EQ(data->GetViewOffset(), TPoint(0, 0));
    recordingDevice->ClearCalls();
    TPlatformData::OnFrameRender(recordingDevice, 0.0, 0.0f, data);
    EXPECT_EQ(recordingDevice->CountCalls("Clear("), 0u);
    EXPECT_EQ(g_events, std::vector<std::string>{"draw"});
}

TEST_F(TPlatformDataTest, WindowTooLargeForTheDesktopStartsAndStaysInFullScreen)
{
    DeviceFramework::Instance().OverrideDesktopResolution(1024, 768);
    // A window is requested, but a game as large as the desktop does not count as fitting, so full
    // screen is used instead.
    platform->SetDisplayMode(1024, 768, false, false, 0);
    EXPECT_TRUE(platform->IsFullScreen());
    EXPECT_FALSE(platform->FitsWindowed());
    // The refused change returns false and leaves the mode as it was.
    EXPECT_FALSE(platform->SetFullScreen(false));
    EXPECT_TRUE(platform->IsFullScreen());
}

TEST_F(TPlatformDataTest, FullScreenTogglesWhenTheGameFitsAsAWindow)
{
    platform->SetDisplayMode(1024, 768, false, true, 0);
    EXPECT_FALSE(platform->IsFullScreen());
    EXPECT_TRUE(platform->SetFullScreen(true));
    EXPECT_TRUE(platform->IsFullScreen());
    // The letterbox wish given with the windowed mode is remembered and takes effect on the change
    // to full screen. Going back to a window restores the plain width of 1024 and the zero offset.
    EXPECT_EQ(DeviceFramework::Instance().GetDeviceSettings().backBufferWidth, 1365u);
    // Asking for the mode already in use counts as success.
    EXPECT_TRUE(platform->SetFullScreen(true));
    EXPECT_TRUE(platform->SetFullScreen(false));
    EXPECT_FALSE(platform->IsFullScreen());
    EXPECT_EQ(DeviceFramework::Instance().GetDeviceSettings().backBufferWidth, 1024u);
    EXPECT_EQ(data->GetViewOffset(), TPoint(0, 0));
}

TEST_F(TPlatformDataTest, HostSwitchReportsWindowedMode)
{
    // The switch is read from the command line given to the constructor, so a new platform and
    // data are needed. The old platform is reset first, since otherwise both would exist while the
    // new one is made.
    platform.reset();
    platform = std::make_unique<TPlatform>();
    auto owned = std::make_unique<TPlatformData>("game.bin -pq=1", true);
    data = owned.get();
    platform->AttachPlatformData(std::move(owned));
    data->RegisterCallbacks(DeviceFramework::Instance());
    platform->SetDisplayMode(1024, 768, true, false, 0);
    // The two answers differ on purpose: the device really is full screen, while the platform
    // reports a window when "-pq=" is present.
    EXPECT_FALSE(DeviceFramework::Instance().IsWindowed());
    EXPECT_FALSE(platform->IsFullScreen());
}

TEST_F(TPlatformDataTest, SettingsActOnlyOnceThePlatformHoldsItsData)
{
    platform.reset();
    platform = std::make_unique<TPlatform>();
    auto owned = std::make_unique<TPlatformData>("game.bin", true);
    data = owned.get();
    // The platform does not hold the data yet, so this value does not reach it and the scale stays
    // at 1. Setting the same value again after the attach does act, so an unchanged value is not
    // skipped.
    SetSetting("viewportscale", "2.5");
    EXPECT_FLOAT_EQ(data->GetViewScale(), 1.0f);
    platform->AttachPlatformData(std::move(owned));
    SetSetting("viewportscale", "2.5");
    EXPECT_FLOAT_EQ(data->GetViewScale(), 2.5f);
    float scale = 0.0f;
    // The scale is written even when the result is false. The result only tells whether the data
    // is marked as hosted, so a caller must check it and not the number.
    EXPECT_FALSE(data->GetHostScale(scale));
    EXPECT_FLOAT_EQ(scale, 2.5f);
    data->SetHosted(true);
    EXPECT_TRUE(data->GetHostScale(scale));

    // The answer to "getspecs" is stored in "specs". Clearing that first keeps an old answer from
    // passing the check.
    SetSetting("specs", "");
    SetSetting("getspecs", "1");
    EXPECT_GE(GetSetting("specs").Find("<specs>"), 0) << GetSetting("specs").c_str();
}

TEST_F(TPlatformDataTest, ResourceStatisticsSettingsCollectReportAndStop)
{
    LogCapture log;
    platform->SetDisplayMode(640, 480, false, false, 0);
    D3DDevInfoResourceManager figures{};
    // The values fill the report from top to bottom: 1 becomes "true", 123456 the downloaded bytes
    // and 65536 the last line.
    figures.stats[D3DRTYPE_TEXTURE] = {1, 123456, 2, 3, 4, 5, 6, 7, 8192, 9, 65536};
    figures.stats[D3DRTYPE_SURFACE] = {0, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99}; // not reported
    recordingDevice->GetAnswers().resourceStats = figures;
    const std::string report = "This frame:\n"
                               "Thrashing                                true\n"
                               "Approx bytes downloaded by DX          123456\n"
                               "Number of objects evicted                   2\n"
                               "Number of objects created in VRAM           3\n"
                               "Priority of last object evicted             4\n"
                               "Number of objects on device                 5\n"
                               "Number of objects on device in VRAM         6\n"
                               "Persistent data:\n"
                               "Number of objects in video memory           7\n"
                               "Number of bytes in video memory          8192\n"
                               "Total managed objects                       9\n"
                               "Total bytes of managed objects          65536\n";

    SetSetting("dumpdxspecs", "1"); // nothing collected yet
    EXPECT_FALSE(log.Contains("This frame:"));
    SetSetting("collectdxspecs", "1");
    EXPECT_EQ(recordingDevice->CountCalls("CreateQuery(5)"), 1u);
    SetSetting("dumpdxspecs", "1");
    // The report is searched for as one block, so the order of its lines and the width of its
    // columns count too.
    EXPECT_TRUE(log.Contains(report)) << log.Text();
    EXPECT_FALSE(log.Contains("Error creating D3DQUERYTYPE_RESOURCEMANAGER"));

    log.Clear();
    SetSetting("stopdxspecs", "1");
    // After the stop, a dump writes nothing at all, not even an error, just as before collecting
    // began.
    SetSetting("dumpdxspecs", "1");
    EXPECT_EQ(log.Text(), "");
}

TEST_F(TPlatformDataTest, MouseModeOneHoldsThePointerAtTheScaledViewCentre)
{
    auto* screen = new TScreen;
    data->GetWindowManager()->SetRootWindow(screen); // takes the renderer's viewport size
    // The size is set after the screen becomes the root window, because that step would overwrite
    // it.
    screen->SetSize(1024, 768);
    SetSetting("viewportscale", "0.7");
    platform->SetViewMode(1);
    EXPECT_EQ(platform->GetViewMode(), 1);
    int x = 0;
    int y = 0;
    // Each coordinate is cut to a whole number twice, once after scaling and once after scaling
    // back. The result can therefore lie a little below the plain centre of 512 and 384.
    data->GetViewCentre(x, y);
    // 512 × 0.7 = 358.4 → 358, / 0.7 = 511.4 → 511; 384 × 0.7 = 268.8 → 268, / 0.7 → 382.
    EXPECT_EQ(x, 511);
    EXPECT_EQ(y, 382);
}

TEST_F(TPlatformDataTest, ActivationChangesAreQueuedOncePerChange)
{
    TWindowProcedure& procedure = data->GetWindowProcedure();
    // This is no change from the starting state, so nothing is queued.
    data->SetActive(true);
    EXPECT_EQ(procedure.QueuedEventCount(), 0u);
    data->SetActive(false);
    data->SetActive(false);
    EXPECT_EQ(procedure.QueuedEventCount(), 1u);
    EXPECT_FALSE(data->IsActive());
    // The change waits in the queue until it is drained, and only then reaches the game's message
    // callback as type 12 with code 0.
    platform->DrainEventQueue();
    EXPECT_EQ(g_events, std::vector<std::string>{"event 12:0"});
}

TEST_F(TPlatformDataTest, SoundPlaysOnlyWhileTheWindowIsActiveAndTheDeviceIsNotLost)
{
    // The data is not handed this object, yet its changes of activity and device state must reach
    // it.
    TSoundManager sound;
    data->SetActive(false);
    EXPECT_TRUE(sound.IsMuted());
    TPlatformData::OnDeviceLossNoticed(data); // an inactive window does not suspend sound
    EXPECT_FALSE(data->IsSoundSuspended());
    data->SetActive(true);
    EXPECT_FALSE(sound.IsMuted());
    // The same call as above now suspends the sound, because the window is active this time.
    TPlatformData::OnDeviceLossNoticed(data);
    EXPECT_TRUE(data->IsSoundSuspended());
    EXPECT_TRUE(sound.IsMuted());
    TPlatformData::OnDeviceLost(data); // the reset follows: sound comes back
    EXPECT_FALSE(sound.IsMuted());
}

// SDL can take a few hundred milliseconds to find an audio driver: the first frame does not wait
// for it. The output opens once that frame is shown, and what was played before is heard then.
TEST_F(TPlatformDataTest, TheSoundOutputOpensOnceTheFirstFrameIsShown)
{
    TSoundManager sound;
    IDirectSound8* device = TSoundManagerData::GetDirectSound();
    ASSERT_NE(device, nullptr);
    EXPECT_FALSE(device->WaitForOutput()) << "not asked to open yet";

    platform->SetDisplayMode(640, 480, false, false, 0);
    // The loop has to run beyond the first frame, because the output is opened only after that
    // frame has been shown.
    g_quitAtFrame = 2;
    EXPECT_EQ(DeviceFramework::Instance().MainLoop(), 5);
    EXPECT_FALSE(g_audioDriverAtFirstDraw);
    // The opening may still be under way when the loop ends. Waiting here makes sure it has
    // finished before SDL is asked for its driver.
    EXPECT_TRUE(device->WaitForOutput());
    EXPECT_NE(SDL_GetCurrentAudioDriver(), nullptr);
}

TEST_F(TPlatformDataTest, MessagesReachTheWindowProcedureOnlyOnceThePlatformExists)
{
    TPlatformGameStateHost host(false);
    // The host is a local object that the game state refers to, so the instance is destroyed at
    // the end of the test, before the host goes.
    TGameState::SetHost(&host);
    bool noFurtherProcessing = false;
    // The number in the message is stored as text under "windowmessage", and the flag tells the
    // framework to do nothing more with the message.
    TPlatformData::MsgProc(nullptr, WM_USER, 42, 0, &noFurtherProcessing, data);
    EXPECT_TRUE(noFurtherProcessing);
    EXPECT_STREQ(TGameState::Instance()->GetState("windowmessage").c_str(), "42");

    // A character message becomes an input event of type 9 with the character code, here 97 for
    // "a".
    TPlatformData::MsgProc(nullptr, WM_CHAR, 'a', 0, &noFurtherProcessing, data);
    EXPECT_EQ(g_events, std::vector<std::string>{"event 9:97"});

    // Without a message callback an event counts as not handled, and the missing callback must not
    // be called.
    data->SetCallbacks(nullptr, nullptr, nullptr, nullptr);
    EXPECT_FALSE(data->DispatchInputEvent(TInputEvent{}));

    // Resetting the platform also destroys the data it owns, so the last call needs a separate
    // object that was not attached.
    TPlatformData detached("game.bin", true);
    platform.reset();
    TPlatformData::MsgProc(nullptr, WM_USER, 7, 0, &noFurtherProcessing, &detached);
    // The flag was true after the first message, so false here also shows that MsgProc clears it
    // and does not only set it.
    EXPECT_FALSE(noFurtherProcessing);
    TGameState::DestroyInstance();
}

// "--axtest": each group goes back to the game's own window as a WM_USER message, which the
// portal handler stores and ignores as an event.
TEST_F(TPlatformDataTest, LoopbackPortalLinkHandsGroupsBackToTheGameWindow)
{
    TPlatformGameStateHost host(true);
    TGameState::SetHost(&host);
    platform->SetDisplayMode(640, 480, false, false, 0);
    // Making the window may have queued messages of its own. They are dropped so that the loop
    // below meets only those of the portal.
    MessageQueue::Instance().Clear();
    InitMsnPortal();
    PortalPostToHost("Score board", false); // "Scor" "e bo", then "ard" with its NUL

    std::vector<std::string> handled;
    // No main loop runs here, so the test takes each message and hands it to MsgProc itself. An
    // empty queue ends the loop.
    while (std::optional<WinMessage> message = MessageQueue::Instance().Take())
    {
        ASSERT_EQ(message->window, DeviceFramework::Instance().GetHWND());
        ASSERT_EQ(message->message, WM_USER);
        bool noFurtherProcessing = false;
        TPlatformData::MsgProc(message->window, message->message, message->wParam, message->lParam,
                               &noFurtherProcessing, data);
        handled.push_back(TGameState::Instance()->GetState("windowmessage").c_str());
    }
    // Four characters are packed into a number with the first in the lowest byte. "Scor" is
    // 0x726F6353, or 1919902547, and "ard" with its NUL is 0x00647261, or 6582881. There are two
    // messages for three groups, and "e bo" does not show in the stored state.
    EXPECT_EQ(handled, (std::vector<std::string>{"1919902547", "6582881"}));
    EXPECT_FALSE(TGameState::Instance()->QueryJumpToMenu());
    EXPECT_FALSE(TGameState::Instance()->QueryRestartMode());
    TGameState::DestroyInstance();
    ResetPortalState();
}

} // namespace
} // namespace HV50
