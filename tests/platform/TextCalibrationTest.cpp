/*
 * Runs the platform with a real renderer and checks when text calibration happens and what it
 * logs. Setting the display mode calibrates before any frame is drawn, and re-creating the device
 * calibrates again. The tests judge this by lines in the captured log, while a draw callback
 * counts frames and ends the main loop.
 */
#include "compat/DeviceFramework.h"
#include "compat/MessageQueue.h"
#include "core/base/Settings.h"
#include "core/render/TKvMiniVecDraw.h"
#include "core/render/TRenderer.h"
#include "core/render/TTextGraphic.h"
#include "platform/TPlatform.h"
#include "platform/TPlatformData.h"
#include "tests/core/render/LogCapture.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <memory>

namespace HV50
{
namespace
{

constexpr const char* Success = "TEXT CALIBRATION SUCCESS";
constexpr const char* CannotDraw = "TKvMiniVecDraw::CalibrateText: cannot draw into the calibration texture";

// SetUp does not reset this count. The first test draws no frame, so the second still starts from
// zero.
int g_frames = 0;

// A frame that draws text, as a game's first frames do.
void DrawText()
{
    TRenderer& renderer = TRenderer::GetInstance();
    if (renderer.BeginDraw())
    {
        renderer.Begin2d();
        const std::unique_ptr<TTextGraphic> text =
            TTextGraphic::Create("Calibrated", 200, 40, 0, TString(), 16, TColor(1, 1, 1, 1));
        const float position[2] = {4.0f, 4.0f};
        text->Draw(position, 40, 1.0f, 1.0f, nullptr);
        renderer.End2d();
        renderer.EndDraw();
    }
    // Counts the frame even if BeginDraw failed, so the main loop ends after two calls in either
    // case.
    if (++g_frames == 2)
        TPlatform::Exit(0);
}

// The platform over the OpenGL device on the offscreen driver.
class TextCalibrationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        MessageQueue::Instance().Clear();
        platform = std::make_unique<TPlatform>();
        auto owned = std::make_unique<TPlatformData>("game.bin", true);
        // The platform takes ownership on the next line; this plain pointer stays valid only until
        // platform is reset.
        data = owned.get();
        platform->AttachPlatformData(std::move(owned));
        data->RegisterCallbacks(DeviceFramework::Instance());
        data->SetCallbacks(&DrawText, nullptr, nullptr, nullptr);
    }

    void TearDown() override
    {
        // SDL shuts down last, after the drawing objects and the platform built on top of it are
        // gone.
        TKvMiniVecDraw::DestroyInstance();
        platform.reset();
        TRenderer::DestroyInstance();
        MessageQueue::Instance().Clear();
        SDL_Quit();
    }

    LogCapture log;
    std::unique_ptr<TPlatform> platform;
    TPlatformData* data = nullptr;
};

TEST_F(TextCalibrationTest, DisplayModeCalibratesBeforeTheFirstFrameAndEveryResetAgain)
{
    SetSetting("debugtextcalibration", "1");
    platform->SetDisplayMode(320, 240, false, false, 0);
    EXPECT_TRUE(log.Contains(Success)) << log.Text();
    EXPECT_EQ(g_frames, 0);

    // Without this, the success line of the first calibration would satisfy the check after the
    // reset.
    log.Clear();
    DeviceFramework& framework = DeviceFramework::Instance();
    framework.SimulateDeviceLoss();
    // A lost device refuses drawing until it is created again from its current settings, which is
    // the step that triggers the new calibration.
    EXPECT_FALSE(TRenderer::GetInstance().BeginDraw());
    ASSERT_EQ(framework.CreateDeviceFromSettings(framework.GetDeviceSettings()), D3D_OK);
    EXPECT_TRUE(log.Contains(Success)) << log.Text();
    // Settings outlive the test, and the next one expects no success line in its log.
    SetSetting("debugtextcalibration", "");
}

TEST_F(TextCalibrationTest, ANormalStartWithTextNeverFindsTheCalibrationTextureUnusable)
{
    platform->SetDisplayMode(320, 240, false, false, 0);
    platform->SetFullScreen(true); // a display change: reset, calibrated again
    // Returns the exit code that DrawText passes to TPlatform::Exit on the second frame.
    EXPECT_EQ(DeviceFramework::Instance().MainLoop(), 0);
    EXPECT_EQ(g_frames, 2);
    EXPECT_FALSE(log.Contains(CannotDraw)) << log.Text();
    EXPECT_FALSE(log.Contains(Success)) << "the success line is the debug setting's";
}

} // namespace
} // namespace HV50
