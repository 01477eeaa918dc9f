/*
 * Keeps a picture's pixels in a Direct3D texture and converts them to and from BGRA on the way.
 * Create settles the storage size and the byte count and takes its format from those that
 * SelectFormats stored. Upload writes a whole picture, while Lock or LockRows hands out pixels
 * that Unlock takes back. Between those calls m_converting and m_readOnlyLock record how the
 * pixels were handed out, and Unlock chooses its work by them. ReleaseDeviceObjects drops the
 * device side, and Restore can build it again from the remembered size.
 */
#include "core/render/TDxTextureData.h"

#include "compat/D3DDevice.h"
#include "compat/D3DSurface.h"
#include "compat/D3DTexture.h"
#include "compat/DeviceFramework.h"
#include "core/base/Log.h"
#include "core/base/ReportDxError.h"
#include "core/render/DeviceLock.h"
#include "core/render/TRenderer.h"
#include "core/render/TRendererImpl.h"
#include "core/render/TRendererState.h"
#include "core/render/TTexture.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace HV50
{

namespace
{

constexpr const char* SourceName = "dxtexturedata";

// Shared by all instances and UNKNOWN until SelectFormats has run. Each is atomic by itself, so
// another thread can read one while SelectFormats stores; the three do not change as one step.
std::atomic<D3DFORMAT> g_alphaFormat{D3DFMT_UNKNOWN};
std::atomic<D3DFORMAT> g_renderTargetFormat{D3DFMT_UNKNOWN};
std::atomic<D3DFORMAT> g_opaqueFormat{D3DFMT_UNKNOWN};

// The order is the preference, as FirstAccepted stops at the first hit. A8R8G8B8 is the one format
// that the lock methods hand out in place, without the conversion buffer.
constexpr D3DFORMAT AlphaCandidates[] = {D3DFMT_A8R8G8B8,   D3DFMT_A8B8G8R8, D3DFMT_A1R5G5B5,
                                         D3DFMT_A4R4G4B4,   D3DFMT_A8R3G3B2, D3DFMT_A2B10G10R10,
                                         D3DFMT_A2R10G10B10};
constexpr D3DFORMAT OpaqueCandidates[] = {D3DFMT_X8R8G8B8, D3DFMT_X8B8G8R8, D3DFMT_R8G8B8,
                                          D3DFMT_R5G6B5,   D3DFMT_X1R5G5B5, D3DFMT_X4R4G4B4};

D3DDevice* Device()
{
    return DeviceFramework::Instance().GetDevice();
}

// False and reported when the call failed.
bool Check(D3DResult result, int line)
{
    if (D3DSucceeded(result))
        return true;
    ReportDxError(result, SourceName, line);
    return false;
}

template <std::size_t N>
D3DFORMAT FirstAccepted(D3DDevice& device, std::uint32_t adapter, std::uint32_t deviceType,
                        D3DFORMAT adapterFormat, std::uint32_t usage, const D3DFORMAT (&candidates)[N])
{
    for (const D3DFORMAT format : candidates)
        if (D3DSucceeded(device.CheckDeviceFormat(adapter, deviceType, adapterFormat, usage, D3DRTYPE_TEXTURE,
                                                  format)))
            return format;
    return D3DFMT_UNKNOWN;
}

std::int32_t RoundUpPow2(std::int32_t side)
{
    // Starts at 2, so a side of 1 gives 2; 64 stays 64 and 65 becomes 128.
    std::int32_t rounded = 2;
    while (rounded < side)
        rounded *= 2;
    return rounded;
}

} // namespace

TDxTextureData::~TDxTextureData()
{
    ReleaseDeviceObjects();
    // The byte count follows the storage that exists.
    if (TRendererImpl* impl = TRendererImpl::GetInstance())
        impl->AddTextureBytes(-storageWidth * storageHeight * 4);
}

bool TDxTextureData::SelectFormats(D3DDevice& device, std::uint32_t adapter, std::uint32_t deviceType,
                                   D3DFORMAT adapterFormat)
{
    g_alphaFormat = FirstAccepted(device, adapter, deviceType, adapterFormat, 0, AlphaCandidates);
    g_renderTargetFormat =
        FirstAccepted(device, adapter, deviceType, adapterFormat, D3DUSAGE_RENDERTARGET, AlphaCandidates);
    g_opaqueFormat = FirstAccepted(device, adapter, deviceType, adapterFormat, 0, OpaqueCandidates);
    return g_alphaFormat != D3DFMT_UNKNOWN && g_renderTargetFormat != D3DFMT_UNKNOWN &&
           g_opaqueFormat != D3DFMT_UNKNOWN;
}

D3DFORMAT TDxTextureData::GetAlphaFormat()
{
    return g_alphaFormat;
}

D3DFORMAT TDxTextureData::GetRenderTargetFormat()
{
    return g_renderTargetFormat;
}

D3DFORMAT TDxTextureData::GetOpaqueFormat()
{
    return g_opaqueFormat;
}

D3DTexture* TDxTextureData::CreateDeviceTexture(std::uint32_t width, std::uint32_t height, D3DFORMAT format,
                                                bool mipmap, bool slow, bool dynamic, bool renderTarget)
{
    TDeviceLockScope lock;
    D3DDevice* device = Device();
    // Tested with the device lock held, so a cancellation that came while the thread waited for
    // the lock is still noticed.
    if (device == nullptr || IsCancelledLoaderThread())
        return nullptr;
    std::uint32_t usage = mipmap ? D3DUSAGE_AUTOGENMIPMAP : 0;
    if (renderTarget)
        usage |= D3DUSAGE_RENDERTARGET;
    else if (dynamic)
        usage |= D3DUSAGE_DYNAMIC;
    // Direct3D does not accept dynamic textures or render targets in the managed pool. It loses
    // default-pool contents on a device reset and wants those textures released before it, whereas
    // it restores managed ones itself.
    const std::uint32_t pool = slow                      ? D3DPOOL_SCRATCH
                               : dynamic || renderTarget ? D3DPOOL_DEFAULT
                                                         : D3DPOOL_MANAGED;
    D3DTexture* texture = nullptr;
    if (!Check(device->CreateTexture(width, height, mipmap ? 0 : 1, usage, format, pool, &texture), __LINE__))
        return nullptr;
    return texture;
}

D3DBaseTexture* TDxTextureData::GetDeviceTexture() const
{
    return m_texture;
}

// Leaves the sizes and the byte count alone, so that Create or the destructor can later subtract
// what was counted. The pointers are cleared, so a second call finds nothing to release. An open
// lock has to be finished first, because its conversion buffer goes too.
void TDxTextureData::ReleaseDeviceObjects()
{
    TDeviceLockScope lock;
    if (m_texture != nullptr)
        m_texture->Release();
    if (m_readBack != nullptr)
        m_readBack->Release();
    m_texture = nullptr;
    m_readBack = nullptr;
    m_conversion.clear();
    m_converting = false;
}

bool TDxTextureData::Create(std::uint32_t width, std::uint32_t height, bool clear)
{
    ReleaseDeviceObjects();
    TRendererImpl* impl = TRendererImpl::GetInstance();
    // Takes off what the previous storage added, and has to come before the sizes below are
    // overwritten.
    if (impl != nullptr && storageWidth * storageHeight != 0)
        impl->AddTextureBytes(-storageWidth * storageHeight * 4);

    imageWidth = width;
    imageHeight = height;
    storageWidth = static_cast<std::int32_t>(width);
    storageHeight = static_cast<std::int32_t>(height);
    // An empty picture (the blank behind a sprite that only holds children) has nothing to store:
    // a device refuses a texture without pixels.
    if (width == 0 || height == 0)
    {
        storageWidth = storageHeight = 0;
        return true;
    }
    // Scratch textures are not bound by the device's size limits, so Slow ones keep the picture's
    // size. A 100 x 60 picture becomes 128 x 64 where powers of two are needed, and 128 x 128
    // where squares are needed as well, counted as 65536 bytes.
    if (!HasFlag(Slow) && impl != nullptr)
    {
        if (impl->NeedsPow2Textures())
        {
            storageWidth = RoundUpPow2(storageWidth);
            storageHeight = RoundUpPow2(storageHeight);
        }
        if (impl->NeedsSquareTextures() && storageWidth != storageHeight)
            storageWidth = storageHeight = std::max(storageWidth, storageHeight);
    }
    if (impl != nullptr)
        impl->AddTextureBytes(storageWidth * storageHeight * 4);

    // Without a usable device the call still succeeds: the sizes and the byte count are recorded
    // and m_texture stays null, so Upload and Lock return false until a later Create makes the
    // texture.
    if (impl == nullptr || !impl->IsDeviceValid() || Device() == nullptr)
        return true;

    const bool renderTarget = HasFlag(RenderTarget);
    const D3DFORMAT format = renderTarget     ? GetRenderTargetFormat()
                             : HasFlag(Alpha) ? GetAlphaFormat()
                                              : GetOpaqueFormat();
    m_texture = CreateDeviceTexture(static_cast<std::uint32_t>(storageWidth),
                                    static_cast<std::uint32_t>(storageHeight), format, HasFlag(Mipmap),
                                    HasFlag(Slow), HasFlag(Dynamic), renderTarget);
    // The bytes stay counted on failure as well; the next Create or the destructor subtracts them.
    if (m_texture == nullptr)
        return false;
    m_levelCount = m_texture->GetLevelCount();
    if (clear && !renderTarget)
        Clear();
    return true;
}

bool TDxTextureData::Upload(std::uint32_t width, std::uint32_t height, const std::uint8_t* pixels)
{
    TDeviceLockScope lock;
    if (m_texture == nullptr)
        return false;
    return UploadLocked(width, height, pixels);
}

// Needs a non-null m_texture, which Upload and Unlock both test first. The level is unlocked
// before the conversion result is returned, so a format that ConvertPixels refuses does not leave
// it locked.
bool TDxTextureData::UploadLocked(std::uint32_t width, std::uint32_t height, const std::uint8_t* pixels)
{
    if (IsCancelledLoaderThread())
        return false;
    D3DLockedRect locked{};
    if (!Check(m_texture->LockRect(0, &locked, nullptr, HasFlag(Dynamic) ? D3DLOCK_DISCARD : 0), __LINE__))
        return false;
    D3DSurfaceDesc desc{};
    Check(m_texture->GetLevelDesc(0, &desc), __LINE__);
    const bool converted = ConvertPixels(desc.Format, locked.pBits, locked.Pitch, desc.Width, desc.Height,
                                         pixels, width, height, HasFlag(Alpha));
    if (!Check(m_texture->UnlockRect(0), __LINE__))
        return false;
    return converted;
}

bool TDxTextureData::BeginLock(D3DSurfaceDesc& desc)
{
    if (m_texture == nullptr || !Check(m_texture->GetLevelDesc(0, &desc), __LINE__))
        return false;
    // Set back for each new lock; otherwise a writable lock after a read-only one would lose its
    // converted pixels at Unlock.
    m_readOnlyLock = false;
    return true;
}

// On success pitch counts pixels, not bytes, and the caller owes one Unlock; on false there is
// nothing to unlock. A render target ignores mode and is read only.
bool TDxTextureData::Lock(std::uint32_t*& pixels, std::int32_t& pitch, std::int32_t mode)
{
    D3DSurfaceDesc desc{};
    if (!BeginLock(desc))
        return false;
    return HasFlag(RenderTarget) ? LockRenderTarget(desc, pixels, pitch, 0, desc.Height)
                                 : LockTexture(desc, pixels, pitch, mode);
}

bool TDxTextureData::LockRows(std::uint32_t*& pixels, std::int32_t& pitch, std::uint32_t firstRow,
                              std::uint32_t rowCount)
{
    D3DSurfaceDesc desc{};
    if (!BeginLock(desc))
        return false;
    // A plain texture ignores the row range: the whole first level is locked and pixels points at
    // row 0.
    if (!HasFlag(RenderTarget))
        return LockTexture(desc, pixels, pitch, TTexture::LockReadOnly);
    // firstRow is limited first so that the unsigned subtraction cannot wrap. With 256 rows, a
    // start of 200 and a count of 100 give 56 rows; a start of 300 gives none.
    firstRow = std::min(firstRow, desc.Height);
    return LockRenderTarget(desc, pixels, pitch, firstRow, std::min(rowCount, desc.Height - firstRow));
}

bool TDxTextureData::LockRenderTarget(const D3DSurfaceDesc& desc, std::uint32_t*& pixels, std::int32_t& pitch,
                                      std::uint32_t firstRow, std::uint32_t rowCount)
{
    D3DDevice* device = Device();
    if (device == nullptr)
        return false;
    // A render target is only ever read: nothing goes back at Unlock.
    m_readOnlyLock = true;
    if (m_readBack == nullptr)
    {
        if (!Check(device->CreateOffscreenPlainSurface(static_cast<std::uint32_t>(storageWidth),
                                                       static_cast<std::uint32_t>(storageHeight), desc.Format,
                                                       D3DPOOL_SYSTEMMEM, &m_readBack),
                   __LINE__))
            return false;
        // No clearing: every read-back below overwrites the rows that the lock is for.
    }
    D3DSurface* level = nullptr;
    if (!Check(m_texture->GetSurfaceLevel(0, &level), __LINE__))
        return false;
    const D3DResult copied = device->GetRenderTargetRows(level, m_readBack, firstRow, rowCount);
    // GetSurfaceLevel added a reference; it is given back before the copy's result is tested, so a
    // failed copy does not leak it.
    level->Release();
    if (!Check(copied, __LINE__))
        return false;

    TDeviceLockScope lock;
    if (IsCancelledLoaderThread())
        return false;
    D3DLockedRect locked{};
    if (!Check(m_readBack->LockRect(&locked, nullptr, D3DLOCK_READONLY), __LINE__))
        return false;
    if (desc.Format == D3DFMT_A8R8G8B8)
    {
        pixels = static_cast<std::uint32_t*>(locked.pBits);
        pitch = locked.Pitch / 4;
        return true;
    }
    const bool extracted = LockThroughBuffer(desc, locked, true, pixels, pitch);
    // The pixels now live in the conversion buffer, so the surface is unlocked at once and Unlock
    // will not touch it.
    Check(m_readBack->UnlockRect(), __LINE__);
    return extracted;
}

bool TDxTextureData::LockTexture(const D3DSurfaceDesc& desc, std::uint32_t*& pixels, std::int32_t& pitch,
                                 std::int32_t mode)
{
    std::uint32_t lockFlags = 0;
    switch (mode)
    {
    case TTexture::LockReadWrite:
        break;
    case TTexture::LockReadOnly:
        lockFlags = D3DLOCK_READONLY;
        m_readOnlyLock = true;
        break;
    // A write-only caller has to fill the whole picture: a discarded level holds undefined data,
    // and the conversion buffer starts as zeros that Unlock writes over the old pixels.
    case TTexture::LockWriteOnly:
        lockFlags = HasFlag(Dynamic) ? D3DLOCK_DISCARD : 0;
        break;
    default:
        return false;
    }
    D3DLockedRect locked{};
    if (!Check(m_texture->LockRect(0, &locked, nullptr, lockFlags), __LINE__))
        return false;
    if (desc.Format == D3DFMT_A8R8G8B8)
    {
        pixels = static_cast<std::uint32_t*>(locked.pBits);
        pitch = locked.Pitch / 4;
        return true;
    }
    const bool extracted = LockThroughBuffer(desc, locked, mode != TTexture::LockWriteOnly, pixels, pitch);
    Check(m_texture->UnlockRect(0), __LINE__);
    return extracted;
}

bool TDxTextureData::LockThroughBuffer(const D3DSurfaceDesc& desc, const D3DLockedRect& locked, bool fill,
                                       std::uint32_t*& pixels, std::int32_t& pitch)
{
    const std::uint32_t width = static_cast<std::uint32_t>(storageWidth);
    const std::uint32_t height = static_cast<std::uint32_t>(storageHeight);
    m_conversion.assign(static_cast<std::size_t>(width) * height * 4, 0);
    if (fill && !ExtractSurface(desc.Format, width, height, HasFlag(Alpha), m_conversion.data(), locked))
    {
        m_conversion.clear();
        return false;
    }
    // Set only once the buffer is ready: this sends Unlock to the buffer instead of to a locked
    // surface.
    m_converting = true;
    pixels = reinterpret_cast<std::uint32_t*>(m_conversion.data());
    pitch = storageWidth;
    return true;
}

// Call it once after a successful Lock or LockRows. Converted pixels are uploaded at storage size
// unless the lock was read only. Pixels handed out in place need only the unlocking of what was
// locked: the read-back surface for a render target, the texture's first level otherwise.
void TDxTextureData::Unlock()
{
    if (m_converting)
    {
        if (!m_readOnlyLock && m_texture != nullptr)
            UploadLocked(static_cast<std::uint32_t>(storageWidth), static_cast<std::uint32_t>(storageHeight),
                         m_conversion.data());
        m_conversion.clear();
        m_converting = false;
    }
    else if (m_readBack != nullptr && HasFlag(RenderTarget))
    {
        Check(m_readBack->UnlockRect(), __LINE__);
    }
    else if (m_texture != nullptr)
    {
        Check(m_texture->UnlockRect(0), __LINE__);
    }
}

void TDxTextureData::Clear()
{
    if (m_texture == nullptr || HasFlag(RenderTarget))
        return;
    TDeviceLockScope lock;
    if (IsCancelledLoaderThread())
        return;
    std::uint32_t* pixels = nullptr;
    std::int32_t pitch = 0;
    if (!Lock(pixels, pitch, TTexture::LockWriteOnly))
    {
        Log("TDxTextureData::Clear failed to lock");
        return;
    }
    // pitch is in pixels, so the pointer steps by whole pixels while the length for memset is in
    // bytes. The loop covers the picture, not the storage beyond it.
    for (std::uint32_t y = 0; y < imageHeight; ++y)
        std::memset(pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch), 0,
                    static_cast<std::size_t>(imageWidth) * 4);
    Unlock();
}

void TDxTextureData::Blit(std::int32_t x, std::int32_t y, const TRect* rect,
                          const std::shared_ptr<TTexture>& destination)
{
    if (destination == nullptr)
        return;
    // When the source is a render target, Lock opens another TDeviceLockScope on this thread, so
    // the device lock has to be re-entrant.
    TDeviceLockScope lock;
    if (IsCancelledLoaderThread())
        return;
    std::uint32_t* source = nullptr;
    std::int32_t sourcePitch = 0;
    if (!Lock(source, sourcePitch, TTexture::LockReadOnly))
        return;
    std::uint32_t* target = nullptr;
    std::int32_t targetPitch = 0;
    if (!destination->Lock(target, targetPitch, TTexture::LockReadWrite))
    {
        Unlock();
        return;
    }
    // Source pixel (column, row) lands at (column + dx, row + dy), kept within both pictures.
    const TRect image(0, 0, static_cast<std::int32_t>(imageWidth), static_cast<std::int32_t>(imageHeight));
    const TRect wanted = rect != nullptr ? *rect : image;
    const std::int64_t dx = static_cast<std::int64_t>(x) - wanted.left;
    const std::int64_t dy = static_cast<std::int64_t>(y) - wanted.top;
    const TRect area = TRect::Intersect(wanted, image);
    // Copying a whole 64-wide picture to x = -10 gives dx = -10: left becomes 10, and source
    // column 10 lands in target column 0. The offsets are 64-bit so that far-off positions cannot
    // overflow; where left reaches right nothing is copied.
    const std::int64_t left = std::max<std::int64_t>(area.left, -dx);
    const std::int64_t top = std::max<std::int64_t>(area.top, -dy);
    const std::int64_t right = std::min<std::int64_t>(area.right, destination->GetWidth() - dx);
    const std::int64_t bottom = std::min<std::int64_t>(area.bottom, destination->GetHeight() - dy);
    for (std::int64_t row = top; row < bottom; ++row)
        for (std::int64_t column = left; column < right; ++column)
            target[(row + dy) * targetPitch + column + dx] = source[row * sourcePitch + column];
    destination->Unlock();
    Unlock();
}

void TDxTextureData::PreLoad()
{
    if (m_texture != nullptr)
        m_texture->PreLoad();
}

void TDxTextureData::Restore()
{
    // A texture loaded from a file is loaded again from it.
    if (name.NotEmpty() && !HasFlag(RetainPixels))
        return;
    // A texture that still exists is kept. Create also returns true without a usable device, hence
    // the null test before the retained pixels are uploaded.
    if (m_texture == nullptr && !Create(imageWidth, imageHeight, true))
    {
        Log(TString("TDxTextureData::Restore: Failed to restore %dx%d texture (%d,%d)") %
            static_cast<int>(imageWidth) % static_cast<int>(imageHeight) % storageWidth % storageHeight);
        if (TRendererState::GetPublished() != nullptr)
            TRenderer::GetInstance().SetOption("failure", "texture:create");
        return;
    }
    if (HasFlag(RetainPixels) && m_texture != nullptr && !retainedPixels.empty())
        Upload(imageWidth, imageHeight, retainedPixels.data());
}

} // namespace HV50
