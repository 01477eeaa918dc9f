/*
 * Finds or creates animated textures by name, loads them and draws the selected frame. A request
 * passes from the file check to the asset registry and, for a new name, to Create, which registers
 * the texture before its load is requested. Load then reads the file, gets the whole image and
 * cuts the frames, each step using what the one before stored. Frame queries go through GetData,
 * which loads on demand, and the draw uses the index SetFrame stored last, so users sharing a
 * texture must select their frame right before each use.
 */
#include "core/anim/TAnimatedTexture.h"

#include "core/anim/TKeyFramedAnimation.h"
#include "core/assets/AssetKinds.h"
#include "core/assets/TAssetManager.h"
#include "core/base/TMat3.h"
#include "core/files/VirtualPaths.h"
#include "core/render/TDrawSpec.h"

#include <string_view>

namespace HV50
{

namespace
{

// The text of an option after its "key=", up to the next "?" or ",".
TString OptionValue(const TString& options, const char* key)
{
    // For "?image=a.png,norotate" and "image=", the key is at 1, the value starts at 7 and the
    // comma is at 12, which gives "a.png". A value that ends the text has no delimiter, and the
    // length -1 then takes the rest.
    const int at = options.Find(key);
    if (at < 0)
        return TString();
    const int start = at + TString(key).Length();
    const int end = options.FindOneOf("?,", start);
    return options.Substr(start, end < 0 ? -1 : end - start);
}

TString OptionsOf(const TString& name)
{
    // The "?" stays at the front of the result; a name without one gives an empty text, in which
    // the option searches find nothing.
    const int question = name.FindChar('?');
    return question < 0 ? TString() : name.Substr(question);
}

} // namespace

const void* TAnimatedTexture::ClassId()
{
    // Only the address matters: it is unique to this class in the process, and the value behind it
    // is not read.
    static const char id = 0;
    return &id;
}

TAnimatedTexture::TAnimatedTexture(const TString& name) : m_data(std::make_unique<TAnimatedTextureData>(name))
{
}

TAnimatedTexture::~TAnimatedTexture() = default;

bool TAnimatedTexture::IsKindOf(const void* classId) const
{
    // Asking the base class as well lets the texture answer to the ids of the classes it derives
    // from.
    return classId == ClassId() || TFramedTexture::IsKindOf(classId);
}

bool TAnimatedTexture::FindAnimationFile(const TString& name)
{
    TString base = StripAssetOptions(name);
    // Index keys are lower-case; a "::" path names the file system as it is.
    if (base.Find("::") != 0)
        base.ToLower();
    const std::string_view text = base.c_str();
    // "hero" is looked up as "hero.xml", while a name already ending in ".xml" is taken unchanged.
    // XML comes first, so an ".anm" file counts only when no XML file exists and the setting
    // allows it.
    if (FileExists(text.ends_with(".xml") ? base : base + ".xml"))
        return true;
    const TString anm = text.ends_with(".anm") ? base : base + ".anm";
    return ReadsOldScript() && FileExists(anm);
}

std::shared_ptr<TAnimatedTexture> TAnimatedTexture::GetAnimatedTexture(const TString& name, bool wait)
{
    if (!FindAnimationFile(name))
        return nullptr;
    TAssetManager* manager = GetAssetManager();
    if (manager != nullptr)
    {
        // The kind is checked before the static cast, because another sort of asset may be
        // registered under the same name. Such an asset is passed over and a new texture is
        // created.
        const std::shared_ptr<TAsset> found = manager->FindAsset(name);
        if (found != nullptr && found->IsKindOf(ClassId()))
            return std::static_pointer_cast<TAnimatedTexture>(found);
    }
    const TString options = OptionsOf(name);
    // This test comes before Create, so a mask that cannot be resolved leaves no half-made texture
    // in the registry.
    if (options.Find("mask=") >= 0 && ResolveFileName(OptionValue(options, "mask=")).IsEmpty())
        return nullptr;
    const std::shared_ptr<TAnimatedTexture> texture = Create(name, wait);
    // Create requests no load for a "proxyload" name, so a waiting caller needs GetData to trigger
    // it.
    if (wait)
        texture->GetData();
    return texture;
}

std::shared_ptr<TAnimatedTexture> TAnimatedTexture::Create(const TString& name, bool wait)
{
    // The constructor is private, which rules out std::make_shared here.
    std::shared_ptr<TAnimatedTexture> texture(new TAnimatedTexture(name));
    if (TAssetManager* manager = GetAssetManager())
        manager->AddAsset(name, texture, true);
    const TString options = OptionsOf(name);
    TAnimatedTextureData& data = *texture->m_data;
    // The flags and the image override must be set before RequestLoad, since Load runs on the
    // loader thread and reads them.
    data.keepSurface = options.Find("keepsurface") >= 0;
    data.noRotate = options.Find("norotate") >= 0;
    if (options.Find("image=") >= 0)
        texture->m_imageOverride = OptionValue(options, "image=");
    data.imageName = texture->m_imageOverride;
    if (options.Find("proxyload") < 0)
        texture->RequestLoad(wait);
    return texture;
}

void TAnimatedTexture::RegisterAssetKind()
{
    SetAssetFinder(TAssetKind::AnimatedTexture,
                   [](const TString& fileName) -> std::shared_ptr<TAsset>
                   { return GetAnimatedTexture(fileName, false); });
}

bool TAnimatedTexture::Load()
{
    // The order matters: the file supplies the image name and folder, LoadImage needs both, and
    // the frames can be checked only against an image that is loaded. No mask override is passed,
    // so the mask name comes from the file.
    if (!LoadAnimationFile(m_imageOverride, TString()) || !LoadImage() || !m_data->FramesFitWholeImage())
        return false;
    // With "proxyload" the frame list stays without textures until CreateFrameTextures collects
    // them by name.
    if (OptionsOf(m_data->assetName).Find("proxyload") < 0)
        m_data->CreateFrameProxies();
    return true;
}

void TAnimatedTexture::EnsureLoaded() const
{
    // Loading fills the data of the same object, so the const queries may trigger it.
    auto* self = const_cast<TAnimatedTexture*>(this);
    // Only NotLoaded starts a load. Any other state passes through, LoadFailed included, so
    // callers must still cope with an empty frame list.
    if (GetLoadState() == NotLoaded)
        self->LoadAndWait();
    if (m_data->companion != nullptr && m_data->companion->GetLoadState() == NotLoaded)
        m_data->companion->LoadAndWait();
}

TAnimatedTextureData& TAnimatedTexture::GetData()
{
    EnsureLoaded();
    return *m_data;
}

const TAnimFrame* TAnimatedTexture::FrameAt(std::int32_t index)
{
    // The pointer returned below points into the frames vector and is valid only until the frames
    // are replaced.
    const TAnimatedTextureData& data = GetData();
    if (index < 0 || index >= static_cast<std::int32_t>(data.frames.size()))
        return nullptr;
    return &data.frames[static_cast<std::size_t>(index)];
}

std::shared_ptr<TTexture> TAnimatedTexture::GetCurrentFrameTexture()
{
    const TAnimatedTextureData& data = GetData();
    const std::int32_t current = data.currentFrame;
    // Both lists are checked because they can differ in length: the frames are read first and
    // their textures are made later, or not at all under "proxyload".
    if (current < 0 || current >= static_cast<std::int32_t>(data.frameTextures.size()) ||
        current >= static_cast<std::int32_t>(data.frames.size()))
        return nullptr;
    return data.frameTextures[static_cast<std::size_t>(current)];
}

std::int32_t TAnimatedTexture::GetFrameCount()
{
    return static_cast<std::int32_t>(GetData().frames.size());
}

void TAnimatedTexture::SetFrame(std::int32_t index)
{
    // With 4 frames, -1 to 3 are accepted, and -1 selects no frame. Any other index leaves the
    // current frame as it was.
    if (index < -1 || index >= GetFrameCount())
        return;
    m_data->currentFrame = index;
}

TRect TAnimatedTexture::GetFrameRect(std::int32_t index)
{
    const TAnimFrame* frame = FrameAt(index);
    if (frame == nullptr)
        return TRect();
    // Right and bottom are exclusive edges: x 10 with width 32 gives right 42.
    return TRect(frame->x, frame->y, frame->x + frame->width, frame->y + frame->height);
}

TPoint TAnimatedTexture::GetRegistrationPoint(std::int32_t index)
{
    const TAnimFrame* frame = FrameAt(index);
    return frame == nullptr ? TPoint() : TPoint(frame->registrationX, frame->registrationY);
}

std::shared_ptr<TKeyFramedAnimation> TAnimatedTexture::GetTimeline(const TString& name)
{
    const TAnimatedTextureData& data = GetData();
    // Using find rather than the index operator keeps an unknown name from adding an empty entry
    // to the map.
    const auto found = data.timelines.find(name);
    return found == data.timelines.end() ? nullptr : found->second;
}

void TAnimatedTexture::ReleaseWholeImage()
{
    if (m_data->wholeImage == nullptr)
        return;
    // The image is handed over before the member is cleared, as the manager would otherwise get a
    // null pointer. From then on Lock works on the current frame and HasAlpha on the stored flag.
    if (TAssetManager* manager = GetAssetManager())
        manager->ReleaseOnMainThread(m_data->wholeImage);
    m_data->wholeImage.reset();
}

void TAnimatedTexture::CreateFrameTextures()
{
    m_data->CreateFrameTextures();
}

void TAnimatedTexture::Draw(const TDrawSpec& spec)
{
    // Leaving here for -1 also avoids the load that FrameAt would trigger.
    if (m_data->currentFrame == -1)
        return;
    const TAnimFrame* frame = FrameAt(m_data->currentFrame);
    const std::shared_ptr<TTexture> frameTexture = GetCurrentFrameTexture();
    if (frame == nullptr || frameTexture == nullptr)
        return;
    // The caller's spec is constant, so the frame's pivot, transform and alpha go into a copy.
    TDrawSpec copy = spec;
    if (!(spec.flags & TDrawSpec::CustomPivot))
    {
        copy.flags |= TDrawSpec::CustomPivot;
        copy.pivot =
            TVec2(static_cast<float>(frame->registrationX), static_cast<float>(frame->registrationY));
    }
    if (frame->HasTransform())
    {
        const float* t = frame->transform;
        TMat3 own;
        own.Set(t[0], t[1], 0.0f, t[2], t[3], 0.0f, t[4], t[5], 1.0f);
        // The product is written to the copy but read from the original spec, so the output never
        // overwrites an input. The frame's own matrix is the first factor.
        MultiplyMat3(copy.transform, own, spec.transform);
    }
    // The two alphas multiply: 0.5 in the spec and 0.5 in the frame draw at 0.25.
    copy.alpha *= frame->alpha;
    frameTexture->Draw(copy);
}

void TAnimatedTexture::CopyTo(std::int32_t x, std::int32_t y, const TRect* rect,
                              const std::shared_ptr<TTexture>& destination)
{
    if (const std::shared_ptr<TTexture> frame = GetCurrentFrameTexture())
        frame->CopyTo(x, y, rect, destination);
}

bool TAnimatedTexture::Lock(std::uint32_t*& pixels, std::int32_t& pitch, std::int32_t mode)
{
    // GetData runs first, so the whole image read after it is the one the load stored.
    const std::shared_ptr<TTexture> target =
        GetData().wholeImage ? m_data->wholeImage : GetCurrentFrameTexture();
    if (target == nullptr || !target->Lock(pixels, pitch, mode))
        return false;
    // The target is remembered because the current frame or the whole image may change before
    // Unlock, which must release the same texture that was locked.
    m_locked = target;
    return true;
}

void TAnimatedTexture::Unlock()
{
    if (m_locked != nullptr)
        m_locked->Unlock();
    m_locked.reset();
}

std::uint32_t TAnimatedTexture::GetWidth() const
{
    // An index without a frame gives an empty rectangle and so a width of 0. The cast is needed
    // because GetFrameRect may load the texture.
    const TRect rect = const_cast<TAnimatedTexture*>(this)->GetFrameRect(m_data->currentFrame);
    return static_cast<std::uint32_t>(rect.right - rect.left);
}

std::uint32_t TAnimatedTexture::GetHeight() const
{
    const TRect rect = const_cast<TAnimatedTexture*>(this)->GetFrameRect(m_data->currentFrame);
    return static_cast<std::uint32_t>(rect.bottom - rect.top);
}

bool TAnimatedTexture::IsRenderTarget() const
{
    return m_data->wholeImage != nullptr && m_data->wholeImage->IsRenderTarget();
}

bool TAnimatedTexture::HasAlpha() const
{
    // LoadImage stores the flag, so the answer survives the release of the whole image.
    return m_data->wholeImage != nullptr ? m_data->wholeImage->HasAlpha() : m_data->hasAlpha;
}

void TAnimatedTexture::Clear()
{
    // Clearing the whole image affects every frame cut from it, not just the current one.
    if (m_data->wholeImage != nullptr)
        m_data->wholeImage->Clear();
    else if (const std::shared_ptr<TTexture> frame = GetCurrentFrameTexture())
        frame->Clear();
}

bool TAnimatedTexture::Save(const TString& fileName, float quality)
{
    // While the whole image is held, the saved file contains all frames; afterwards it contains
    // only the current one.
    if (m_data->wholeImage != nullptr)
        return m_data->wholeImage->Save(fileName, quality);
    const std::shared_ptr<TTexture> frame = GetCurrentFrameTexture();
    return frame != nullptr && frame->Save(fileName, quality);
}

bool TAnimatedTexture::IsRotated() const
{
    const std::shared_ptr<TTexture> frame = const_cast<TAnimatedTexture*>(this)->GetCurrentFrameTexture();
    return frame != nullptr && frame->IsRotated();
}

} // namespace HV50
