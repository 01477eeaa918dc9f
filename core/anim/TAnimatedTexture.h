#pragma once

#include "core/anim/TAnimatedTextureData.h"
#include "core/base/TPoint.h"
#include "core/render/TFramedTexture.h"

#include <cstdint>
#include <memory>

class TiXmlElement;

namespace HV50
{

class TKeyFramedAnimation;

// A texture asset whose picture is one frame of an animation described by an animation file
// (XML, or with the setting "animreadoldscript" the binary ".anm" format). The frames are
// rectangles of one whole image, drawn through one proxy texture each, so an animation costs one
// upload. The texture also carries the animation's named timelines.
//
// The texture holds one current frame shared by all its users: each user selects its frame
// right before it draws, measures or hit-tests. Load runs on the loader thread; everything else
// on the main thread. Accessors load the texture first (waiting) while it is not loaded.
//
// Name options: "proxyload" (nothing is loaded or cut until first use or an atlas builds it),
// "norotate", "keepsurface", "image=<file>" (the whole image, from the animation's folder). The
// options are passed on to the whole image.
class TAnimatedTexture final : public TFramedTexture
{
public:
    static const void* ClassId();

    // The registered texture of the name, else a new one (loaded before the return with wait);
    // null when no animation file exists for the name or a "mask=" option names no image.
    static std::shared_ptr<TAnimatedTexture> GetAnimatedTexture(const TString& name, bool wait);
    // A new texture registered under the name and its aliases, its load requested unless the
    // name has "proxyload".
    static std::shared_ptr<TAnimatedTexture> Create(const TString& name, bool wait);
    // Whether an animation file exists for the name: the name without options, lower-cased
    // unless it is a "::" path, with ".xml" (or ".anm" under "animreadoldscript").
    static bool FindAnimationFile(const TString& name);
    // Enters GetAnimatedTexture (not waiting) as the asset manager's finder for "xml" and "anm".
    static void RegisterAssetKind();
    // "animreadoldscript" is read once per process; this makes the next read look again.
    static void ResetOldScriptFlag();

    ~TAnimatedTexture() override;

    const char* GetClassName() const override { return "TAnimatedTexture"; }
    bool IsKindOf(const void* classId) const override;

    bool Load() override;
    // Draws the current frame at its registration point (unless the draw spec sets its own pivot),
    // through the frame's transform and alpha. Nothing for no frame or one out of range.
    void Draw(const TDrawSpec& spec) override;
    void CopyTo(std::int32_t x, std::int32_t y, const TRect* rect,
                const std::shared_ptr<TTexture>& destination) override;
    // The whole image's pixels when there is one, else the current frame's.
    bool Lock(std::uint32_t*& pixels, std::int32_t& pitch, std::int32_t mode) override;
    void Unlock() override;
    // The current frame's size; 0 out of range.
    std::uint32_t GetWidth() const override;
    std::uint32_t GetHeight() const override;
    TString GetName() const override { return m_data->assetName; }
    bool IsRenderTarget() const override;
    bool HasAlpha() const override;
    void Clear() override;
    bool Save(const TString& fileName, float quality) override;
    bool IsRotated() const override;
    bool NoRotate() const override { return m_data->noRotate; }

    std::shared_ptr<TTexture> GetCurrentFrameTexture() override;
    std::int32_t GetFrameCount() override;
    void SetFrame(std::int32_t index) override;
    TRect GetFrameRect(std::int32_t index) override;
    std::shared_ptr<TTexture> GetWholeImage() const override { return m_data->wholeImage; }
    bool IsKeepSurface() const override { return m_data->keepSurface; }
    void ReleaseWholeImage() override;
    void CreateFrameTextures() override;

    // The data, loaded first (waiting) while the texture or its companion is not loaded.
    TAnimatedTextureData& GetData();
    // The frame's pivot; (0, 0) out of range.
    TPoint GetRegistrationPoint(std::int32_t index);
    // The timeline of that name, or null.
    std::shared_ptr<TKeyFramedAnimation> GetTimeline(const TString& name);

    // The file readers, run by Load.
    bool LoadAnimationFile(const TString& imageOverride, const TString& maskOverride);
    bool ReadSequenceXml(const TString& path);
    bool ReadAnmFile(const TString& path);
    std::shared_ptr<TKeyFramedAnimation> ReadTimeline(const TiXmlElement& element);
    void CreateDefaultTimeline();
    bool LoadImage();

private:
    explicit TAnimatedTexture(const TString& name);

    // The frame at the index, or null out of range.
    const TAnimFrame* FrameAt(std::int32_t index);
    void StoreTimeline(const std::shared_ptr<TKeyFramedAnimation>& timeline);
    // The setting "animreadoldscript", read once per process.
    static bool ReadsOldScript();
    // Loads (waiting) while not loaded; for the const queries.
    void EnsureLoaded() const;

    std::unique_ptr<TAnimatedTextureData> m_data;
    TString m_imageOverride;            // option "image="
    std::shared_ptr<TTexture> m_locked; // what Lock locked, until Unlock
};

} // namespace HV50
