#pragma once

#include "core/base/TRect.h"
#include "core/render/TTexture.h"

#include <cstdint>
#include <memory>

namespace HV50
{

// A texture that shows one frame at a time, each frame a rectangle of one whole image (the
// animated texture of the animation area). The renderer, the texture tracker and the atlas
// reach such textures through this interface only.
class TFramedTexture : public TTexture
{
public:
    static const void* ClassId();
    // The texture as a framed one; null for any other kind and for null.
    static std::shared_ptr<TFramedTexture> Cast(const std::shared_ptr<TTexture>& texture);

    bool IsKindOf(const void* classId) const override;

    // The selected frame's own texture; null when the selection is out of range or has none.
    virtual std::shared_ptr<TTexture> GetCurrentFrameTexture() = 0;
    virtual std::int32_t GetFrameCount() = 0;
    // Selects a frame for the next draw; -1 selects none, anything else out of range is ignored.
    virtual void SetFrame(std::int32_t index) = 0;
    // The frame's rectangle of the whole image; all 0 out of range.
    virtual TRect GetFrameRect(std::int32_t index) = 0;
    // The picture the frames are cut from; null when none is held.
    virtual std::shared_ptr<TTexture> GetWholeImage() const = 0;
    // Hands the whole image away (option "keepsurface" keeps it) once an atlas copied the frames.
    virtual bool IsKeepSurface() const = 0;
    virtual void ReleaseWholeImage() = 0;
    // Takes as frame textures the textures registered under the frame names (FrameName).
    virtual void CreateFrameTextures() = 0;
    // The name frame `index` of an animation is registered under: the name without options
    // followed by "[index]".
    static TString FrameName(const TString& name, std::int32_t index);

protected:
    TFramedTexture() = default;
};

} // namespace HV50
