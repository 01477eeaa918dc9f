// Texture atlases on the recording device: pages built on the loader thread from picture files,
// proxies that show each picture's own pixels, drawing from one page, and restore after a loss.

#include "core/base/TPoint.h"
#include "core/render/T2dEffect.h"
#include "core/render/TAtlasPacker.h"
#include "core/render/TDrawSpec.h"
#include "core/render/TProxyTexture.h"
#include "core/render/TTextureAtlas.h"
#include "core/render/TTextureAtlasData.h"
#include "core/render/TTextureImageInfo.h"
#include "core/render/TextureGetters.h"
#include "tests/core/render/BackEndFixture.h"
#include "tests/core/render/TextureFixture.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>

namespace HV50
{
namespace
{

// A picture file and the name it is added under, which may lack the extension or carry options
// after a question mark.
struct Picture
{
    const char* file;
    const char* added; // the name given to the atlas
    std::int32_t width;
    std::int32_t height;
};

// Every pixel of every picture differs: the picture's number in red, x in green, y in blue.
std::uint32_t Colour(std::size_t picture, std::int32_t x, std::int32_t y)
{
    // The picture number is raised by one and alpha is full, so no pixel equals the 0 of an empty
    // page. Coordinates must stay below 256 to keep to their byte: picture 0 at (5, 39) gives
    // 0xFF010527.
    return 0xFF000000u | static_cast<std::uint32_t>(picture + 1) << 16 | static_cast<std::uint32_t>(x) << 8 |
           static_cast<std::uint32_t>(y);
}

class TextureAtlasTest : public TextureFixture
{
protected:
    // Tests pick entries by index and expect the last one to be the picture that may not be
    // turned, so the order matters. The long shapes give the packer a reason to turn something.
    const std::vector<Picture> pictures = {
        {"tall.png", "tall", 6, 40},
        {"wide.png", "wide.png", 30, 5},
        {"odd.png", "odd", 7, 3},
        {"post.png", "post?norotate", 4, 12},
    };

    void WritePictures()
    {
        for (std::size_t k = 0; k < pictures.size(); ++k)
        {
            const Picture& picture = pictures[k];
            std::vector<std::uint8_t> bgra;
            for (std::int32_t y = 0; y < picture.height; ++y)
                for (std::int32_t x = 0; x < picture.width; ++x)
                {
                    const std::uint32_t colour = Colour(k, x, y);
                    // The low byte goes first, because the colour is 0xAARRGGBB and the file data
                    // is blue, green, red, alpha: 0xFF010527 becomes 27 05 01 FF.
                    bgra.insert(bgra.end(), {std::uint8_t(colour), std::uint8_t(colour >> 8),
                                             std::uint8_t(colour >> 16), std::uint8_t(colour >> 24)});
                }
            WritePng(picture.file, picture.width, picture.height, bgra, true);
        }
    }

    // Files have to exist before AddImage, which ignores a missing picture, and all pictures have
    // to be added before Build, since later ones are not taken.
    std::shared_ptr<TTextureAtlas> BuildAtlas()
    {
        WritePictures();
        std::shared_ptr<TTextureAtlas> atlas = TTextureAtlas::Create("");
        for (const Picture& picture : pictures)
            atlas->AddImage(folder.Path(picture.added).c_str());
        // With true the build has finished when the call returns, so callers read pages and
        // proxies straight away.
        atlas->Build(true);
        return atlas;
    }

    // Looks the picture up without its options, as "post" and not "post?norotate". The answer is
    // null both when nothing has that name and when the texture found is not an atlas proxy.
    std::shared_ptr<TProxyTexture> ProxyOf(const Picture& picture)
    {
        return std::dynamic_pointer_cast<TProxyTexture>(
            FindTexture(StripAssetOptions(folder.Path(picture.added).c_str())));
    }
};

TEST_F(TextureAtlasTest, EachProxyShowsItsOwnPixelsOnTheSharedPage)
{
    const std::shared_ptr<TTextureAtlas> atlas = BuildAtlas();
    EXPECT_EQ(atlas->GetLoadState(), TAsset::Loaded);
    EXPECT_FLOAT_EQ(atlas->GetProgress(), 1.0f);
    TTextureAtlasData& data = atlas->GetData();
    ASSERT_EQ(data.pages.size(), 1u);
    EXPECT_EQ(data.proxies.size(), pictures.size());
    const std::shared_ptr<TTexture> page = data.pages[0];
    const std::vector<std::uint32_t> pagePixels = ReadPixels(*page);
    const auto pageWidth = static_cast<std::int32_t>(page->GetWidth());

    int turned = 0;
    std::size_t area = 0;
    for (std::size_t k = 0; k < pictures.size(); ++k)
    {
        const Picture& picture = pictures[k];
        SCOPED_TRACE(picture.file);
        const std::shared_ptr<TProxyTexture> proxy = ProxyOf(picture);
        ASSERT_NE(proxy, nullptr);
        // The name without its extension finds it too.
        EXPECT_EQ(FindTexture(StripAssetExtension(folder.Path(picture.file).c_str())), proxy);
        EXPECT_EQ(proxy->GetSource(), page);
        ASSERT_EQ(proxy->GetWidth(), static_cast<std::uint32_t>(picture.width));
        ASSERT_EQ(proxy->GetHeight(), static_cast<std::uint32_t>(picture.height));
        turned += proxy->IsRotated() ? 1 : 0;
        // Only the last picture carries the norotate option.
        EXPECT_EQ(proxy->NoRotate(), k == 3);
        EXPECT_FALSE(proxy->NoRotate() && proxy->IsRotated());
        const TRect& rect = proxy->GetRect();
        for (std::int32_t y = 0; y < picture.height; ++y)
            for (std::int32_t x = 0; x < picture.width; ++x)
            {
                const std::int32_t pageX = proxy->IsRotated() ? rect.left + y : rect.left + x;
                // In a turned picture x runs up the page and y runs to the right. If the 30 x 5
                // picture is turned, its pixel (0, 0) lies at (left, top + 29) and its pixel (29,
                // 4) at (left + 4, top).
                const std::int32_t pageY =
                    proxy->IsRotated() ? rect.top + picture.width - 1 - x : rect.top + y;
                ASSERT_EQ(pagePixels[pageY * pageWidth + pageX], Colour(k, x, y)) << x << "," << y;
            }
        // Adds up to 240 + 150 + 21 + 48 = 459. Picture pixels are never 0, so the page must hold
        // exactly that many values other than 0.
        area += static_cast<std::size_t>(picture.width * picture.height);
    }
    // Without a turned picture the rotated half of the mapping above would go unchecked.
    EXPECT_GE(turned, 1);
    // Nothing else on the page was written.
    EXPECT_EQ(pagePixels.size() - std::count(pagePixels.begin(), pagePixels.end(), 0u), area);
}

// Pictures too large to share a page each get one; the build runs queued, as the asset loader
// closes a group.
TEST_F(TextureAtlasTest, FullPagesLeaveTheRestForNewPages)
{
    constexpr std::int32_t Side = 1025; // two side by side need 2051 pixels
    const std::shared_ptr<TTextureAtlas> atlas = TTextureAtlas::Create("big");
    // Starts at 1 so that each picture has its own grey and none is black.
    for (std::uint8_t k = 1; k <= 3; ++k)
    {
        std::vector<std::uint8_t> bgra;
        for (std::int32_t i = 0; i < Side * Side; ++i)
            bgra.insert(bgra.end(), {k, k, k, 255});
        const std::string name = "big" + std::to_string(k) + ".png";
        WritePng(name, Side, Side, bgra, false);
        atlas->AddImage(folder.Path(name).c_str());
    }
    atlas->Build(false);
    // The queued build works on the loader thread, so this polls every 10 ms for up to about a
    // minute. The loop also ends on a state other than Loaded, which the next check then reports.
    for (int waited = 0; atlas->GetLoadState() == TAsset::NotLoaded && waited < 60000; waited += 10)
        SDL_Delay(10);
    ASSERT_EQ(atlas->GetLoadState(), TAsset::Loaded);

    const TTextureAtlasData& data = atlas->GetData();
    ASSERT_EQ(data.pages.size(), 3u);
    ASSERT_EQ(data.pagePixels.size(), 3u);
    // Collects distinct pages, so the test does not depend on which picture went to which page.
    std::set<std::shared_ptr<TTexture>> pagesUsed;
    for (std::uint8_t k = 1; k <= 3; ++k)
    {
        const std::shared_ptr<TTexture> proxy = FindTexture(folder.Path("big" + std::to_string(k)).c_str());
        ASSERT_NE(proxy, nullptr);
        pagesUsed.insert(proxy->GetSource());
        // The page's index is needed because pagePixels runs parallel to pages. A page that is not
        // in the list gives 3, which the next check stops before it is used as an index.
        const std::size_t page = static_cast<std::size_t>(
            std::find(data.pages.begin(), data.pages.end(), proxy->GetSource()) - data.pages.begin());
        ASSERT_LT(page, 3u);
        const std::uint32_t pageWidth = data.pages[page]->GetWidth();
        const TRect& rect = static_cast<const TProxyTexture&>(*proxy).GetRect();
        // The multiplication copies k into red, green and blue: 2 gives 0xFF020202.
        const std::uint32_t grey = 0xFF000000u | k * 0x010101u;
        // Right and bottom lie just outside the rectangle, so its last pixel is one less in both
        // directions.
        for (const TPoint corner : {TPoint(rect.left, rect.top), TPoint(rect.right - 1, rect.bottom - 1)})
            EXPECT_EQ(data.pagePixels[page][static_cast<std::uint32_t>(corner.y) * pageWidth +
                                            static_cast<std::uint32_t>(corner.x)],
                      grey);
    }
    EXPECT_EQ(pagesUsed.size(), 3u);
}

// A picture wider than the largest page can never be placed and one that does not load has no
// pixels: both are logged and left out, and the build still finishes with the others.
TEST_F(TextureAtlasTest, OversizedAndUnreadablePicturesAreLeftOutAndTheBuildFinishes)
{
    constexpr std::int32_t Wide = TAtlasPacker::MaxPageSide + 1;
    // Only 2 pixels high, but turning does not help: the long side then exceeds the page height
    // instead.
    WritePng("oversized.png", Wide, 2, std::vector<std::uint8_t>(Wide * 2 * 4, 200), false);
    WritePng("small.png", 3, 3, std::vector<std::uint8_t>(3 * 3 * 4, 100), false);
    // The file exists, so the picture is accepted by name and fails only when its content is read.
    folder.Write("broken.png", "not a picture");
    const std::shared_ptr<TTextureAtlas> atlas = TTextureAtlas::Create("");
    for (const char* name : {"oversized", "small", "broken"})
        atlas->AddImage(folder.Path(name).c_str());
    // Cleared after the pictures are added, so the messages checked below come from the build.
    log.Clear();
    atlas->Build(true);

    EXPECT_EQ(atlas->GetLoadState(), TAsset::Loaded);
    EXPECT_FLOAT_EQ(atlas->GetProgress(), 1.0f);
    const TTextureAtlasData& data = atlas->GetData();
    EXPECT_EQ(data.pages.size(), 1u);
    EXPECT_EQ(data.proxies.size(), 1u);
    EXPECT_NE(std::dynamic_pointer_cast<TProxyTexture>(FindTexture(folder.Path("small").c_str())), nullptr);
    // Asks only that there is no proxy under this name; a lookup that finds some other texture
    // would pass too.
    EXPECT_EQ(std::dynamic_pointer_cast<TProxyTexture>(FindTexture(folder.Path("oversized").c_str())),
              nullptr);
    EXPECT_TRUE(log.Contains("(" + std::to_string(Wide) + " x 2) is larger than a page, left out."))
        << log.Text();
    EXPECT_TRUE(log.Contains("broken") && log.Contains("], left out.")) << log.Text();
    EXPECT_FALSE(log.Contains("Aborting the build"));
}

TEST_F(TextureAtlasTest, TwoProxiesOfOnePageDrawInOneDeviceDraw)
{
    const std::shared_ptr<TTextureAtlas> atlas = BuildAtlas();
    const std::shared_ptr<TTexture> first = ProxyOf(pictures[0]);
    const std::shared_ptr<TTexture> second = ProxyOf(pictures[2]);
    ASSERT_TRUE(first != nullptr && second != nullptr);
    // A texture of its own, outside the page, so that drawing it after a proxy has to start a
    // second device draw.
    const std::shared_ptr<TTexture> other = CreateBlankTexture(8, 8, true, TSurfaceTexture::KindPlain);

    struct Case
    {
        const char* what;
        std::shared_ptr<TTexture> a, b;
        std::size_t draws;
    };
    const Case cases[] = {
        {"two pictures of one page", first, second, 1},
        {"a picture and another texture", first, other, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(renderer->BeginDraw());
        ASSERT_TRUE(renderer->Begin2d());
        // Cleared inside the 2D block, so device calls made while opening it are not counted.
        device->ClearCalls();
        TDrawSpec spec;
        DrawSpecInit(spec, TVec2(1, 1), 1.0f, 1.0f, 0);
        c.a->Draw(spec);
        DrawSpecInit(spec, TVec2(12, 3), 1.0f, 1.0f, 0);
        c.b->Draw(spec);
        renderer->End2d();
        renderer->EndDraw();
        // Read after the block is closed, because draws that share a texture are gathered and
        // reach the device later. The two calls are added up since the test does not care whether
        // the batch was sent with indices.
        EXPECT_EQ(device->CountCalls("DrawPrimitiveUP") + device->CountCalls("DrawIndexedPrimitiveUP"),
                  c.draws);
    }
}

TEST_F(TextureAtlasTest, PagesComeBackAfterALoss)
{
    const std::shared_ptr<TTextureAtlas> atlas = BuildAtlas();
    const std::shared_ptr<TTexture> page = atlas->GetData().pages.at(0);
    const std::vector<std::uint32_t> before = ReadPixels(*page);
    // With an empty result the comparisons below would pass without checking anything.
    ASSERT_FALSE(before.empty());

    manager->UnloadAll();
    page->Reload(); // the storage alone comes back blank
    EXPECT_EQ(ReadPixels(*page), std::vector<std::uint32_t>(before.size(), 0u));
    // Unloads once more so that the next reload starts from a lost page. This time it goes through
    // the manager, which reloads more than the page itself, and the pixels return.
    manager->UnloadAll();
    manager->ReloadAll();
    EXPECT_EQ(ReadPixels(*page), before);
}

TEST_F(TextureAtlasTest, NamesAndBuildsOnce)
{
    WritePictures();
    const std::shared_ptr<TTextureAtlas> anonymous = TTextureAtlas::Create("");
    // An atlas without a name is called after its own address in hex, which keeps the names of
    // living atlases apart.
    const TString expected = TString::Printf(
        "atlas:%llx", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(anonymous.get())));
    EXPECT_EQ(anonymous->GetName(), expected);
    EXPECT_EQ(manager->FindAsset(expected), anonymous);
    const std::shared_ptr<TTextureAtlas> named = TTextureAtlas::Create("level.atlas");
    EXPECT_EQ(manager->FindAsset("level.atlas"), named);

    named->AddImage(folder.Path("odd").c_str());
    named->AddImage(folder.Path("missing").c_str()); // ignored
    // Only "odd" is waiting: the missing file was dropped when it was added, not at build time.
    EXPECT_EQ(named->GetData().pendingTextures.size(), 1u);
    EXPECT_EQ(named->GetProgress(), 0.0f);
    named->Build(true);
    EXPECT_EQ(named->GetProgress(), 1.0f);
    // Comes after the build, so it has no effect: the list stays at one picture, the second Build
    // adds no page, and "post" gets no proxy.
    named->AddImage(folder.Path("post").c_str());
    named->Build(true);
    EXPECT_EQ(named->GetData().pendingTextures.size(), 1u);
    EXPECT_EQ(named->GetData().pages.size(), 1u);
    EXPECT_EQ(ProxyOf(pictures[3]), nullptr);
}

TEST_F(TextureAtlasTest, BadSourceRectanglesAreLoggedAndClamped)
{
    const std::shared_ptr<TTexture> texture = CreateBlankTexture(8, 4, true, TSurfaceTexture::KindPlain);
    struct Case
    {
        TRect given, clamped;
        const char* message; // empty: valid
    };
    // Each edge is clamped on its own to the 8 x 4 texture: left -2 becomes 0 and right 9 becomes
    // 8, while edges inside stay. The message shows the rectangle as it was given, not the clamped
    // one.
    const Case cases[] = {
        {{0, 0, 8, 4}, {0, 0, 8, 4}, ""},
        {{-2, 1, 9, 4}, {0, 1, 8, 4}, "Bad TTextureInfo [frame] sourceRect[-2,1][9,4] sourceTexture 8,4"},
        {{1, -1, 3, 5}, {1, 0, 3, 4}, "Bad TTextureInfo [frame] sourceRect[1,-1][3,5] sourceTexture 8,4"},
    };
    for (const Case& c : cases)
    {
        log.Clear();
        TTextureImageInfo entry;
        entry.texture = texture;
        entry.name = "frame";
        entry.left = c.given.left;
        entry.top = c.given.top;
        entry.right = c.given.right;
        entry.bottom = c.given.bottom;
        // An empty message marks a valid rectangle. For the others Validate answers false even
        // though it has already corrected the entry.
        EXPECT_EQ(entry.Validate(), *c.message == 0);
        EXPECT_EQ(TRect(entry.left, entry.top, entry.right, entry.bottom), c.clamped);
        EXPECT_EQ(log.Contains("Bad TTextureInfo"), *c.message != 0);
        if (*c.message != 0)
        {
            EXPECT_TRUE(log.Contains(c.message)) << log.Text();
        }
    }
}

TEST_F(TextureAtlasTest, TurnedCopiesAreCutToBothTextures)
{
    // A 4 x 3 source of distinct pixels turned into a 3 x 3 page: only 3 of its 4 columns fit.
    const std::shared_ptr<TTexture> source = CreateBlankTexture(4, 3, true, TSurfaceTexture::KindPlain);
    std::uint32_t* pixels = nullptr;
    // Counted in pixels, not bytes, as it is added to a 32-bit pointer below.
    std::int32_t pitch = 0;
    ASSERT_TRUE(source->Lock(pixels, pitch, TTexture::LockWriteOnly));
    for (std::int32_t y = 0; y < 3; ++y)
        for (std::int32_t x = 0; x < 4; ++x)
            pixels[y * pitch + x] = Colour(0, x, y);
    source->Unlock();
    struct Case
    {
        TRect rect;
        bool badSource;
    };
    // The second rectangle is one column wider than the source. The page has room for three
    // columns only, so both cases give the same pixels and differ just in the log.
    for (const Case& c : {Case{{0, 0, 4, 3}, false}, Case{{0, 0, 5, 3}, true}})
    {
        log.Clear();
        const std::shared_ptr<TTexture> page = CreateBlankTexture(3, 3, true, TSurfaceTexture::KindPlain);
        TTextureAtlasData::CopyPixelsRotated(0, 0, page, c.rect, source);
        std::vector<std::uint32_t> expected(9, 0u);
        // Source column i becomes page row 2 - i and source row j becomes page column j. Source
        // pixel (0, 0) lands at index 6, the bottom left, and (2, 1) at index 1. Column 3 is the
        // one cut off.
        for (std::int32_t j = 0; j < 3; ++j)
            for (std::int32_t i = 0; i < 3; ++i)
                expected[(2 - i) * 3 + j] = Colour(0, i, j);
        EXPECT_EQ(ReadPixels(*page), expected);
        EXPECT_TRUE(log.Contains("TTextureAtlasData::CopyPixelsRotated given bad dest rect."));
        EXPECT_EQ(log.Contains("TTextureAtlasData::CopyPixelsRotated given bad source rect."), c.badSource);
    }
}

// On the OpenGL device the pages made on the loader thread reach GL at their first draw: each
// picture, the turned ones included, lands upright and exact.
class TextureAtlasGLTest : public TextureAtlasTest
{
protected:
    // Replaces the inherited set-up so that the fixture starts on the OpenGL device.
    void SetUp() override { Start(true); }

    // The back buffer as 0xAARRGGBB values.
    static std::vector<std::uint32_t> ReadBackBuffer()
    {
        return CopyBackBuffer(*DeviceFramework::Instance().GetDevice(), Width, Height);
    }
};

TEST_F(TextureAtlasGLTest, ProxiesDrawTheirPicturesUpright)
{
    const std::vector<Picture> small = {
        {"flat.png", "flat", 10, 4}, {"pole.png", "pole", 3, 12}, {"dot.png", "dot", 5, 2}};
    const std::shared_ptr<TTextureAtlas> atlas = TTextureAtlas::Create("");
    for (std::size_t k = 0; k < small.size(); ++k)
    {
        std::vector<std::uint8_t> bgra;
        for (std::int32_t y = 0; y < small[k].height; ++y)
            for (std::int32_t x = 0; x < small[k].width; ++x)
            {
                // Steps of 20 make neighbouring pixels clearly different. The largest values are 9
                // * 20 = 180 and 11 * 20 = 220, which still fit in a byte.
                const std::uint32_t colour = Colour(k, x * 20, y * 20);
                bgra.insert(bgra.end(), {std::uint8_t(colour), std::uint8_t(colour >> 8),
                                         std::uint8_t(colour >> 16), 255});
            }
        WritePng(small[k].file, small[k].width, small[k].height, bgra, false);
        atlas->AddImage(folder.Path(small[k].added).c_str());
    }
    atlas->Build(true);
    ASSERT_EQ(atlas->GetLoadState(), TAsset::Loaded);

    // Keeps the pictures apart: they cover columns 1 to 10, 14 to 16 and 20 to 24.
    const std::int32_t left[] = {1, 14, 20};
    // Starts as the opaque black the target is cleared to, so a stray pixel outside the pictures
    // fails the comparison as well.
    std::vector<std::uint32_t> expected(Width * Height, 0xFF000000u);
    ASSERT_TRUE(renderer->BeginDraw());
    DeviceFramework::Instance().GetDevice()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    ASSERT_TRUE(renderer->Begin2d());
    // The comparison below is exact, so no pixel may be blended with its neighbours.
    renderer->GetDefault2dEffect()->SetTextureFilter(0);
    int turned = 0;
    for (std::size_t k = 0; k < small.size(); ++k)
    {
        const std::shared_ptr<TTexture> proxy = FindTexture(folder.Path(small[k].added).c_str());
        ASSERT_NE(proxy, nullptr);
        turned += proxy->IsRotated() ? 1 : 0;
        TDrawSpec spec;
        // The position is where the picture's top left corner goes: column left[k], row 1, the
        // same offset as in the expected image.
        DrawSpecInit(spec, TVec2(static_cast<float>(left[k]), 1.0f), 1.0f, 1.0f, TDrawSpec::CustomPivot);
        proxy->Draw(spec);
        for (std::int32_t y = 0; y < small[k].height; ++y)
            for (std::int32_t x = 0; x < small[k].width; ++x)
                expected[(1 + y) * Width + left[k] + x] = Colour(k, x * 20, y * 20);
    }
    renderer->End2d();
    renderer->EndDraw();
    // Makes sure that turned and unturned pictures both took part in the drawing.
    EXPECT_EQ(turned, 2);
    std::vector<std::uint32_t> actual = ReadBackBuffer();
    // The back buffer's alpha is left out of the comparison; the expected values are all opaque.
    for (std::uint32_t& pixel : actual)
        pixel |= 0xFF000000u;
    // Goes pixel by pixel instead of comparing whole vectors, so a failure stops at the first
    // wrong pixel and names its column and row.
    for (std::size_t i = 0; i < actual.size(); ++i)
        ASSERT_EQ(actual[i], expected[i]) << "pixel " << i % Width << ", " << i / Width;
}

} // namespace
} // namespace HV50
