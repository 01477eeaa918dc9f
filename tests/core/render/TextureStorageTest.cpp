// Texture storage on the recording device: formats, size rounding, pixel conversion, locks,
// copies and the rebuild after a device reset.

#include "compat/D3DTexture.h"
#include "core/render/PngCodec.h"
#include "core/render/TextureGetters.h"
#include "tests/core/render/TextureFixture.h"

#include <cstring>

namespace HV50
{

namespace
{

class TextureStorageTest : public TextureFixture
{
protected:
    // Replaces the fixture's own set-up, because the tests need devices with different formats and
    // caps. Each test must therefore call Start before it touches the device, the renderer or the
    // manager.
    void SetUp() override {}

    // The storage's level 0 as raw words of `bytes` bytes, row by row.
    static std::vector<std::uint32_t> RawStorage(const std::shared_ptr<TTexture>& texture,
                                                 std::uint32_t bytes)
    {
        // Reads the device texture directly and not through TTexture::Lock, whose conversion to 32
        // bits would hide how the pixels are really stored.
        auto* storage = static_cast<D3DTexture*>(texture->GetD3DTexture());
        std::vector<std::uint32_t> out;
        D3DSurfaceDesc desc{};
        D3DLockedRect locked{};
        if (storage == nullptr || D3DFailed(storage->GetLevelDesc(0, &desc)) ||
            D3DFailed(storage->LockRect(0, &locked, nullptr, D3DLOCK_READONLY)))
            return out;
        for (std::uint32_t y = 0; y < desc.Height; ++y)
            for (std::uint32_t x = 0; x < desc.Width; ++x)
            {
                // Starts at zero because a 16-bit pixel fills only the low two of the four bytes,
                // so 0x001F comes out as 0x0000001F. The pitch of this lock counts bytes, unlike
                // the one from TTexture::Lock, which counts pixels.
                std::uint32_t value = 0;
                std::memcpy(&value,
                            static_cast<const std::uint8_t*>(locked.pBits) + y * locked.Pitch + x * bytes,
                            bytes);
                out.push_back(value);
            }
        storage->UnlockRect(0);
        return out;
    }
};

TEST(TexturePixelsTest, ConvertsBgraIntoEachStorageFormat)
{
    const std::uint8_t pixel[4] = {0xFF, 0x80, 0x10, 0x40}; // blue, green, red, alpha
    const struct
    {
        D3DFORMAT format;
        bool alpha;
        // Fields narrower than eight bits keep the top bits of the channel. For R5G6B5, red 0x10
        // >> 3 = 2 goes to bit 11 as 0x1000, green 0x80 >> 2 = 0x20 to bit 5 as 0x400, and blue
        // becomes 0x1F. In the 10-bit format the values are shifted into place as they are, so the
        // set bit of alpha 0x40 << 30 falls out of the 32-bit word.
        std::uint32_t expected;
    } cases[] = {
        {D3DFMT_A8R8G8B8, true, 0x401080FF},
        {D3DFMT_X8R8G8B8, false, 0x001080FF},
        {D3DFMT_A8R8G8B8, false, 0xFF1080FF}, // without alpha the field is set full
        {D3DFMT_A8B8G8R8, true, 0x40FF8010},
        {D3DFMT_R8G8B8, true, 0x1080FF},
        {D3DFMT_R5G6B5, false, 0x1000 | 0x400 | 0x1F},
        {D3DFMT_X1R5G5B5, false, 0x0800 | 0x200 | 0x1F},
        {D3DFMT_A1R5G5B5, true, 0x0000 | 0x0800 | 0x200 | 0x1F},
        {D3DFMT_A1R5G5B5, false, 0x8000 | 0x0800 | 0x200 | 0x1F},
        {D3DFMT_A4R4G4B4, true, 0x418F},
        {D3DFMT_X4R4G4B4, false, 0x018F},
        {D3DFMT_A2R10G10B10, true, 0x40u << 30 | 0x10u << 20 | 0x80u << 10 | 0xFF}, // placed, not rescaled
    };
    for (const auto& c : cases)
    {
        std::uint32_t stored = 0;
        ASSERT_TRUE(TDxTextureData::ConvertPixels(c.format, &stored, 4, 1, 1, pixel, 1, 1, c.alpha))
            << c.format;
        const std::uint32_t bits = TDxTextureData::GetFormatMasks(c.format).bits;
        // Only the format's own bits are compared, 0xFFFF for 16. The 32-bit case is separate
        // because shifting a 32-bit value by 32 is undefined in C++.
        const std::uint32_t mask = bits == 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
        EXPECT_EQ(stored & mask, c.expected) << "format " << c.format;
    }
    // A format without a conversion must fail and leave the destination untouched, which the
    // marker value proves.
    std::uint32_t untouched = 0x12345678;
    EXPECT_FALSE(TDxTextureData::ConvertPixels(D3DFMT_A8R3G3B2, &untouched, 4, 1, 1, pixel, 1, 1, true));
    EXPECT_EQ(untouched, 0x12345678u);
}

TEST(TexturePixelsTest, ExtractsStorageFormatsIntoBgra)
{
    const struct
    {
        D3DFORMAT format;
        std::uint32_t raw;
        bool alpha;
        // The reverse of the table above, but not lossless: narrow fields are shifted up and the
        // low bits stay zero, so full blue 0x1F comes back as 0xF8 and 0xF as 0xF0. Formats with
        // no alpha field, and reads without alpha, give 0xFF.
        std::uint32_t expected; // 0xAARRGGBB
    } cases[] = {
        {D3DFMT_R5G6B5, 0x001F, true, 0xFF0000F8}, // a 5-bit field's top bit becomes bit 7
        {D3DFMT_R5G6B5, 0x07E0, true, 0xFF00FC00},
        {D3DFMT_A4R4G4B4, 0x418F, true, 0x401080F0},
        {D3DFMT_A4R4G4B4, 0x418F, false, 0xFF1080F0}, // alpha read only with alpha
        {D3DFMT_A8R8G8B8, 0x401080FF, true, 0x401080FF},
        {D3DFMT_A8B8G8R8, 0x40FF8010, true, 0x401080FF},
        {D3DFMT_R8G8B8, 0x1080FF, true, 0xFF1080FF},
        {D3DFMT_A2R10G10B10, 0xC0000000u | 0x3FFu << 20, true, 0xC0FF0000}, // wide fields keep their top bits
    };
    for (const auto& c : cases)
    {
        std::uint32_t raw = c.raw;
        std::uint32_t out = 0;
        ASSERT_TRUE(TDxTextureData::ExtractSurface(
            c.format, 1, 1, c.alpha, reinterpret_cast<std::uint8_t*>(&out), D3DLockedRect{4, &raw}));
        EXPECT_EQ(out, c.expected) << "format " << c.format;
    }
    LogCapture log;
    std::uint32_t raw = 0;
    std::uint32_t out = 0;
    EXPECT_FALSE(TDxTextureData::ExtractSurface(77, 1, 1, true, reinterpret_cast<std::uint8_t*>(&out),
                                                D3DLockedRect{4, &raw}));
    EXPECT_TRUE(log.Contains("ExtractSurface Encountered unknown format: 77"));
}

TEST_F(TextureStorageTest, FormatsAreChosenFromWhatTheDeviceAccepts)
{
    Start(false, {D3DFMT_A4R4G4B4, D3DFMT_R5G6B5});
    EXPECT_EQ(TDxTextureData::GetAlphaFormat(), D3DFMT_A4R4G4B4);
    EXPECT_EQ(TDxTextureData::GetRenderTargetFormat(), D3DFMT_A4R4G4B4);
    EXPECT_EQ(TDxTextureData::GetOpaqueFormat(), D3DFMT_R5G6B5);
    // An alpha format alone must not be accepted for opaque textures, so the selection has to
    // report failure. The device is asked at the time of the call, which is why changing its
    // answers after Start takes effect.
    device->GetAnswers().formats = {D3DFMT_A8R8G8B8};
    EXPECT_FALSE(TDxTextureData::SelectFormats(*device, 0, 1, D3DFMT_X8R8G8B8)); // no opaque format
}

TEST_F(TextureStorageTest, StorageIsRoundedToWhatTheDeviceNeeds)
{
    Start(false);
    const std::uint32_t pow2 = D3DPTEXTURECAPS_POW2;
    const std::uint32_t square = D3DPTEXTURECAPS_SQUAREONLY;
    const struct
    {
        std::uint32_t caps;
        std::uint32_t width, height;
        std::int32_t kind;
        std::uint32_t storageWidth, storageHeight;
        // The picture's share of the storage: 100 / 128 = 0.78125 and 60 / 64 = 0.9375. Where only
        // square storage is needed, 30 / 40 = 0.75. The 1 × 1 case shows a smallest side of 2, and
        // the slow texture is not rounded at all.
        float uScale, vScale; // 0: not scaled
    } cases[] = {
        {0, 100, 60, TSurfaceTexture::KindPlain, 100, 60, 0, 0},
        {pow2, 100, 60, TSurfaceTexture::KindPlain, 128, 64, 0.78125f, 0.9375f},
        {pow2 | square, 100, 60, TSurfaceTexture::KindPlain, 128, 128, 0.78125f, 0.46875f},
        {square, 40, 30, TSurfaceTexture::KindPlain, 40, 40, 1.0f, 0.75f},
        {pow2, 1, 1, TSurfaceTexture::KindPlain, 2, 2, 0.5f, 0.5f},
        {pow2 | square, 3000, 2000, TSurfaceTexture::KindSlow, 3000, 2000, 0, 0},
    };
    for (const auto& c : cases)
    {
        device->GetAnswers().textureCaps = c.caps;
        device->ClearCalls();
        const std::shared_ptr<TSurfaceTexture> texture =
            TSurfaceTexture::CreateBlank(c.width, c.height, true, c.kind, true, false);
        ASSERT_NE(texture, nullptr) << c.width;
        std::uint32_t width = 0, height = 0;
        texture->GetStorageSize(width, height);
        EXPECT_EQ(width, c.storageWidth) << c.width;
        EXPECT_EQ(height, c.storageHeight) << c.width;
        float u0 = -1, v0 = -1, u = 0, v = 0;
        bool rotated = true;
        // False tells the caller that the picture fills its storage and no scaling is needed.
        EXPECT_EQ(texture->GetUvRect(u0, v0, u, v, rotated), c.uScale != 0) << c.width;
        if (c.uScale != 0)
        {
            EXPECT_EQ(u0, 0.0f);
            EXPECT_FALSE(rotated);
            EXPECT_FLOAT_EQ(u, c.uScale) << c.width;
            EXPECT_FLOAT_EQ(v, c.vScale) << c.width;
        }
        const std::string pool = c.kind == TSurfaceTexture::KindSlow ? ", 3)" : ", 1)";
        // The text is matched up to the closing bracket, so a creation with the wrong size, format
        // or pool counts as none. Slow textures are expected in a pool of their own.
        EXPECT_EQ(device->CountCalls(TString::Printf("CreateTexture(%u, %u, 1, 0x0, 21%s", c.storageWidth,
                                                     c.storageHeight, pool.c_str())
                                         .c_str()),
                  1u)
            << c.width;
    }
}

TEST_F(TextureStorageTest, AnEmptyPictureTakesNoStorageAndIsNoDeviceError)
{
    Start(false);
    const struct
    {
        std::uint32_t caps;
        // One zero side is enough: 16 × 0 must be treated like 0 × 0.
        std::uint32_t width, height;
        std::int32_t kind;
    } cases[] = {
        {0, 0, 0, TSurfaceTexture::KindPlain},
        {D3DPTEXTURECAPS_POW2, 0, 0, TSurfaceTexture::KindPlain},
        {0, 16, 0, TSurfaceTexture::KindRenderTarget},
        {0, 0, 16, TSurfaceTexture::KindSlow},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " kind " << c.kind);
        device->GetAnswers().textureCaps = c.caps;
        device->ClearCalls();
        const std::shared_ptr<TTexture> texture = CreateBlankTexture(c.width, c.height, true, c.kind);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->GetLoadState(), TAsset::Loaded);
        // Nonzero start values show that the sizes are really written as zero.
        std::uint32_t width = 9, height = 9;
        static_cast<TSurfaceTexture&>(*texture).GetStorageSize(width, height);
        EXPECT_EQ(width, 0u);
        EXPECT_EQ(height, 0u);
        EXPECT_EQ(device->CountCalls("CreateTexture("), 0u);
        // Drawing it draws nothing, and a reset has nothing to rebuild.
        ASSERT_TRUE(renderer->BeginDraw());
        ASSERT_TRUE(renderer->Begin2d());
        texture->DrawAt(0, 0, 1.0f, 1.0f, 0.0f, 0);
        renderer->End2d();
        renderer->EndDraw();
        texture->Unload();
        texture->Reload();
        EXPECT_EQ(device->CountCalls("CreateTexture("), 0u);
    }
    // The log is not cleared between the cases, so this one check covers the whole table.
    EXPECT_FALSE(log.Contains("DX Error")) << log.Text();
}

TEST_F(TextureStorageTest, SmallPicturesRepeatTheirEdgeIntoLargerStorage)
{
    // With the power-of-two cap, 1 × 1 gets 2 × 2 storage and 3 × 3 gets 4 × 4, which leaves one
    // extra column and row to fill.
    Start(false, {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8}, D3DPTEXTURECAPS_POW2);
    const std::shared_ptr<TSurfaceTexture> one = TSurfaceTexture::CreateBlank(1, 1, true, 0, true, false);
    const std::uint8_t red[4] = {0, 0, 255, 255};
    ASSERT_TRUE(one->GetData()->Upload(1, 1, red));
    EXPECT_EQ(RawStorage(one, 4), std::vector<std::uint32_t>(4, 0xFFFF0000u));

    const std::shared_ptr<TSurfaceTexture> three = TSurfaceTexture::CreateBlank(3, 3, true, 0, true, true);
    std::vector<std::uint8_t> picture(3 * 3 * 4);
    // Blue counts 1 to 9, so each pixel tells where it came from: the bottom row 7, 8, 9 must
    // reappear as the fourth row, 7, 8, 9, 9.
    for (std::size_t i = 0; i < 9; ++i)
        picture[i * 4] = static_cast<std::uint8_t>(i + 1), picture[i * 4 + 3] = 255;
    ASSERT_TRUE(three->GetData()->Upload(3, 3, picture.data()));
    const std::uint32_t o = 0xFF000000;
    // The last column and row are repeated once; the rest of the 4 × 4 storage stays clear.
    EXPECT_EQ(RawStorage(three, 4),
              (std::vector<std::uint32_t>{o | 1, o | 2, o | 3, o | 3, o | 4, o | 5, o | 6, o | 6, o | 7,
                                          o | 8, o | 9, o | 9, o | 7, o | 8, o | 9, o | 9}));
}

TEST_F(TextureStorageTest, LocksOfA16BitTextureGoThroughAConversionBuffer)
{
    Start(false, {D3DFMT_A4R4G4B4, D3DFMT_R5G6B5});
    const std::shared_ptr<TSurfaceTexture> texture =
        TSurfaceTexture::CreateBlank(2, 1, false, 0, true, false);
    std::uint32_t* pixels = nullptr;
    std::int32_t pitch = 0;

    ASSERT_TRUE(texture->Lock(pixels, pitch, TTexture::LockWriteOnly));
    // The pitch counts 32-bit pixels, not bytes: 2 for two pixels, where bytes would give 8.
    EXPECT_EQ(pitch, 2);
    EXPECT_EQ(pixels[0], 0u);
    pixels[0] = 0xFF0000FF; // blue
    pixels[1] = 0xFFFF0000; // red
    // Unlock converts the buffer back and is what changes the storage: 0xFF0000FF becomes 0x001F
    // and 0xFFFF0000 becomes 0xF800.
    texture->Unlock();
    EXPECT_EQ(RawStorage(texture, 2), (std::vector<std::uint32_t>{0x001F, 0xF800}));

    ASSERT_TRUE(texture->Lock(pixels, pitch, TTexture::LockReadOnly));
    // Blue went in as 0xFF and comes back as 0xF8, because only five bits were stored.
    EXPECT_EQ(pixels[0], 0xFF0000F8u);
    pixels[0] = 0; // a read-only lock writes nothing back
    texture->Unlock();
    EXPECT_EQ(RawStorage(texture, 2), (std::vector<std::uint32_t>{0x001F, 0xF800}));

    ASSERT_TRUE(texture->Lock(pixels, pitch, TTexture::LockWriteOnly));
    // This pixel held red before, so write-only mode cannot be used to change a few pixels and
    // keep the rest.
    EXPECT_EQ(pixels[1], 0u); // write-only starts from a clear buffer
    texture->Unlock();
}

TEST_F(TextureStorageTest, LockRules)
{
    Start(false);
    const std::shared_ptr<TSurfaceTexture> texture = TSurfaceTexture::CreateBlank(2, 2, true, 0, true, true);
    const std::shared_ptr<TSurfaceTexture> target = TSurfaceTexture::CreateBlank(2, 2, true, 1, true, true);
    std::uint32_t* pixels = nullptr;
    std::int32_t pitch = 0;
    // A value that is no lock mode is refused and leaves the texture unlocked, as the successful
    // lock below shows.
    EXPECT_FALSE(texture->Lock(pixels, pitch, 3));
    EXPECT_FALSE(target->Lock(pixels, pitch, TTexture::LockReadWrite)); // render targets are read only

    // A32-bit ARGB storage is locked in place, keeping the device lock until Unlock.
    ASSERT_TRUE(texture->Lock(pixels, pitch, TTexture::LockReadOnly));
    EXPECT_TRUE(texture->IsLocked());
    EXPECT_EQ(pitch, 2);
    // Locks do not nest. The failed second attempt must also leave the device lock count at 1, or
    // the single Unlock below would not bring it to 0.
    EXPECT_FALSE(texture->Lock(pixels, pitch, TTexture::LockReadOnly));
    EXPECT_EQ(renderer->GetState().deviceLock.GetCount(), 1);
    D3DLockedRect locked{};
    // A lock straight on the device texture fails, which proves that the pixels handed out are the
    // storage itself and not a copy.
    EXPECT_TRUE(
        D3DFailed(static_cast<D3DTexture*>(texture->GetD3DTexture())->LockRect(0, &locked, nullptr, 0)));
    texture->Unlock();
    EXPECT_FALSE(texture->IsLocked());
    EXPECT_EQ(renderer->GetState().deviceLock.GetCount(), 0);
}

TEST_F(TextureStorageTest, CopyToClipsToBothPictures)
{
    Start(false);
    const std::shared_ptr<TSurfaceTexture> source = TSurfaceTexture::CreateBlank(3, 2, true, 0, true, true);
    std::uint32_t* pixels = nullptr;
    std::int32_t pitch = 0;
    ASSERT_TRUE(source->Lock(pixels, pitch, TTexture::LockWriteOnly));
    for (std::uint32_t i = 0; i < 6; ++i)
        pixels[(i / 3) * static_cast<std::uint32_t>(pitch) + i % 3] = i + 1;
    source->Unlock();

    const struct
    {
        // Where the rectangle's top left goes in the destination; negative values push pixels off
        // the edge. With (-1, 0) the first column falls away: 2, 3 and 5, 6 move left and the last
        // column stays 0.
        std::int32_t x, y;
        // No value means the whole source. The rectangle is cut to the source before it is placed:
        // (-5, -5, 1, 9) becomes the column 1, 4, which lands at x = 2 and is not moved further by
        // the part cut off.
        std::optional<TRect> rect;
        std::vector<std::uint32_t> expected; // the 3 × 2 destination
    } cases[] = {
        {0, 0, std::nullopt, {1, 2, 3, 4, 5, 6}},        {1, 1, std::nullopt, {0, 0, 0, 0, 1, 2}},
        {-1, 0, std::nullopt, {2, 3, 0, 5, 6, 0}},       {0, -1, TRect(1, 0, 3, 2), {5, 6, 0, 0, 0, 0}},
        {2, 0, TRect(-5, -5, 1, 9), {0, 0, 1, 0, 0, 4}},
    };
    for (const auto& c : cases)
    {
        const std::shared_ptr<TSurfaceTexture> destination =
            TSurfaceTexture::CreateBlank(3, 2, true, 0, true, true);
        source->CopyTo(c.x, c.y, c.rect ? &*c.rect : nullptr, destination);
        EXPECT_EQ(ReadPixels(*destination), c.expected) << c.x << "," << c.y;
    }

    // Not while the main thread draws a frame.
    const std::shared_ptr<TSurfaceTexture> destination =
        TSurfaceTexture::CreateBlank(3, 2, true, 0, true, true);
    ASSERT_TRUE(renderer->BeginDraw());
    source->CopyTo(0, 0, nullptr, destination);
    renderer->EndDraw();
    // The read comes after EndDraw, so the zeros show that the copy was dropped and not put off
    // until the frame ended.
    EXPECT_EQ(ReadPixels(*destination), std::vector<std::uint32_t>(6, 0u));
}

TEST_F(TextureStorageTest, SaveWritesPngAndRefusesOtherKinds)
{
    Start(false);
    const std::shared_ptr<TSurfaceTexture> texture = TSurfaceTexture::CreateBlank(2, 1, true, 0, true, true);
    std::uint32_t* pixels = nullptr;
    std::int32_t pitch = 0;
    ASSERT_TRUE(texture->Lock(pixels, pitch, TTexture::LockWriteOnly));
    pixels[0] = 0x80112233;
    pixels[1] = 0xFF445566;
    texture->Unlock();
    const TString file = folder.Path("saved.png").c_str();
    ASSERT_TRUE(texture->Save(file, 1.0f));
    // Words are 0xAARRGGBB and Bgra lists blue first, so 0x80112233 must come back as 33, 22, 11,
    // 80, with the colours not scaled by alpha.
    EXPECT_EQ(LoadPngImage(file.c_str()).pixels, Bgra({{0x33, 0x22, 0x11, 0x80}, {0x66, 0x55, 0x44, 0xFF}}));
    EXPECT_FALSE(texture->Save(folder.Path("saved.bmp").c_str(), 1.0f));
    EXPECT_TRUE(log.Contains("TSurfaceTexture::Save only supports .jpg and .png files"));
}

TEST_F(TextureStorageTest, WithoutAUsableDeviceStorageWaitsForTheReset)
{
    Start(false);
    device->LoseAtNextBeginScene();
    ASSERT_FALSE(renderer->BeginDraw());
    // Creating a texture while the device is lost must still give an object, only without storage,
    // and an upload fails until that storage is rebuilt.
    const std::shared_ptr<TTexture> blank = CreateBlankTexture(4, 4, true, TSurfaceTexture::KindPlain);
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(blank->GetD3DTexture(), nullptr);
    const std::uint8_t pixel[4] = {1, 2, 3, 4};
    EXPECT_FALSE(DataOf(blank).Upload(1, 1, pixel));

    // The order matters: a working device first, then the renderer is told of the reset, and only
    // then the reload, which creates the storage.
    ASSERT_EQ(DeviceFramework::Instance().CreateDeviceFromSettings(settings), D3D_OK);
    renderer->GetImpl().OnDeviceEvent(TRendererImpl::DeviceReset);
    manager->ReloadAll();
    EXPECT_NE(blank->GetD3DTexture(), nullptr);
    EXPECT_EQ(ReadPixels(*blank), std::vector<std::uint32_t>(16, 0u));
}

TEST_F(TextureStorageTest, RestoreRebuildsWhatHasNoFileToComeFrom)
{
    Start(false);
    WritePng("picture.png", 1, 1, {1, 2, 3, 255}, false);
    WriteOnePixelJp2("retained.jp2", 30, 20, 10);

    // Three textures that come back in three ways: the PNG by loading its file again, the JP2 with
    // its pixels from Restore itself, and the blank one as cleared storage.
    const std::shared_ptr<TTexture> file = TSurfaceTexture::FindOrLoad(folder.Path("picture").c_str(), true);
    const std::shared_ptr<TTexture> retained =
        TSurfaceTexture::FindOrLoad(folder.Path("retained").c_str(), true);
    const std::shared_ptr<TTexture> blank = CreateBlankTexture(256, 256, true, TSurfaceTexture::KindPlain);
    ASSERT_TRUE(file && retained && blank);
    std::uint32_t* pixels = nullptr;
    std::int32_t pitch = 0;
    ASSERT_TRUE(blank->Lock(pixels, pitch, TTexture::LockWriteOnly));
    // Leaves a mark that must be gone after the rebuild; blank textures come back clear, not with
    // their old content.
    pixels[0] = 0xFFFFFFFF;
    blank->Unlock();

    for (const auto& texture : {file, retained, blank})
    {
        DataOf(texture).ReleaseDeviceObjects();
        DataOf(texture).Restore();
    }
    EXPECT_EQ(file->GetD3DTexture(), nullptr); // comes back by loading its file again
    EXPECT_EQ(ReadPixels(*retained), std::vector<std::uint32_t>{0xFF1E140A});
    std::vector<std::uint32_t> cleared = ReadPixels(*blank);
    EXPECT_EQ(cleared, std::vector<std::uint32_t>(256 * 256, 0u));

    // Through the asset manager the file texture is queued for loading again.
    manager->UnloadAll();
    EXPECT_EQ(file->GetD3DTexture(), nullptr);
    manager->ReloadAll();
    // Reloading only queues the file, so the test has to wait before it reads the pixels.
    file->LoadAndWait();
    EXPECT_EQ(ReadPixels(*file), std::vector<std::uint32_t>{0xFF030201});
}

} // namespace

} // namespace HV50
