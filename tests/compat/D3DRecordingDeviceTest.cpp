/*
 * Exercises a Direct3D device whose limits, formats and adapter name are set through GetAnswers
 * and whose calls are kept as text. Tests of the answers set one first, then check that queries
 * and newly created textures agree with it. Others follow a device loss up to Reset, compare the
 * call log with the calls made, and copy a render target into a plain surface. Objects the device
 * hands out are reference counted, so the tests release what they were given.
 */
#include "compat/D3DRecordingDevice.h"

#include "compat/D3DSurface.h"
#include "compat/D3DTexture.h"

#include <cstring>
#include <gtest/gtest.h>

namespace HV50
{
namespace
{

TEST(D3DRecordingDeviceTest, TextureSizesFollowTheConfiguredLimits)
{
    struct Case
    {
        uint32_t caps, pool, width, height, storedWidth, storedHeight;
    };
    // POW2 rounds each side up to a power of two: 100x60 becomes 128x64, while 64x1 already fits.
    // SQUAREONLY raises the shorter side to the longer, so 128x64 becomes 128x128 and, without
    // POW2, 30x50 becomes 50x50. Scratch textures are not bound by the device's limits, so
    // 3000x2000 stays as it is.
    const Case cases[] = {
        {0, D3DPOOL_MANAGED, 100, 60, 100, 60},
        {D3DPTEXTURECAPS_POW2, D3DPOOL_MANAGED, 100, 60, 128, 64},
        {D3DPTEXTURECAPS_POW2, D3DPOOL_MANAGED, 64, 1, 64, 1},
        {D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_SQUAREONLY, D3DPOOL_MANAGED, 100, 60, 128, 128},
        {D3DPTEXTURECAPS_SQUAREONLY, D3DPOOL_DEFAULT, 30, 50, 50, 50},
        {D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_SQUAREONLY, D3DPOOL_SCRATCH, 3000, 2000, 3000, 2000},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(testing::Message() << test.width << "x" << test.height << " caps " << test.caps);
        // A new device for each row, so that no answer carries over from the row before.
        D3DRecordingDevice device;
        device.GetAnswers().textureCaps = test.caps;
        D3DCaps caps{};
        device.GetDeviceCaps(&caps);
        // Only the two bits under test are compared; other capabilities the device reports do not
        // matter.
        EXPECT_EQ(caps.TextureCaps & (D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_SQUAREONLY), test.caps);
        D3DTexture* texture = nullptr;
        ASSERT_EQ(device.CreateTexture(test.width, test.height, 1, 0, D3DFMT_A8R8G8B8, test.pool, &texture),
                  D3D_OK);
        D3DSurfaceDesc desc{};
        ASSERT_EQ(texture->GetLevelDesc(0, &desc), D3D_OK);
        EXPECT_EQ(desc.Width, test.storedWidth);
        EXPECT_EQ(desc.Height, test.storedHeight);
        texture->Release();
    }
}

// A device offering only 16-bit formats hands out 2-byte pixels in that format, so the
// engine's converters meet them.
TEST(D3DRecordingDeviceTest, FormatAnswersFollowTheConfiguredList)
{
    D3DRecordingDevice device;
    // This replaces the whole list. A8R8G8B8 is not in it, so both the format query and
    // CreateTexture refuse it, and no other format is substituted.
    device.GetAnswers().formats = {D3DFMT_R5G6B5, D3DFMT_A4R4G4B4};
    for (D3DFORMAT format : {D3DFMT_R5G6B5, D3DFMT_A4R4G4B4})
        EXPECT_EQ(device.CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, format),
                  D3D_OK);
    EXPECT_EQ(
        device.CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8),
        D3DERR_NOTAVAILABLE);
    D3DTexture* texture = nullptr;
    EXPECT_EQ(device.CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture),
              D3DERR_NOTAVAILABLE);
    ASSERT_EQ(device.CreateTexture(5, 3, 1, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED, &texture), D3D_OK);
    D3DLockedRect locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    // Five pixels of 2 bytes make 10: rows are packed, with no padding to a multiple of four.
    EXPECT_EQ(locked.Pitch, 10);
    texture->UnlockRect(0);
    texture->Release();

    // Answers may change while the device lives; the next GetAdapterIdentifier call reports the
    // new name.
    device.GetAnswers().adapterDescription = "Radeon 9600 XT";
    D3DAdapterIdentifier identifier{};
    ASSERT_EQ(device.GetAdapterIdentifier(&identifier), D3D_OK);
    EXPECT_STREQ(identifier.Description, "Radeon 9600 XT");
}

TEST(D3DRecordingDeviceTest, LossAtSceneStartHoldsUntilReset)
{
    D3DRecordingDevice device(640, 480);
    EXPECT_EQ(device.BeginScene(), D3D_OK);
    // This only arms the loss. The next BeginScene reports it, and the one after shows that the
    // loss outlasts that single call.
    device.LoseAtNextBeginScene();
    EXPECT_EQ(device.BeginScene(), D3DERR_DEVICELOST);
    EXPECT_EQ(device.BeginScene(), D3DERR_DEVICELOST);
    // DEVICENOTRESET is the answer that permits a Reset, while BeginScene and Present go on
    // reporting DEVICELOST.
    EXPECT_EQ(device.TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(device.Present(), D3DERR_DEVICELOST);
    // The new size differs from 640x480, so the back buffer's width below proves that Reset
    // applied it and did not merely end the loss.
    ASSERT_EQ(device.Reset(320, 240), D3D_OK);
    EXPECT_EQ(device.TestCooperativeLevel(), D3D_OK);
    EXPECT_EQ(device.BeginScene(), D3D_OK);
    D3DSurface* backBuffer = nullptr;
    ASSERT_EQ(device.GetRenderTarget(0, &backBuffer), D3D_OK);
    EXPECT_EQ(backBuffer->GetWidth(), 320u);
    backBuffer->Release();
}

TEST(D3DRecordingDeviceTest, CallsAreLoggedWithTheirArgumentsAndObjects)
{
    D3DRecordingDevice device;
    D3DTexture* texture = nullptr;
    ASSERT_EQ(
        device.CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture),
        D3D_OK);
    // The log names an object by its serial number. Reading the number here keeps the test
    // independent of how many objects were made before.
    const std::string name = "texture#" + std::to_string(texture->GetSerial());
    // Drops anything logged during creation, so that the list compared below holds just the four
    // calls that follow.
    device.ClearCalls();
    device.SetRenderState(D3DRS_ZENABLE, 1);
    device.SetTexture(0, texture);
    device.SetTexture(0, nullptr);
    // One triangle of three vertices with six floats each: the stride is 6 * 4 = 24 bytes, and the
    // device keeps 3 * 24 = 72 bytes of vertices.
    const float quad[3 * 6] = {};
    device.DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, quad, 24);
    // Enumerators are logged as numbers, D3DRS_ZENABLE as 7 and D3DPT_TRIANGLELIST as 4. The
    // vertex pointer is left out of the text.
    EXPECT_EQ(device.GetCalls(),
              (std::vector<std::string>{"SetRenderState(7, 1)", "SetTexture(0, " + name + ")",
                                        "SetTexture(0, null)", "DrawPrimitiveUP(4, 1, 24)"}));
    EXPECT_EQ(device.GetLastVertices().size(), 72u);
    EXPECT_EQ(device.CountCalls("SetTexture("), 2u);
    texture->Release();
}

// Render targets have no lockable memory; their picture comes back through a plain surface.
TEST(D3DRecordingDeviceTest, RenderTargetDataCopiesTheTargetsMemory)
{
    D3DRecordingDevice device;
    D3DTexture* target = nullptr;
    ASSERT_EQ(device.CreateTexture(2, 2, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target),
              D3D_OK);
    D3DLockedRect locked{};
    EXPECT_EQ(target->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL);
    D3DSurface* level = nullptr;
    ASSERT_EQ(target->GetSurfaceLevel(0, &level), D3D_OK);
    D3DSurface* copy = nullptr;
    ASSERT_EQ(device.CreateOffscreenPlainSurface(2, 2, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &copy), D3D_OK);
    // Fills all 2 * 2 * 4 = 16 bytes with a nonzero value. Nothing was drawn to the target, so a
    // zero in the last byte shows that the copy reached the end.
    std::memset(copy->GetPlainPixels(), 0xAB, 16);
    ASSERT_EQ(device.GetRenderTargetData(level, copy), D3D_OK);
    EXPECT_EQ(copy->GetPlainPixels()[15], 0);
    D3DSurface* small = nullptr;
    // The copy does not scale or clip: a 1x2 surface is refused for a 2x2 level.
    ASSERT_EQ(device.CreateOffscreenPlainSurface(1, 2, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &small), D3D_OK);
    EXPECT_EQ(device.GetRenderTargetData(level, small), D3DERR_INVALIDCALL);
    small->Release();
    copy->Release();
    level->Release();
    target->Release();
}

} // namespace
} // namespace HV50
