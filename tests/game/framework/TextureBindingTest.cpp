/*
 * Checks the engine's texture binding and the in-memory fake through the same interface, then
 * checks that pixels written through a lock appear on screen when the texture is drawn. Paint
 * fills a texture from a fixed colour table, and the tests compare that table with what they read
 * back. A last case covers a binding with no texture behind it.
 */
#include "core/render/T2dEffect.h"
#include "core/render/TDrawSpec.h"
#include "core/render/TextureGetters.h"
#include "game/framework/qlCColour32KV.h"
#include "game/framework/qlCRendererKV.h"
#include "game/framework/qlCTextureKV.h"
#include "tests/core/render/BackEndFixture.h"
#include "tests/core/render/TextureFixture.h"
#include "tests/game/framework/kit/FakeTexture.h"

#include <gtest/gtest.h>

namespace HV50
{
namespace
{

// Paint uses one entry per pixel in row order, so a painted texture may have at most six pixels,
// as 3 x 2 has.
constexpr std::uint32_t kColours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0xFF808080, 0xFF102030};

// Writes the colours row by row through a lock of the texture; false when it does not lock.
bool Paint(qlITexture& texture)
{
    qlCColour32KV colour;
    // Lock gets the address of this pointer and may redirect it, so the pixels are reached through
    // cursor and not through colour.
    qlCColour32KV* cursor = &colour;
    int pitch = 0;
    if (!texture.Lock(&cursor, &pitch))
    {
        return false;
    }
    int index = 0;
    for (int y = 0; y < texture.GetHeight(); ++y)
    {
        for (int x = 0; x < texture.GetWidth(); ++x)
        {
            // The pitch counts elements of pixels and may exceed the width: with width 3 and pitch
            // 4, pixel (1, 1) is element 5 but takes kColours[4].
            cursor->pixels[y * pitch + x] = kColours[index++];
        }
    }
    texture.Unlock();
    return true;
}

class TextureBindingTest : public TextureFixture
{
protected:
    // Left empty because each test picks its device through Start.
    void SetUp() override {}

    // The same steps on the engine binding and on the kit's fake give the same answers.
    void RunContract(bool useGL)
    {
        Start(useGL);
        const std::shared_ptr<qlITexture> engine = qlCTextureKV::CreateBlank(3, 2);
        FakeTexture fake("", 3, 2);
        for (qlITexture* texture : {engine.get(), static_cast<qlITexture*>(&fake)})
        {
            EXPECT_EQ(texture->GetWidth(), 3);
            EXPECT_EQ(texture->GetHeight(), 2);
            EXPECT_TRUE(Paint(*texture));
        }
        const std::vector<std::uint32_t> written(std::begin(kColours), std::end(kColours));
        EXPECT_EQ(ReadPixels(*engine->GetEngineTexture()), written);
        EXPECT_EQ(fake.pixels, written);

        const std::shared_ptr<qlITexture> empty = qlCTextureKV::CreateBlank(0, 0);
        ASSERT_NE(empty, nullptr);
        EXPECT_EQ(empty->GetWidth(), 0);
        EXPECT_EQ(empty->GetHeight(), 0);
        EXPECT_EQ(FakeTexture("", 0, 0).GetWidth(), 0);
    }
};

TEST_F(TextureBindingTest, TheBindingAndTheFakeAgreeOnTheRecordingDevice)
{
    RunContract(false);
}

TEST_F(TextureBindingTest, WrittenPixelsShowWhenTheTextureIsDrawn)
{
    // Besides repeating the contract, this starts the device that the drawing below needs.
    RunContract(true);
    const std::shared_ptr<qlITexture> texture = qlCTextureKV::CreateBlank(3, 2);
    ASSERT_TRUE(Paint(*texture));

    qlCRendererKV frame;
    ASSERT_TRUE(frame.BeginDraw());
    EXPECT_TRUE(frame.IsDrawing());
    DeviceFramework::Instance().GetDevice()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    ASSERT_TRUE(frame.Begin2d());
    renderer->GetDefault2dEffect()->SetTextureFilter(0);
    TDrawSpec spec;
    // Places the first texel at column 5, row 4 of the screen, where the loop below starts
    // reading.
    DrawSpecInit(spec, TVec2(5.0f, 4.0f), 1.0f, 1.0f, TDrawSpec::CustomPivot);
    texture->GetEngineTexture()->Draw(spec);
    frame.End2d();
    frame.EndDraw();
    EXPECT_FALSE(frame.IsDrawing());

    const std::vector<std::uint32_t> screen =
        CopyBackBuffer(*DeviceFramework::Instance().GetDevice(), Width, Height);
    for (int y = 0; y < 2; ++y)
    {
        for (int x = 0; x < 3; ++x)
        {
            // Texel (2, 1) is read from 5 * Width + 7 and compared with kColours[5]. Alpha is
            // forced to FF on the screen side, so only the colour channels are compared.
            EXPECT_EQ(screen[(4 + y) * Width + 5 + x] | 0xFF000000, kColours[y * 3 + x]) << x << ", " << y;
        }
    }
    // The pixel just above the first texel must keep the clear colour, which catches a picture
    // drawn one row too high.
    EXPECT_EQ(screen[3 * Width + 5] | 0xFF000000, 0xFF000000u);
}

TEST_F(TextureBindingTest, AMissingTextureLogsAndAnswersNothing)
{
    Start(false);
    const std::shared_ptr<qlITexture> texture = std::make_shared<qlCTextureKV>(nullptr);
    qlCColour32KV colour;
    qlCColour32KV* cursor = &colour;
    int pitch = 0;
    EXPECT_EQ(texture->GetWidth(), 0);
    EXPECT_EQ(texture->GetName(), "");
    EXPECT_FALSE(texture->Lock(&cursor, &pitch));
    // Called although the lock failed: without a texture it must do no harm, and the caller's
    // structure must stay untouched.
    texture->Unlock();
    EXPECT_EQ(colour.pixels, nullptr);
}

} // namespace
} // namespace HV50
