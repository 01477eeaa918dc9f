// Texture names, options and loading from picture files, on the recording device.

#include "core/render/TNullTexture.h"
#include "core/render/TextureGetters.h"
#include "tests/core/render/TextureFixture.h"

namespace HV50
{

namespace
{

using TextureLoadingTest = TextureFixture;

TEST_F(TextureLoadingTest, NamesResolveToExistingFilesByExtensionOrder)
{
    for (const char* file : {"bg.png", "bg.jpg", "only.png", "shot.PNG", "plain", "img.png.bak"})
        folder.Write(file, "x");
    const struct
    {
        const char* name;
        const char* expected;
    } cases[] = {
        {"bg", "bg.jpg"},                 // ".jpg" is tried before ".png"
        {"bg?mipmap", "bg.jpg?mipmap"},   // the option tail follows the found file
        {"bg.png?alpha", "bg.png?alpha"}, // a name with its extension is kept whole
        {"only", "only.png"},
        {"shot.PNG", ""}, // extensions are matched case-sensitively
        {"plain", ""},    // an existing file without a known extension
        {"img.png.bak", ""},
        {"missing", ""},
    };
    for (const auto& c : cases)
    {
        // An empty expectation has to stay empty: passed through folder.Path it would turn into
        // the folder's own path and no longer mean that nothing was found.
        const std::string expected = *c.expected ? folder.Path(c.expected) : "";
        EXPECT_EQ(TTexture::ResolveFileName(folder.Path(c.name).c_str()), TString(expected.c_str()))
            << c.name;
    }
}

// Runs a table of names through a full load. The alpha flag and the first pixel are checked apart
// because they can differ: "photo?alpha" reports alpha while its pixel is still fully opaque,
// 0xFF.
TEST_F(TextureLoadingTest, OptionsDecideAlphaSlowMipmapAndMask)
{
    // The picture bytes go blue, green, red, alpha: {10, 20, 30, 40} reads back as 0x281E140A,
    // with 40 = 0x28 on top. The last argument decides whether the file carries an alpha channel.
    WritePng("rgba.png", 1, 1, {10, 20, 30, 40}, true);
    WritePng("rgb.png", 1, 1, {10, 20, 30, 255}, false);
    WriteJpeg("photo.jpg", 2, 2, 128);
    WriteJpeg("masked.jpg", 2, 2, 128);
    // Red is the third byte, here 70 = 0x46, which must show up as the top byte of "masked". The
    // 7s in blue and green would give 0x07 if a wrong channel were merged, and the differing reds
    // would show a shifted start.
    WritePng("masked.mask.png", 2, 2, {7, 7, 70, 255, 7, 7, 71, 255, 7, 7, 72, 255, 7, 7, 73, 255}, false);
    WritePng("m.png", 2, 2, {0, 0, 90, 255, 0, 0, 91, 255, 0, 0, 92, 255, 0, 0, 93, 255}, false);
    WritePng("slowmask.png", 2, 2, {0, 0, 1, 255, 0, 0, 1, 255, 0, 0, 1, 255, 0, 0, 1, 255}, false);
    const struct
    {
        const char* name;
        bool alpha;
        std::uint32_t firstPixel; // 0xAARRGGBB
        bool slow;
        bool mipmap;
    } cases[] = {
        {"rgba", true, 0x281E140A, false, false}, // alpha follows the file
        {"rgb", false, 0xFF1E140A, false, false},
        {"rgba?noalpha,alpha", false, 0xFF1E140A, false, false}, // "noalpha" wins
        {"photo", false, 0xFF808080, false, false},
        {"photo?alpha", true, 0xFF808080, false, false}, // the decoder's alpha
        {"masked", true, 0x46808080, false, false},      // alpha from the paired ".mask.png"'s red
        {"masked?noalpha", false, 0xFF808080, false, false},
        {"photo?mask=@m.png,mipmap", true, 0x5A808080, false, true},
        {"photo?mask=@slowmask.png", true, 0x01808080, true, false}, // "slow" occurs in the text
    };
    for (const auto& c : cases)
    {
        // "@" stands for the folder of the pictures.
        std::string name = folder.Path(c.name);
        // Prefixing the whole name only places the picture in the folder. The mask's name inside
        // the option tail is a path of its own and needs the folder again.
        if (const std::size_t at = name.find('@'); at != std::string::npos)
            name.replace(at, 1, folder.Path(""));
        const std::shared_ptr<TTexture> texture = TSurfaceTexture::FindOrLoad(name.c_str(), true);
        ASSERT_NE(texture, nullptr) << c.name;
        EXPECT_EQ(texture->GetLoadState(), TAsset::Loaded) << c.name;
        EXPECT_EQ(texture->HasAlpha(), c.alpha) << c.name;
        EXPECT_EQ(texture->IsSlow(), c.slow) << c.name;
        EXPECT_EQ(DataOf(texture).HasFlag(TTextureData::Mipmap), c.mipmap) << c.name;
        const std::vector<std::uint32_t> pixels = ReadPixels(*texture);
        ASSERT_FALSE(pixels.empty()) << c.name;
        // A JPEG's grey is exact at quality 90 for a flat picture.
        EXPECT_EQ(pixels[0], c.firstPixel) << c.name;
    }
}

TEST_F(TextureLoadingTest, MaskOfAnotherSizeMergesTheOverlapAndLogs)
{
    WriteJpeg("photo.jpg", 3, 2, 128);
    // The 1 × 1 mask covers only the first of the six pixels. Its red 50 becomes that pixel's
    // alpha; the size mismatch is logged but does not fail the load.
    WritePng("small.png", 1, 1, {0, 0, 50, 255}, false);
    const std::shared_ptr<TTexture> texture =
        TSurfaceTexture::FindOrLoad((folder.Path("photo?mask=") + folder.Path("small.png")).c_str(), true);
    ASSERT_NE(texture, nullptr);
    const std::vector<std::uint32_t> pixels = ReadPixels(*texture);
    ASSERT_EQ(pixels.size(), 6u);
    EXPECT_EQ(pixels[0] >> 24, 50u);
    EXPECT_EQ(pixels[1] >> 24, 255u); // outside the mask the decoder's alpha stays
    EXPECT_TRUE(
        log.Contains("ERROR: Attempting to merge two textures that don't have identical dimensions!"));
}

TEST_F(TextureLoadingTest, SidesAbove2048NeedSlowOrAutoslow)
{
    // Four bytes per pixel, 2049 pixels wide: one past the widest side that loads without the slow
    // option, while limit.png sits exactly on 2048.
    WritePng("wide.png", 2049, 1, std::vector<std::uint8_t>(2049 * 4, 255), false);
    WritePng("limit.png", 2048, 1, std::vector<std::uint8_t>(2048 * 4, 255), false);
    EXPECT_EQ(TSurfaceTexture::FindOrLoad(folder.Path("wide").c_str(), true), nullptr);
    const std::shared_ptr<TTexture> limit = TSurfaceTexture::FindOrLoad(folder.Path("limit").c_str(), true);
    ASSERT_NE(limit, nullptr);
    EXPECT_FALSE(limit->IsSlow());
    EXPECT_EQ(limit->GetWidth(), 2048u);
    const std::shared_ptr<TTexture> slow =
        TSurfaceTexture::FindOrLoad(folder.Path("wide?slow").c_str(), true);
    ASSERT_NE(slow, nullptr);
    EXPECT_TRUE(slow->IsSlow());

    SetSetting("autoslow", "1");
    // The "?mipmap" tail makes this a different name from "wide?slow", whose texture is still held
    // above, so the picture has to be loaded anew under the setting.
    const std::shared_ptr<TTexture> automatic =
        TSurfaceTexture::FindOrLoad(folder.Path("wide?mipmap").c_str(), true);
    ASSERT_NE(automatic, nullptr);
    EXPECT_TRUE(automatic->IsSlow());
    EXPECT_EQ(automatic->GetWidth(), 2049u);
}

TEST_F(TextureLoadingTest, FindOrLoadSharesRegisteredTexturesExceptNoqueue)
{
    WritePng("a.png", 1, 1, {1, 2, 3, 255}, false);
    // The name resolves, since the file exists, but the decoding fails; "missing" below fails one
    // step earlier, while resolving. Both have to end in null.
    folder.Write("broken.png", "not a picture");
    const TString name = folder.Path("a").c_str();
    const std::shared_ptr<TTexture> first = GetTexture(name);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetTexture(name), first);
    EXPECT_EQ(FindTexture(name), first);

    const TString privateName = name + "?noqueue";
    const std::shared_ptr<TTexture> one = TSurfaceTexture::FindOrLoad(privateName, false);
    const std::shared_ptr<TTexture> two = TSurfaceTexture::FindOrLoad(privateName, false);
    ASSERT_NE(one, nullptr);
    EXPECT_NE(one, two);
    EXPECT_EQ(FindTexture(privateName), nullptr);
    EXPECT_EQ(one->GetLoadState(), TAsset::NotLoaded); // not queued: loads on first use
    // Asking for the width is such a first use, so the state has to be checked before this line.
    EXPECT_EQ(one->GetWidth(), 1u);

    EXPECT_EQ(TSurfaceTexture::FindOrLoad(folder.Path("missing").c_str(), true), nullptr);
    EXPECT_EQ(TSurfaceTexture::FindOrLoad(folder.Path("broken").c_str(), true), nullptr);
    manager->ServiceLoader(); // drops the loader's last references
    // A failed load must not leave a registered asset behind, or a later request could be given
    // the broken texture. This can only be checked once the loader has let go of its references.
    EXPECT_EQ(GetTextureAsset(folder.Path("broken").c_str()), nullptr);
}

TEST_F(TextureLoadingTest, MaskedTexturesAreRegisteredUnderTheirKeyAndLoadOnFirstUse)
{
    WriteJpeg("photo.jpg", 1, 1, 128);
    WritePng("m.png", 1, 1, {0, 0, 33, 255}, false);
    const TString image = folder.Path("photo").c_str();
    const TString mask = folder.Path("m.png").c_str();
    // Hands out the texture under the key image + "?mask=" + mask without decoding anything yet.
    // The key is built from the names as passed, so here it holds the image's name without its
    // extension.
    const std::shared_ptr<TTexture> masked = GetMaskedTexture(image, mask);
    ASSERT_NE(masked, nullptr);
    EXPECT_EQ(FindTexture(image + "?mask=" + mask), masked);
    EXPECT_EQ(GetMaskedTexture(image, mask), masked);
    EXPECT_EQ(masked->GetLoadState(), TAsset::NotLoaded);
    // Reading the pixels triggers the load. The mask's red 33 = 0x21 becomes the alpha over the
    // grey 128 = 0x80.
    EXPECT_EQ(ReadPixels(*masked), std::vector<std::uint32_t>{0x21808080});
    EXPECT_EQ(GetMaskedTexture(image, folder.Path("nomask.png").c_str()), nullptr);
}

TEST_F(TextureLoadingTest, PvrAndUnknownKindsFail)
{
    folder.Write("chip.pvr", "x");
    EXPECT_EQ(TSurfaceTexture::FindOrLoad(folder.Path("chip").c_str(), true), nullptr);
    // Null alone would also fit a name that was not found. The log text proves that the file was
    // found and then turned down for its kind.
    EXPECT_TRUE(log.Contains("PVR textures can not be loaded on devices other than iPhone."));
}

TEST_F(TextureLoadingTest, BlankTexturesLiveUnderTheirAnonymousNameUnlessUnregistered)
{
    TString anonymous;
    {
        const std::shared_ptr<TTexture> blank = CreateBlankTexture(4, 4, true, TSurfaceTexture::KindPlain);
        ASSERT_NE(blank, nullptr);
        // The name is derived from the object itself, so it must be taken while the texture is
        // still alive and kept outside the block for the lookup after it.
        anonymous = TSurfaceTexture::MakeAnonymousName(static_cast<TSurfaceTexture*>(blank.get()));
        EXPECT_EQ(manager->FindAsset(anonymous), blank);
        EXPECT_EQ(ReadPixels(*blank), std::vector<std::uint32_t>(16, 0u));
    }
    // The block held the last reference, so the manager must not keep a blank texture alive on its
    // own.
    EXPECT_EQ(manager->FindAsset(anonymous), nullptr);

    const std::shared_ptr<TSurfaceTexture> hidden =
        TSurfaceTexture::CreateBlank(4, 4, true, TSurfaceTexture::KindPlain, true, true);
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(manager->FindAsset(TSurfaceTexture::MakeAnonymousName(hidden.get())), nullptr);
    manager->UnloadAll(); // never reaches it
    EXPECT_NE(hidden->GetD3DTexture(), nullptr);
}

TEST(NullTextureTest, IsAnEmptyPlaceholderOfTheTextureFamily)
{
    const std::shared_ptr<TNullTexture> null = GetNullTexture();
    EXPECT_EQ(GetNullTexture(), null);
    std::uint32_t* pixels = nullptr;
    std::int32_t pitch = 0;
    EXPECT_FALSE(null->Lock(pixels, pitch, TTexture::LockReadOnly));
    EXPECT_EQ(null->GetWidth(), 0u);
    EXPECT_TRUE(null->GetName().IsEmpty());
    EXPECT_TRUE(null->NoRotate());
    for (const void* id : {TNullTexture::ClassId(), TTexture::ClassId(), TAsset::ClassId()})
        EXPECT_TRUE(null->IsKindOf(id));
    // It belongs to the texture family but is no surface texture, so code must test the kind
    // before casting to TSurfaceTexture. The cast to the base texture type does succeed.
    EXPECT_FALSE(null->IsKindOf(TSurfaceTexture::ClassId()));
    EXPECT_NE(CastToTexture(null), nullptr);
}

} // namespace

} // namespace HV50
