// Image windows drawn on the OpenGL device: a picture lands at its window's origin, mirrored
// or turned a quarter clockwise, and nowhere else.

#include "core/render/TSurfaceTexture.h"
#include "core/render/TextureGetters.h"
#include "core/ui/TImage.h"
#include "core/ui/TModalWindow.h"
#include "core/ui/TWindowManager.h"
#include "tests/core/render/BackEndFixture.h"
#include "tests/core/render/TextureFixture.h"
#include "tests/core/ui/FakeWindowHost.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace HV50
{
namespace
{

constexpr int Magnify = 4;
constexpr std::uint32_t Background = 0xff000000;

// The 3 x 2 test picture: every texel a different saturated colour.
constexpr std::uint32_t Texels[2][3] = {{0xffff0000, 0xff00ff00, 0xff0000ff},
                                        {0xffffff00, 0xff00ffff, 0xffff00ff}};

bool Near(std::uint32_t a, std::uint32_t b)
{
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff)) > 64)
            return false;
    return true;
}

// A screen of Width x Height on the OpenGL device with a picture made in memory.
class TImageDrawTest : public TextureFixture
{
protected:
    void SetUp() override
    {
        Start(true);
        host.deviceValid = true;
        windows.SetHost(&host);
        screen = new TModalWindow();
        screen->SetSize(Width, Height);
        windows.SetRootWindow(screen);
        picture = CreateBlankTexture(3, 2, false, TSurfaceTexture::KindPlain);
        ASSERT_NE(picture, nullptr);
        std::uint32_t* pixels = nullptr;
        std::int32_t pitch = 0;
        ASSERT_TRUE(picture->Lock(pixels, pitch, TTexture::LockWriteOnly));
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                pixels[y * pitch + x] = Texels[y][x];
        picture->Unlock();
    }
    void TearDown() override
    {
        windows.Shutdown();
        picture.reset();
        TextureFixture::TearDown();
    }

    // An image window at (left, top) showing the picture magnified.
    TImage* Show(int left, int top, std::int32_t drawFlags, bool rotated)
    {
        auto* image = new TImage(true);
        image->SetRotated(rotated);
        image->SetTexture(picture, static_cast<float>(Magnify));
        image->SetDrawFlags(drawFlags);
        image->SetPosition(left, top);
        screen->AddChild(image, true);
        return image;
    }
    std::vector<std::uint32_t> Frame()
    {
        EXPECT_TRUE(windows.Render());
        return CopyBackBuffer(*DeviceFramework::Instance().GetDevice(), Width, Height);
    }
    // The colour at the centre of the magnified window texel (column, row) of a window at (left, top).
    static std::uint32_t At(const std::vector<std::uint32_t>& frame, int left, int top, int column, int row)
    {
        const int x = left + column * Magnify + Magnify / 2;
        const int y = top + row * Magnify + Magnify / 2;
        return frame[static_cast<std::size_t>(y * Width + x)];
    }

    FakeWindowHost host;
    TWindowManager windows;
    TModalWindow* screen = nullptr;
    std::shared_ptr<TTexture> picture;
};

TEST_F(TImageDrawTest, PlainMirroredAndRotatedPicturesLandOnTheExpectedPixels)
{
    Show(0, 0, 0, false);
    Show(16, 0, TDrawSpec::MirrorInPlace | TDrawSpec::MirrorX, false);
    Show(0, 12, TDrawSpec::MirrorInPlace | TDrawSpec::MirrorY, false);
    TImage* rotated = Show(20, 10, 0, true);
    ASSERT_EQ(rotated->GetWidth(), 2 * Magnify);
    ASSERT_EQ(rotated->GetHeight(), 3 * Magnify);
    const std::vector<std::uint32_t> frame = Frame();
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 3; ++column)
        {
            const std::string where = std::to_string(column) + "," + std::to_string(row);
            EXPECT_TRUE(Near(At(frame, 0, 0, column, row), Texels[row][column])) << "plain " << where;
            EXPECT_TRUE(Near(At(frame, 16, 0, 2 - column, row), Texels[row][column])) << "hflip " << where;
            EXPECT_TRUE(Near(At(frame, 0, 12, column, 1 - row), Texels[row][column])) << "vflip " << where;
            // A quarter turn clockwise: the picture's top row becomes the window's right column.
            EXPECT_TRUE(Near(At(frame, 20, 10, 1 - row, column), Texels[row][column])) << "rotated " << where;
        }
    // Nothing outside the windows.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{14, 4}, {4, 10}, {18, 16}, {30, 16}, {6, 22}})
        EXPECT_EQ(frame[static_cast<std::size_t>(y * Width + x)], Background) << x << "," << y;
}

} // namespace
} // namespace HV50
