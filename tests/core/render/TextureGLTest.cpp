// Textures on the OpenGL device: pictures drawn through the renderer, drawing into a texture,
// turned atlas entries and the rebuild of every kind of texture after a device loss. Pictures are
// compared pixel by pixel; a mismatch is written as a PNG file into the working folder.

#include "core/assets/TLoader.h"
#include "core/base/TColor32.h"
#include "core/base/TMutexLock.h"
#include "core/render/PngCodec.h"
#include "core/render/T2dEffect.h"
#include "core/render/TDrawSpec.h"
#include "core/render/TProxyTexture.h"
#include "core/render/TextureGetters.h"
#include "tests/core/render/BackEndFixture.h"
#include "tests/core/render/TextureFixture.h"

#include <functional>

namespace HV50
{

namespace
{

constexpr std::uint32_t Black = 0xFF000000;

// Picture pixel (i, j) of the 4 × 2 test picture: every pixel different.
std::uint32_t PictureColour(std::uint32_t i, std::uint32_t j)
{
    // Red grows with i, green with j, and blue falls with both. For i up to 3 and j up to 1 each
    // channel stays between 30 and 200, so none spills into its neighbour: pixel (3, 1) is red
    // 150, green 150, blue 50, or 0xFF969632.
    return 0xFF000000 | (40 * i + 30) << 16 | (100 * j + 50) << 8 | (200 - 30 * i - 60 * j);
}

// Fixture for drawing tests with a loaded 4 × 2 picture. A test calls BeginFrame, draws, calls
// EndFrameAndRead and passes the result to ExpectPicture with a picture computed on the CPU by
// Expected or PictureAt.
class TextureGLTest : public TextureFixture
{
protected:
    void SetUp() override
    {
        // Replaces the base SetUp rather than adding to it, since Start must run once and with the
        // OpenGL device.
        Start(true);
        std::vector<std::uint8_t> bgra;
        for (std::uint32_t j = 0; j < 2; ++j)
            for (std::uint32_t i = 0; i < 4; ++i)
            {
                const std::uint32_t c = PictureColour(i, j);
                // The casts keep the low byte, so the shifts pick blue, green and red in the order
                // WritePng reads. The 255 only fills the alpha place, as the file is written
                // without alpha.
                bgra.insert(bgra.end(), {std::uint8_t(c), std::uint8_t(c >> 8), std::uint8_t(c >> 16), 255});
            }
        WritePng("picture.png", 4, 2, bgra, false);
        picture = GetTexture(folder.Path("picture").c_str());
        ASSERT_NE(picture, nullptr);
        // Loading is finished here so that a test never draws a picture that is still on its way.
        picture->LoadAndWait();
        ASSERT_EQ(picture->GetLoadState(), TAsset::Loaded);
    }
    void TearDown() override
    {
        DeviceFramework& framework = DeviceFramework::Instance();
        // The callbacks carry this test as their context and the framework outlives it, so they
        // are removed before the base class takes down the manager and renderer they use.
        framework.SetCallbackDeviceLost(nullptr, nullptr);
        framework.SetCallbackDeviceReset(nullptr, nullptr);
        TextureFixture::TearDown();
    }

    // Opens a frame on a black back buffer in 2D mode with point filtering.
    void BeginFrame()
    {
        ASSERT_TRUE(renderer->BeginDraw());
        DeviceFramework::Instance().GetDevice()->Clear(0, nullptr, D3DCLEAR_TARGET, Black, 1.0f, 0);
        BeginPointFiltered2d();
    }
    // Separate from BeginFrame because drawing into a render target needs the same 2D mode, but
    // neither a back buffer frame nor its clear. Without blending between texels, pictures can be
    // compared exactly.
    void BeginPointFiltered2d()
    {
        ASSERT_TRUE(renderer->Begin2d());
        renderer->GetDefault2dEffect()->SetTextureFilter(0);
    }
    // Draws the texture with its top-left corner (before the transform) at the position.
    static void DrawAt(TTexture& texture, float x, float y, std::int32_t flags = 0, float scale = 1.0f,
                       float angle = 0.0f, TRect part = TRect())
    {
        TDrawSpec spec;
        // CustomPivot is added to whatever flags the caller gives, which makes the position the
        // corner instead of the centre. The angle is in radians and turns the picture about that
        // corner. The part is meant to go with UseSourceRect.
        DrawSpecInit(spec, TVec2(x, y), 1.0f, scale, flags | TDrawSpec::CustomPivot);
        spec.transform.Rotate(angle);
        spec.source = part;
        texture.Draw(spec);
    }

    // Ends the frame and reads the back buffer as 0xAARRGGBB values, alpha forced to 255.
    std::vector<std::uint32_t> EndFrameAndRead()
    {
        // Closes in the reverse order of BeginFrame, and the back buffer is read only once the
        // frame has ended.
        renderer->End2d();
        renderer->EndDraw();
        std::vector<std::uint32_t> pixels =
            CopyBackBuffer(*DeviceFramework::Instance().GetDevice(), Width, Height);
        // The expected pictures are opaque throughout, so whatever alpha the drawing left in the
        // back buffer must not count.
        for (std::uint32_t& pixel : pixels)
            pixel |= 0xFF000000;
        return pixels;
    }

    // A black picture of the back buffer's size with the given pixels set.
    static std::vector<std::uint32_t> Expected(const std::function<void(std::vector<std::uint32_t>&)>& paint)
    {
        std::vector<std::uint32_t> pixels(Width * Height, Black);
        paint(pixels);
        return pixels;
    }
    static void Set(std::vector<std::uint32_t>& pixels, int x, int y, std::uint32_t colour)
    {
        // Nothing checks the range, so x must lie in 0 to 31 and y in 0 to 23. Pixel (22, 11) is
        // element 11 * 32 + 22 = 374.
        pixels[y * Width + x] = colour;
    }
    // The black back buffer with the test picture drawn upright at (x, y).
    static std::vector<std::uint32_t> PictureAt(int x, int y)
    {
        return Expected(
            [x, y](std::vector<std::uint32_t>& p)
            {
                for (int j = 0; j < 2; ++j)
                    for (int i = 0; i < 4; ++i)
                        Set(p, x + i, y + j, PictureColour(i, j));
            });
    }

    // Compares blue, green and red of each pixel, each allowed to differ by the tolerance, and
    // leaves alpha out. It stops at the first mismatch to give one message instead of hundreds,
    // then saves both pictures whole. The size check comes first because the loop indexes both
    // vectors alike.
    void ExpectPicture(const std::vector<std::uint32_t>& actual, const std::vector<std::uint32_t>& expected,
                       int tolerance, const std::string& name)
    {
        ASSERT_EQ(actual.size(), expected.size());
        bool same = true;
        for (std::size_t i = 0; i < actual.size() && same; ++i)
            for (int shift = 0; shift < 24; shift += 8)
            {
                const int a = static_cast<int>(actual[i] >> shift & 0xFF);
                const int e = static_cast<int>(expected[i] >> shift & 0xFF);
                if (std::abs(a - e) > tolerance)
                {
                    // Turns the index back into a position: element 374 is reported as (22, 11).
                    ADD_FAILURE() << name << ": pixel (" << i % Width << ", " << i / Width << ") is "
                                  << std::hex << actual[i] << ", expected " << expected[i];
                    same = false;
                    break;
                }
            }
        if (!same)
        {
            const int width = static_cast<int>(Width);
            // The 0xAARRGGBB values lie in memory as blue, green, red, alpha on a little-endian
            // machine, four bytes a pixel, hence the row length of width * 4.
            SavePng(("::" + name + "-actual.png").c_str(),
                    reinterpret_cast<const std::uint8_t*>(actual.data()), Width, Height, width * 4);
            SavePng(("::" + name + "-expected.png").c_str(),
                    reinterpret_cast<const std::uint8_t*>(expected.data()), Width, Height, width * 4);
        }
    }

    // The platform's device callbacks, as the game installs them.
    static void OnDeviceLost(void* context)
    {
        // The context is the test itself, as passed when the callback was installed.
        auto& test = *static_cast<TextureGLTest*>(context);
        test.renderer->GetImpl().OnDeviceEvent(TRendererImpl::DeviceLost);
        test.manager->UnloadAll();
    }
    static D3DResult OnDeviceReset(D3DDevice* device, void* context)
    {
        auto& test = *static_cast<TextureGLTest*>(context);
        // The loader's current work is cancelled before the device lock is taken below, the same
        // lock that Start gave to the loader.
        TLoader::GetInstance()->CancelCurrent();
        test.renderer->GetImpl().OnDeviceEvent(TRendererImpl::DeviceReset);
        // Held to the end of the function, over the choice of formats, the reload and the last
        // event. The formats come before ReloadAll because the textures are to be made again for
        // the new device.
        TMutexLock lock(test.renderer->GetState().deviceLock);
        TDxTextureData::SelectFormats(*device, 0, 1, D3DFMT_X8R8G8B8);
        test.manager->ReloadAll();
        test.renderer->GetImpl().OnDeviceEvent(TRendererImpl::DeviceRestored);
        return D3D_OK;
    }

    std::shared_ptr<TTexture> picture;
};

// Draws the picture four times in places that do not overlap, so one comparison checks every
// transform.
TEST_F(TextureGLTest, PicturesLandMirroredPivotedTurnedScaledAndTinted)
{
    BeginFrame();
    DrawAt(*picture, 1, 1);
    // A quarter turn about (20, 2), mirrored within its own area: picture pixel (3, 0) takes the
    // place of (0, 0) and lands at (19, 2).
    DrawAt(*picture, 20, 2, TDrawSpec::MirrorX | TDrawSpec::MirrorInPlace, 1.0f, 1.5707964f);
    TDrawSpec tinted;
    DrawSpecInit(tinted, TVec2(2, 10), 1.0f, 2.0f, TDrawSpec::CustomPivot);
    // Halves green only and leaves red and blue as they are, so a tint applied to the wrong
    // channel shows.
    tinted.green = 0.5f;
    picture->Draw(tinted);
    // The 4 × 2 picture centred on (12, 20) has its corner at (10, 19), which is where the
    // expected picture puts it.
    picture->DrawAt(12, 20, 1.0f, 1.0f, 0.0f, TDrawSpec::MirrorX); // centred, mirrored about its centre
    const std::vector<std::uint32_t> actual = EndFrameAndRead();

    ExpectPicture(actual,
                  Expected(
                      [](std::vector<std::uint32_t>& p)
                      {
                          for (int j = 0; j < 2; ++j)
                              for (int i = 0; i < 4; ++i)
                              {
                                  const std::uint32_t c = PictureColour(i, j);
                                  Set(p, 1 + i, 1 + j, c);
                                  // Turned a quarter clockwise about the pivot: (i, j) goes to (-j - 1, i).
                                  Set(p, 20 - j - 1, 2 + i, PictureColour(3 - i, j));
                                  // The halved green in whole numbers: 150 becomes 150 * 127 / 255
                                  // = 74, where 75 would be as good a result. The tolerance of 2
                                  // takes up such rounding.
                                  const std::uint32_t green = ((c >> 8 & 0xFF) * 127 / 255) << 8;
                                  // At scale 2 each texel covers a 2 × 2 block. k % 2 gives the
                                  // column in it and k / 2 the row.
                                  for (int k = 0; k < 4; ++k)
                                      Set(p, 2 + 2 * i + k % 2, 10 + 2 * j + k / 2, (c & 0xFFFF00FF) | green);
                                  Set(p, 10 + i, 19 + j, PictureColour(3 - i, j));
                              }
                      }),
                  2, "texture-transforms");
}

TEST_F(TextureGLTest, TurnedAtlasEntriesDrawTheirPictureAndItsParts)
{
    // An 8 × 8 page of distinct pixels holding a 4 × 3 picture turned into the rectangle
    // (2, 1)-(5, 5): picture pixel (i, j) is page pixel (2 + j, 4 - i).
    const std::shared_ptr<TSurfaceTexture> page = TSurfaceTexture::CreateBlank(8, 8, true, 0, true, true);
    std::uint32_t* pixels = nullptr;
    std::int32_t pitch = 0;
    ASSERT_TRUE(page->Lock(pixels, pitch, TTexture::LockWriteOnly));
    const auto pageColour = [](int x, int y)
    { return 0xFF000000u | std::uint32_t(x * 30) << 16 | std::uint32_t(y * 30) << 8 | 0x40; };
    // The largest channel is 7 * 30 = 210, so no value overflows its byte, and since red holds x
    // and green holds y, a wrong pixel tells where on the page it came from.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            pixels[y * pitch + x] = pageColour(x, y);
    page->Unlock();
    const std::shared_ptr<TProxyTexture> entry =
        TProxyTexture::Create("entry", page, TRect(2, 1, 5, 5), true);
    // The rectangle on the page is 3 wide and 4 high. The entry reports the size of the upright
    // picture, so the two are swapped.
    ASSERT_EQ(entry->GetWidth(), 4u);
    ASSERT_EQ(entry->GetHeight(), 3u);

    BeginFrame();
    DrawAt(*entry, 2, 2);
    // The picture's left half: its rectangle is not centred, so a mirrored mapping shows.
    DrawAt(*entry, 20, 4, TDrawSpec::UseSourceRect, 1.0f, 0.0f, TRect(0, 0, 2, 3));
    const std::vector<std::uint32_t> actual = EndFrameAndRead();

    ExpectPicture(actual,
                  Expected(
                      [&](std::vector<std::uint32_t>& p)
                      {
                          // Undoes the turn for each pixel: picture pixel (0, 0) shows page pixel
                          // (2, 4), and (3, 2) shows (4, 1).
                          for (int j = 0; j < 3; ++j)
                              for (int i = 0; i < 4; ++i)
                                  Set(p, 2 + i, 2 + j, pageColour(2 + j, 4 - i));
                          for (int j = 0; j < 3; ++j)
                              for (int i = 0; i < 2; ++i)
                                  Set(p, 20 + i, 4 + j, pageColour(2 + j, 4 - i));
                      }),
                  0, "texture-turned-entry");
}

TEST_F(TextureGLTest, DrawingIntoATextureReadsBackAndDrawsAgain)
{
    const std::shared_ptr<TTexture> target =
        CreateBlankTexture(8, 6, true, TSurfaceTexture::KindRenderTarget);
    ASSERT_NE(target, nullptr);
    // A render target is opened here without BeginDraw, on its own outside any frame.
    ASSERT_TRUE(renderer->BeginRenderTarget(target));
    BeginPointFiltered2d();
    // Placed off centre on purpose: the picture fills rows 1 and 2 of 6, so a target read upside
    // down would show it in rows 3 and 4.
    DrawAt(*picture, 2, 1);
    renderer->End2d();
    renderer->EndRenderTarget();

    // What was not drawn on must still be transparent black. The picture takes elements 10 to 13
    // and 18 to 21.
    std::vector<std::uint32_t> expected(8 * 6, 0);
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 4; ++i)
            expected[(1 + j) * 8 + 2 + i] = PictureColour(i, j);
    EXPECT_EQ(ReadPixels(*target), expected);

    BeginFrame();
    DrawAt(*target, 20, 10);
    const std::vector<std::uint32_t> actual = EndFrameAndRead();
    // The target's corner is at (20, 10) and the picture sits at (2, 1) inside it, hence (22, 11).
    // The transparent rest must leave the black back buffer untouched.
    ExpectPicture(actual, PictureAt(22, 11), 0, "texture-render-target");

    target->Clear();
    EXPECT_EQ(ReadPixels(*target), std::vector<std::uint32_t>(8 * 6, 0u));
}

// Covers four kinds: a loaded picture, a retained one, a plain blank texture and a render target.
// The pictures must come back with their pixels; the two blank ones come back usable but cleared,
// since no file holds their content.
TEST_F(TextureGLTest, ASimulatedLossRestoresEveryKindOfTexture)
{
    DeviceFramework& framework = DeviceFramework::Instance();
    framework.SetCallbackDeviceLost(&OnDeviceLost, this);
    framework.SetCallbackDeviceReset(&OnDeviceReset, this);

    WriteOnePixelJp2("retained.jp2", 30, 20, 10);
    const std::shared_ptr<TTexture> retained =
        TSurfaceTexture::FindOrLoad(folder.Path("retained").c_str(), true);
    const std::shared_ptr<TTexture> blank = CreateBlankTexture(2, 2, true, TSurfaceTexture::KindPlain);
    const std::shared_ptr<TTexture> target =
        CreateBlankTexture(8, 6, true, TSurfaceTexture::KindRenderTarget);
    ASSERT_TRUE(retained && blank && target);
    std::uint32_t* pixels = nullptr;
    std::int32_t pitch = 0;
    ASSERT_TRUE(blank->Lock(pixels, pitch, TTexture::LockWriteOnly));
    // One white pixel is enough to tell a cleared texture from one that kept its content.
    pixels[0] = 0xFFFFFFFF;
    blank->Unlock();
    ASSERT_TRUE(renderer->BeginRenderTarget(target));
    BeginPointFiltered2d();
    DrawAt(*picture, 0, 0);
    renderer->End2d();
    renderer->EndRenderTarget();
    // Without this check the comparison with zeros after the loss would also pass if nothing had
    // ever been drawn.
    ASSERT_NE(ReadPixels(*target), std::vector<std::uint32_t>(8 * 6, 0u));

    framework.SimulateDeviceLoss();
    // With the device lost no frame may open, and it stays so until the device is created again.
    EXPECT_FALSE(renderer->BeginDraw());
    ASSERT_EQ(framework.CreateDeviceFromSettings(settings), D3D_OK); // what the main loop does next

    // The samples 30, 20, 10 written above are 0x1E, 0x14 and 0x0A. No wait is needed here, unlike
    // for the ordinary picture below.
    EXPECT_EQ(ReadPixels(*retained), std::vector<std::uint32_t>{0xFF1E140A});
    EXPECT_EQ(ReadPixels(*blank), std::vector<std::uint32_t>(4, 0u));
    EXPECT_EQ(ReadPixels(*target), std::vector<std::uint32_t>(8 * 6, 0u));
    picture->LoadAndWait(); // queued again after the reset
    BeginFrame();
    DrawAt(*picture, 1, 1);
    const std::vector<std::uint32_t> actual = EndFrameAndRead();
    ExpectPicture(actual, PictureAt(1, 1), 0, "texture-after-loss");
}

// Pixels of a width × height picture: inside each rectangle its colour (later ones win), else 0.
std::vector<std::uint32_t> Painted(int width, int height,
                                   const std::vector<std::pair<TRect, std::uint32_t>>& rects)
{
    // Right and bottom are exclusive and each rectangle is clamped to the picture, so an empty or
    // reversed one paints nothing. On 8 × 8 pixels, (-3, 6)-(20, 30) paints columns 0 to 7 of rows
    // 6 and 7.
    std::vector<std::uint32_t> pixels(static_cast<size_t>(width * height), 0u);
    for (const auto& [r, colour] : rects)
        for (int y = std::max(r.top, 0); y < std::min(r.bottom, height); ++y)
            for (int x = std::max(r.left, 0); x < std::min(r.right, width); ++x)
                pixels[static_cast<size_t>(y * width + x)] = colour;
    return pixels;
}

TEST_F(TextureGLTest, FillRectWritesTheLockablePixelsOfATextureClampedToIt)
{
    const std::shared_ptr<TTexture> texture = CreateBlankTexture(8, 8, true, TSurfaceTexture::KindPlain);
    ASSERT_NE(texture, nullptr);
    // The colour is 0xAARRGGBB, and painted is the area that should change once rect has been
    // clamped.
    struct Case
    {
        TRect rect;
        std::uint32_t colour;
        TRect painted; // empty: nothing changes
    };
    const Case cases[] = {
        {{2, 2, 5, 5}, 0xFFFF0000u, {2, 2, 5, 5}},
        {{-3, 6, 20, 30}, 0x8000FF00u, {0, 6, 8, 8}}, // partly outside: clamped; written unblended
        {{1, 1, -1, 4}, 0xFF0000FFu, {}},             // negative right
        {{9, 0, 12, 3}, 0xFF0000FFu, {}},             // starts right of the texture
        {{3, 0, 3, 8}, 0xFF0000FFu, {}},              // empty
    };
    // FillRect takes channels from 0 to 1. Dividing by 255 lets each byte come back unchanged, so
    // alpha 0x80 is passed as 128 / 255 and read again as 0x80.
    const auto unpack = [](std::uint32_t argb)
    {
        const TColor32 packed(argb);
        return TColor(packed.GetRed() / 255.0f, packed.GetGreen() / 255.0f, packed.GetBlue() / 255.0f,
                      packed.GetAlpha() / 255.0f);
    };
    // Collects the fills over all cases. The texture is not cleared in between, so a rejected
    // rectangle must also leave the earlier fills as they were.
    std::vector<std::pair<TRect, std::uint32_t>> painted;
    for (const Case& c : cases)
    {
        renderer->FillRect(c.rect, unpack(c.colour), texture);
        if (c.painted.right > c.painted.left)
            painted.emplace_back(c.painted, c.colour);
        // The pointer difference prints the index of the failing case.
        EXPECT_EQ(ReadPixels(*texture), Painted(8, 8, painted)) << &c - cases;
    }
}

TEST_F(TextureGLTest, FillRectIntoARenderTargetDrawsOutsideAFrameOnly)
{
    const std::shared_ptr<TTexture> target =
        CreateBlankTexture(8, 6, true, TSurfaceTexture::KindRenderTarget);
    ASSERT_NE(target, nullptr);
    // Fills columns 1 to 3 of rows 1 and 2, with no frame or render target opened by the test.
    renderer->FillRect({1, 1, 4, 3}, TColor(1, 0, 0, 1), target);
    const std::vector<std::uint32_t> filled = Painted(8, 6, {{{1, 1, 4, 3}, 0xFFFF0000u}});
    EXPECT_EQ(ReadPixels(*target), filled);
    // FillRect must close whatever it opened to draw, or the BeginFrame below could not start from
    // a clean state.
    EXPECT_FALSE(renderer->IsDrawing());

    // Emptied so that the message looked for below can only come from the second fill.
    log.Clear();
    BeginFrame();
    // Inside a frame the render target cannot be opened, so this green fill is refused with a log
    // message and the red pixels stay.
    renderer->FillRect({0, 0, 8, 6}, TColor(0, 1, 0, 1), target);
    EndFrameAndRead();
    EXPECT_TRUE(log.Contains(
        "Attempt to draw to a render target texture with FillRect, and BeginRenderTarget() failed"));
    EXPECT_EQ(ReadPixels(*target), filled);

    target->Clear(); // one fill of transparent black
    EXPECT_EQ(ReadPixels(*target), std::vector<std::uint32_t>(8 * 6, 0u));
}

} // namespace

} // namespace HV50
