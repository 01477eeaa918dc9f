/*
 * Implements a texture that owns its pixels through m_data, made from a picture file, from a
 * picture and a mask, or blank. File textures are registered by name and filled either on request
 * or by the first query that needs their contents, through EnsureLoaded. Pixel access goes through
 * LockData and Unlock, which hold the renderer's device lock for as long as the pixels are mapped.
 * Drawing builds one quad and sends it through the renderer's default 2D effect; without a live
 * renderer it does nothing.
 */
#include "core/render/TSurfaceTexture.h"

#include "compat/D3DTypes.h"
#include "core/assets/AssetKinds.h"
#include "core/assets/TAssetManager.h"
#include "core/base/Log.h"
#include "core/base/Settings.h"
#include "core/base/TColor.h"
#include "core/base/TMutex.h"
#include "core/base/TThreadNumber.h"
#include "core/render/DeviceLock.h"
#include "core/render/JpegCodec.h"
#include "core/render/PngCodec.h"
#include "core/render/QuadBuilder.h"
#include "core/render/T2dEffect.h"
#include "core/render/TDrawSpec.h"
#include "core/render/TDxTextureData.h"
#include "core/render/TRenderer.h"
#include "core/render/TRendererState.h"
#include "core/render/TVertexArray.h"
#include "core/render/TextureGetters.h"

#include <algorithm>
#include <cstdint>

namespace HV50
{

namespace
{

bool IsMainThread()
{
    return GetCurrentThreadNumber() == 0;
}

// The renderer while one exists; texture code never creates it.
TRenderer* LiveRenderer()
{
    return TRendererState::GetPublished() != nullptr ? &TRenderer::GetInstance() : nullptr;
}

// True when the quad lies wholly outside the clip rectangle (setting "softwaretextureculling").
bool CulledByClip(const TRenderer& renderer, const TVertexColorUv vertices[4])
{
    // Read once, at the first call; changing the setting later has no effect.
    static const bool culling = GetSettingBool("softwaretextureculling");
    TRect clip = renderer.GetClipRect();
    // A clip rectangle without width is taken as no clipping, so nothing is culled.
    if (!culling || clip.left >= clip.right)
        return false;
    const TRect viewport = renderer.GetViewport();
    // The vertices are relative to the viewport, so the clip rectangle is moved there too: a clip
    // from 100 to 300 with the viewport at 50 becomes 50 to 250.
    clip = TRect(clip.left - viewport.left, clip.top - viewport.top, clip.right - viewport.left,
                 clip.bottom - viewport.top);
    // The bounds are taken over all four corners because the quad may be rotated.
    float left = vertices[0].x, right = vertices[0].x, top = vertices[0].y, bottom = vertices[0].y;
    for (int i = 1; i < 4; ++i)
    {
        left = std::min(left, vertices[i].x);
        right = std::max(right, vertices[i].x);
        top = std::min(top, vertices[i].y);
        bottom = std::max(bottom, vertices[i].y);
    }
    return left > static_cast<float>(clip.right) || right < static_cast<float>(clip.left) ||
           top > static_cast<float>(clip.bottom) || bottom < static_cast<float>(clip.top);
}

std::shared_ptr<TAsset> FindTextureAsset(const TString& fileName)
{
    return GetTexture(fileName);
}

} // namespace

const void* TSurfaceTexture::ClassId()
{
    // The address serves as the class identity; the value is not used.
    static const char id = 0;
    return &id;
}

bool TSurfaceTexture::IsKindOf(const void* classId) const
{
    return classId == ClassId() || TTexture::IsKindOf(classId);
}

TSurfaceTexture::TSurfaceTexture() : m_data(std::make_unique<TDxTextureData>()) {}

TSurfaceTexture::~TSurfaceTexture()
{
    // Gives back the device lock if the texture dies while still locked.
    Unlock();
    if (m_data->name.IsEmpty())
        if (TAssetManager* manager = GetAssetManager())
            manager->RemoveAsset(MakeAnonymousName(this));
}

// Derived from the object's address, so the destructor arrives at the same key as CreateNamed
// without storing it. An object at 0x1a2b gives "1a2b:tex:r".
TString TSurfaceTexture::MakeAnonymousName(const TSurfaceTexture* texture)
{
    return TString::Printf("%lx:tex:r",
                           static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(texture)));
}

void TSurfaceTexture::RegisterAssetKind()
{
    SetAssetFinder(TAssetKind::Texture, &FindTextureAsset);
}

// The name is only the registration key here. m_data->name stays empty until the caller sets it,
// and an empty one marks a texture with no file behind it.
std::shared_ptr<TSurfaceTexture> TSurfaceTexture::CreateNamed(const TString& name, bool unregistered)
{
    std::shared_ptr<TSurfaceTexture> texture(new TSurfaceTexture());
    if (!unregistered)
        if (TAssetManager* manager = GetAssetManager())
            manager->AddAsset(name.IsEmpty() ? MakeAnonymousName(texture.get()) : name, texture, false);
    return texture;
}

std::shared_ptr<TTexture> TSurfaceTexture::FindOrLoad(const TString& name, bool wait)
{
    if (ResolveFileName(name).IsEmpty())
        return nullptr;
    if (std::shared_ptr<TTexture> found = FindTexture(name))
        return found;
    const int question = name.FindChar('?');
    // A name such as "ship?noqueue" asks for a texture that is neither registered nor requested
    // here; it loads at the first query that calls EnsureLoaded.
    const bool noQueue = question >= 0 && name.Find("noqueue", 0, question) >= 0;
    const std::shared_ptr<TSurfaceTexture> texture = CreateNamed(name, noQueue);
    // Set before the request, because Load reads the file name from m_data.
    texture->m_data->name = name;
    texture->m_data->SetFlag(TTextureData::AutoAlpha, true);
    if (!noQueue)
        texture->RequestLoad(wait);
    // Only a caller that waits learns of a failure as null. The others get the texture at once,
    // and its load may still fail later.
    if (wait && texture->GetLoadState() == LoadFailed)
        return nullptr;
    return texture;
}

std::shared_ptr<TTexture> TSurfaceTexture::FindOrLoadMasked(const TString& name, const TString& maskName,
                                                            bool wait)
{
    if (ResolveFileName(name).IsEmpty() || ResolveFileName(maskName).IsEmpty())
        return nullptr;
    // The mask is part of the key, so one picture with two masks makes two assets: "a" with mask
    // "b" is found as "a?mask=b". The data below keeps the two names apart, as Load passes them on
    // separately.
    const TString key = name + "?mask=" + maskName;
    if (std::shared_ptr<TTexture> found = FindTexture(key))
        return found;
    const std::shared_ptr<TSurfaceTexture> texture = CreateNamed(key, false);
    texture->m_data->SetFlag(TTextureData::Alpha, true);
    texture->m_data->name = name;
    texture->m_data->maskName = maskName;
    // Without waiting, no load is requested here; the first query that needs the contents triggers
    // it.
    if (wait)
    {
        if (texture->GetLoadState() != Loaded)
            texture->LoadAndWait();
        if (texture->GetLoadState() != Loaded)
            return nullptr;
    }
    return texture;
}

// Makes a loaded texture without a file. The kind is translated into flags, and a kind may set
// more than one: KindRetainedDynamic sets both Dynamic and RetainPixels. Answers null when the
// storage cannot be created.
std::shared_ptr<TSurfaceTexture> TSurfaceTexture::CreateBlank(std::uint32_t width, std::uint32_t height,
                                                              bool alpha, std::int32_t kind,
                                                              bool unregistered, bool clear)
{
    const std::shared_ptr<TSurfaceTexture> texture = CreateNamed(TString(), unregistered);
    TTextureData& data = *texture->m_data;
    data.SetFlag(TTextureData::Alpha, alpha);
    data.SetFlag(TTextureData::RenderTarget, kind == KindRenderTarget);
    data.SetFlag(TTextureData::Dynamic, kind == KindDynamic || kind == KindRetainedDynamic);
    data.SetFlag(TTextureData::Slow, kind == KindSlow);
    data.SetFlag(TTextureData::RetainPixels, kind == KindRetained || kind == KindRetainedDynamic);
    if (!data.Create(width, height, clear))
        return nullptr;
    // Needs the sizes that Create has just set. Marking the texture as loaded keeps EnsureLoaded
    // from trying to read a file that does not exist.
    texture->UpdateUvScale();
    texture->OnLoaded();
    texture->MarkLoaded();
    return texture;
}

// Acts on NotLoaded alone, so a texture whose load failed is not tried again by each query.
void TSurfaceTexture::EnsureLoaded() const
{
    // Loading is the lazy filling of a texture that answers queries: the object stays the same.
    if (GetLoadState() == NotLoaded)
        const_cast<TSurfaceTexture*>(this)->LoadAndWait();
}

void TSurfaceTexture::UpdateUvScale()
{
    TTextureData& data = *m_data;
    const bool same = data.imageWidth == static_cast<std::uint32_t>(data.storageWidth) &&
                      data.imageHeight == static_cast<std::uint32_t>(data.storageHeight);
    data.SetFlag(TTextureData::Scaled, !same);
    // The old scales may stay, since GetUvRect does not read them while the Scaled flag is off.
    if (same)
        return;
    // The part of the storage the image covers: 100 pixels in a storage 128 wide give 0.78125.
    // Empty storage gives 1 and avoids a division by zero.
    data.uScale = data.storageWidth > 0
                      ? static_cast<float>(data.imageWidth) / static_cast<float>(data.storageWidth)
                      : 1.0f;
    data.vScale = data.storageHeight > 0
                      ? static_cast<float>(data.imageHeight) / static_cast<float>(data.storageHeight)
                      : 1.0f;
}

void TSurfaceTexture::Unload()
{
    m_data->ReleaseDeviceObjects();
}

void TSurfaceTexture::Reload()
{
    m_data->Restore();
    // A blank texture has no name and so no file to read again; one that retains its pixels is
    // left to Restore.
    if (m_data->name.NotEmpty() && !m_data->HasFlag(TTextureData::RetainPixels))
        RequestLoad(false);
}

bool TSurfaceTexture::Load()
{
    // Copies, so that LoadFromFile is not handed references into the object it is filling.
    const TString name = m_data->name;
    const TString maskName = m_data->maskName;
    if (!m_data->LoadFromFile(name, maskName))
        return false;
    UpdateUvScale();
    OnLoaded();
    return true;
}

void TSurfaceTexture::Draw(const TDrawSpec& spec)
{
    EnsureLoaded();
    TRenderer* renderer = LiveRenderer();
    if (renderer == nullptr || !renderer->IsIn2d() || IsSlow())
        return;
    TVec2 corners[4];
    TVec2 uv[2];
    GetQuad(spec, corners, uv);
    TVertexColorUv vertices[4];
    BuildSpriteQuad(vertices, corners, uv, spec.alpha, spec.red, spec.green, spec.blue);
    // Tested before the effect is touched, so a culled sprite leaves the effect's texture and
    // blend mode alone.
    if (CulledByClip(*renderer, vertices))
        return;

    const std::shared_ptr<T2dEffect> effect = renderer->GetDefault2dEffect();
    // SharedFromThis requires the texture to be owned by a shared_ptr, as those from CreateNamed
    // are.
    effect->SetTexture(std::static_pointer_cast<TTexture>(SharedFromThis()));
    // The effect is shared by other 2D drawing, so an overridden blend mode is put back after the
    // draw. An override of -1 means none.
    const std::int32_t blendMode = effect->GetBlendMode();
    if (spec.blendOverride != -1)
        effect->SetBlendMode(spec.blendOverride);
    renderer->DrawVertices(D3DPT_TRIANGLEFAN, TVertexArray::CreateColorUv2d(vertices, 4));
    if (spec.blendOverride != -1)
        effect->SetBlendMode(blendMode);
}

// Trims the source area to this image and to what fits in the destination, then leaves the copy to
// m_data. A null rect means the whole image.
void TSurfaceTexture::CopyTo(std::int32_t x, std::int32_t y, const TRect* rect,
                             const std::shared_ptr<TTexture>& destination)
{
    EnsureLoaded();
    if (destination == nullptr)
        return;
    TDeviceLockScope lock;
    TRenderer* renderer = LiveRenderer();
    // Pixels cannot be copied while the main thread draws a frame.
    if (renderer != nullptr && renderer->IsDrawing() && IsMainThread())
        return;
    const TTextureData& data = *m_data;
    const TRect image(0, 0, static_cast<std::int32_t>(data.imageWidth),
                      static_cast<std::int32_t>(data.imageHeight));
    TRect area = rect != nullptr ? TRect::Intersect(*rect, image) : image;
    if (x < 0)
    {
        // Pixels left of the destination are cut from the source: x = -10 moves the left edge from
        // 0 to 10 and the copy starts at 0. The top edge is treated alike.
        area.left -= x;
        x = 0;
    }
    if (y < 0)
    {
        area.top -= y;
        y = 0;
    }
    // With a destination 64 wide, x = 50 and a left edge of 10, the right edge can be at most 24.
    // The sum is done in 64 bits so that it cannot overflow.
    area.right = static_cast<std::int32_t>(std::min<std::int64_t>(
        area.right, area.left + static_cast<std::int64_t>(destination->GetWidth()) - x));
    area.bottom = static_cast<std::int32_t>(std::min<std::int64_t>(
        area.bottom, area.top + static_cast<std::int64_t>(destination->GetHeight()) - y));
    m_data->Blit(x, y, &area, destination);
}

bool TSurfaceTexture::Lock(std::uint32_t*& pixels, std::int32_t& pitch, std::int32_t mode)
{
    return LockData(mode, [&] { return m_data->Lock(pixels, pitch, mode); });
}

bool TSurfaceTexture::LockRows(std::uint32_t*& pixels, std::int32_t& pitch, std::uint32_t firstRow,
                               std::uint32_t rowCount)
{
    // Rows are locked for reading only, which is why this also works on render targets.
    return LockData(LockReadOnly, [&] { return m_data->LockRows(pixels, pitch, firstRow, rowCount); });
}

// The common path of Lock and LockRows. On success the device lock stays held until Unlock, so
// each successful lock needs its Unlock soon; on failure it is released here. A second lock on a
// locked texture is refused.
bool TSurfaceTexture::LockData(std::int32_t mode, const std::function<bool()>& lockData)
{
    if (IsLocked())
        return false;
    // Other threads do not start a load here and lock the data in whatever state it is.
    if (IsMainThread())
        EnsureLoaded();
    if (IsRenderTarget() && mode != LockReadOnly)
        return false;
    TMutex* deviceLock = GetDeviceLock();
    if (deviceLock != nullptr)
        deviceLock->Lock();
    const bool locked = lockData();
    m_data->SetState(TTextureData::Locked, locked);
    // Remembered rather than asked for again, so Unlock releases exactly the mutex taken here. It
    // is null when there was none to take.
    if (locked)
        m_heldDeviceLock = deviceLock;
    else if (deviceLock != nullptr)
        deviceLock->Unlock();
    return locked;
}

void TSurfaceTexture::Unlock()
{
    if (!IsLocked())
        return;
    m_data->SetState(TTextureData::Locked, false);
    // The data is unmapped before the device lock is let go, so no other holder of the lock gets
    // in between.
    m_data->Unlock();
    if (m_heldDeviceLock != nullptr)
        m_heldDeviceLock->Unlock();
    m_heldDeviceLock = nullptr;
}

bool TSurfaceTexture::IsLocked() const
{
    return m_data->HasState(TTextureData::Locked);
}

std::uint32_t TSurfaceTexture::GetWidth() const
{
    // A size already known is answered without triggering a load.
    if (m_data->imageWidth == 0)
        EnsureLoaded();
    return m_data->imageWidth;
}

std::uint32_t TSurfaceTexture::GetHeight() const
{
    if (m_data->imageHeight == 0)
        EnsureLoaded();
    return m_data->imageHeight;
}

TString TSurfaceTexture::GetName() const
{
    return m_data->name;
}

bool TSurfaceTexture::IsSlow() const
{
    EnsureLoaded();
    return m_data->HasFlag(TTextureData::Slow);
}

bool TSurfaceTexture::IsRenderTarget() const
{
    // Unlike IsSlow and HasAlpha this does not load, so it can be asked at any time without side
    // effects.
    return m_data->HasFlag(TTextureData::RenderTarget);
}

bool TSurfaceTexture::HasAlpha() const
{
    EnsureLoaded();
    return m_data->HasFlag(TTextureData::Alpha);
}

bool TSurfaceTexture::NoRotate() const
{
    return m_data->HasState(TTextureData::NoRotate);
}

void TSurfaceTexture::Clear()
{
    EnsureLoaded();
    // LockData refuses to map a render target for writing, so it is cleared by drawing a
    // transparent rectangle into it instead.
    if (IsRenderTarget())
        ClearRenderTarget();
    else
        m_data->Clear();
}

void TSurfaceTexture::ClearRenderTarget()
{
    if (TRenderer* renderer = LiveRenderer())
        renderer->FillRect(
            TRect(0, 0, static_cast<std::int32_t>(GetWidth()), static_cast<std::int32_t>(GetHeight())),
            TColor(0.0f, 0.0f, 0.0f, 0.0f), std::static_pointer_cast<TTexture>(SharedFromThis()));
}

bool TSurfaceTexture::Save(const TString& fileName, float quality)
{
    TDeviceLockScope lock;
    EnsureLoaded();
    // The extension is looked for anywhere in the name and .jpg wins, so "a.jpg.png" is written as
    // JPEG.
    const bool jpeg = fileName.Find(".jpg") >= 0;
    if (!jpeg && fileName.Find(".png") < 0)
    {
        Log("TSurfaceTexture::Save only supports .jpg and .png files");
        return false;
    }
    std::uint32_t* pixels = nullptr;
    std::int32_t pitch = 0;
    if (!Lock(pixels, pitch, LockReadOnly))
        return false;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(pixels);
    // The pitch counts 32-bit pixels and the codecs take bytes: 128 becomes 512. Passing the image
    // size with the storage pitch leaves the padding out of the file.
    const auto pitchBytes = static_cast<std::uint32_t>(pitch) * 4;
    const TTextureData& data = *m_data;
    const bool saved = jpeg
                           ? SaveJpeg(fileName, quality, data.imageWidth, data.imageHeight, pitchBytes, bytes)
                           : SavePng(fileName, bytes, data.imageWidth, data.imageHeight, pitchBytes);
    Unlock();
    return saved;
}

// False means the image fills its storage, and the outputs are left untouched. Otherwise they hold
// an origin and an extent, not two corners. Nothing is loaded here, so the flag is meaningful only
// after UpdateUvScale has run.
bool TSurfaceTexture::GetUvRect(float& uOrigin, float& vOrigin, float& uExtent, float& vExtent,
                                bool& rotated) const
{
    const TTextureData& data = *m_data;
    if (!data.HasFlag(TTextureData::Scaled))
        return false;
    uOrigin = 0.0f;
    vOrigin = 0.0f;
    uExtent = data.uScale;
    vExtent = data.vScale;
    rotated = false;
    return true;
}

void TSurfaceTexture::GetStorageSize(std::uint32_t& width, std::uint32_t& height) const
{
    EnsureLoaded();
    width = static_cast<std::uint32_t>(m_data->storageWidth);
    height = static_cast<std::uint32_t>(m_data->storageHeight);
}

// Does not load the texture, so callers such as SetCursorImage do that first.
D3DBaseTexture* TSurfaceTexture::GetD3DTexture() const
{
    return m_data->GetDeviceTexture();
}

} // namespace HV50
