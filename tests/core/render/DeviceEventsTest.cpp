// Device events, render targets and the cursor of the back end, on the recording device.

#include "core/render/NormalisationCubeMap.h"
#include "core/render/TProxyTexture.h"
#include "core/render/TextureGetters.h"
#include "tests/core/render/TextureFixture.h"

#include <chrono>
#include <thread>

namespace HV50
{

namespace
{

using DeviceEventsTest = TextureFixture;

// Waits up to a second for the asset to leave NotLoaded.
bool LoadsWithin(const std::shared_ptr<TTexture>& texture, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (texture->GetLoadState() == TAsset::NotLoaded && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Any state other than NotLoaded counts as done, so a caller that needs success has to check
    // for Loaded as well.
    return texture->GetLoadState() != TAsset::NotLoaded;
}

// The expected bytes fit a unit direction n stored as 127 + 127 * n with the fraction dropped. In
// the corner of the positive X face the components are all near 0.58, which gives 200. Texel (64,
// 64) lies half a texel past the middle of a 128 wide face, so its side channels come out as 126
// or 127 and its main one as 253 or 0.
TEST(NormalisationCubeMapTest, TexelsHoldTheirDirection)
{
    const struct
    {
        std::uint32_t face, x, y;
        std::uint8_t rgb[3];
    } cases[] = {
        {D3DCUBEMAP_FACE_POSITIVE_X, 0, 0, {200, 200, 200}},
        {D3DCUBEMAP_FACE_POSITIVE_X, 64, 64, {253, 126, 126}},
        {D3DCUBEMAP_FACE_NEGATIVE_X, 64, 64, {0, 126, 127}},
        {D3DCUBEMAP_FACE_POSITIVE_Y, 64, 64, {127, 253, 127}},
        {D3DCUBEMAP_FACE_NEGATIVE_Z, 127, 127, {53, 53, 53}},
    };
    for (const auto& c : cases)
    {
        std::uint8_t rgb[3];
        NormalisationTexel(c.face, c.x, c.y, rgb);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(rgb[i], c.rgb[i])
                << "face " << c.face << " (" << c.x << ", " << c.y << ") channel " << i;
    }
}

// Creation calls are counted from the start and never cleared, so the numbers are totals. A reset
// without a loss must find the cube map still there and leave the count at 1; the loss drops it,
// and the next reset and restore make the second one.
TEST_F(DeviceEventsTest, TheCubeMapIsBuiltAtEachResetAfterALoss)
{
    TRendererImpl& impl = renderer->GetImpl();
    const char* creation = "CreateCubeTexture(128, 1, 0x0, 22, 1)";
    impl.OnDeviceEvent(TRendererImpl::DeviceCreated);
    impl.OnDeviceEvent(TRendererImpl::DeviceReset);
    impl.OnDeviceEvent(TRendererImpl::DeviceRestored);
    EXPECT_EQ(device->CountCalls(creation), 1u);
    impl.OnDeviceEvent(TRendererImpl::DeviceReset);
    impl.OnDeviceEvent(TRendererImpl::DeviceRestored);
    EXPECT_EQ(device->CountCalls(creation), 1u); // still there
    impl.OnDeviceEvent(TRendererImpl::DeviceLost);
    impl.OnDeviceEvent(TRendererImpl::DeviceReset);
    impl.OnDeviceEvent(TRendererImpl::DeviceRestored);
    EXPECT_EQ(device->CountCalls(creation), 2u);
}

TEST_F(DeviceEventsTest, EndingTheBackEndDeliversItsLastEventsSafely)
{
    // The platform passes the device's last events on to the back end while it shuts down.
    DeviceFramework::Instance().SetCallbackDeviceLost(
        [](void*) { TRendererImpl::GetInstance()->OnDeviceEvent(TRendererImpl::DeviceLost); }, nullptr);
    TRendererImpl& impl = renderer->GetImpl();
    manager->ServiceLoader();
    impl.OnDeviceEvent(TRendererImpl::DeviceReset);
    impl.OnDeviceEvent(TRendererImpl::DeviceRestored); // builds the cube map
    // The callback set above is meant to run inside this call and asks GetInstance for the back
    // end, which therefore has to stay reachable until the device's last event is through. The
    // impl reference must not be used after this line.
    TRenderer::DestroyInstance();
    // Taken out before the test goes on, since the callback would reach for a back end that has
    // ended.
    DeviceFramework::Instance().SetCallbackDeviceLost(nullptr, nullptr);
    // The loader held for the lost device was let go with the back end.
    WritePng("after.png", 1, 1, {1, 2, 3, 255}, false);
    const std::shared_ptr<TTexture> after = TSurfaceTexture::FindOrLoad(folder.Path("after").c_str(), false);
    ASSERT_NE(after, nullptr);
    EXPECT_TRUE(LoadsWithin(after, std::chrono::seconds(5)));
}

TEST_F(DeviceEventsTest, ALostDeviceStopsDrawingAndLoadingUntilTheReset)
{
    WritePng("late.png", 1, 1, {1, 2, 3, 255}, false);
    TRendererImpl& impl = renderer->GetImpl();
    manager->ServiceLoader(); // the loader exists before the loss, as in the game
    device->LoseAtNextBeginScene();
    ASSERT_FALSE(renderer->BeginDraw());
    impl.OnDeviceEvent(TRendererImpl::DeviceLost);
    // The loss is reported twice on purpose: repeats must not add up, as the single reset event
    // below has to be enough to resume.
    impl.OnDeviceEvent(TRendererImpl::DeviceLost);
    EXPECT_FALSE(impl.IsDeviceValid());

    const std::shared_ptr<TTexture> late = TSurfaceTexture::FindOrLoad(folder.Path("late").c_str(), false);
    ASSERT_NE(late, nullptr);
    // Nothing may load here, so the full 200 ms pass. The texture object exists all the same, and
    // it is the one that loads after the reset without a second request.
    EXPECT_FALSE(LoadsWithin(late, std::chrono::milliseconds(200)));

    ASSERT_EQ(device->Reset(Width, Height), D3D_OK);
    EXPECT_FALSE(renderer->BeginDraw()); // only the reset event clears the mark
    impl.OnDeviceEvent(TRendererImpl::DeviceReset);
    impl.OnDeviceEvent(TRendererImpl::DeviceRestored);
    EXPECT_TRUE(LoadsWithin(late, std::chrono::seconds(5)));
    EXPECT_EQ(late->GetLoadState(), TAsset::Loaded);
    ASSERT_TRUE(renderer->BeginDraw());
    renderer->EndDraw();
}

TEST_F(DeviceEventsTest, RenderTargetsSwitchTheDeviceAndComeBack)
{
    const std::shared_ptr<TTexture> plain = CreateBlankTexture(8, 4, true, TSurfaceTexture::KindPlain);
    const std::shared_ptr<TTexture> target =
        CreateBlankTexture(8, 4, true, TSurfaceTexture::KindRenderTarget);
    ASSERT_TRUE(plain && target);
    // A plain texture and a null one are both refused, and a refusal has to leave the device lock
    // at 0.
    EXPECT_FALSE(renderer->BeginRenderTarget(plain));
    EXPECT_FALSE(renderer->BeginRenderTarget(nullptr));
    EXPECT_EQ(renderer->GetState().deviceLock.GetCount(), 0);

    const TRect screen = renderer->GetDeviceView().GetRenderArea();
    device->ClearCalls();
    ASSERT_TRUE(renderer->BeginRenderTarget(target));
    EXPECT_TRUE(renderer->IsDrawing());
    EXPECT_FALSE(renderer->IsDrawingToBackBuffer());
    EXPECT_EQ(renderer->GetDeviceView().GetRenderArea(), TRect(0, 0, 8, 4));
    EXPECT_EQ(renderer->GetViewport(), TRect(0, 0, 8, 4));
    EXPECT_FALSE(renderer->BeginDraw()); // one block at a time
    renderer->EndRenderTarget();
    EXPECT_EQ(renderer->GetState().deviceLock.GetCount(), 0);
    EXPECT_EQ(renderer->GetDeviceView().GetRenderArea(), screen);
    // Counting starts at the ClearCalls above: one switch to the texture, one back to the screen.
    // The single BeginScene also shows that the refused BeginDraw opened no scene.
    EXPECT_EQ(device->CountCalls("SetRenderTarget(0, surface#"), 2u);
    EXPECT_EQ(device->CountCalls("BeginScene"), 1u);
    EXPECT_EQ(device->CountCalls("EndScene"), 1u);
    ASSERT_TRUE(renderer->BeginDraw());
    renderer->EndDraw();
}

TEST_F(DeviceEventsTest, TheCursorShowsATexturesPixels)
{
    TRendererImpl& impl = renderer->GetImpl();
    const std::shared_ptr<TTexture> image = CreateBlankTexture(4, 4, true, TSurfaceTexture::KindPlain);
    impl.SetCursorImage(nullptr, 0, 0);
    EXPECT_EQ(device->CountCalls("SetCursorProperties"), 0u);
    impl.SetCursorImage(image, 1, 2);
    // The text ends at the # because the number after it depends on the surfaces made earlier.
    EXPECT_EQ(device->CountCalls("SetCursorProperties(1, 2, surface#"), 1u);

    const std::shared_ptr<TProxyTexture> proxy =
        TProxyTexture::Create("cursor", image, TRect(0, 0, 2, 2), false);
    // The proxy's source has just worked as a cursor, but the proxy yields no surface for one, so
    // the call ends in the logged error.
    impl.SetCursorImage(proxy, 0, 0);
    EXPECT_TRUE(log.Contains("ERROR setting cursor: Cursor surface null."));
}

} // namespace

} // namespace HV50
