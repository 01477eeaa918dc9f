/*
 * Builds the textures for an animation's frames and checks the frame rectangles against the
 * picture they are cut from. ResetFrames sizes the list, the file readers fill it, and each of the
 * two builders then adds one texture entry per frame in the same order, so one index serves both
 * lists. Rectangles are checked against the declared size during reading and against the real size
 * once the image is loaded.
 */
#include "core/anim/TAnimatedTextureData.h"

#include "core/base/Log.h"
#include "core/render/TFramedTexture.h"
#include "core/render/TProxyTexture.h"
#include "core/render/TextureGetters.h"

#include <algorithm>
#include <limits>

namespace HV50
{

void TAnimatedTextureData::CreateFrameProxies()
{
    frameTextures.clear();
    for (std::size_t i = 0; i < frames.size(); ++i)
    {
        const TAnimFrame& frame = frames[i];
        frameTextures.push_back(TProxyTexture::Create(
            TFramedTexture::FrameName(assetName, static_cast<std::int32_t>(i)), wholeImage,
            TRect(frame.x, frame.y, frame.x + frame.width, frame.y + frame.height), false));
    }
}

void TAnimatedTextureData::CreateFrameTextures()
{
    frameTextures.clear();
    // A name without a texture still adds its empty entry; skipping it would shift the later
    // textures onto the wrong frames.
    for (std::size_t i = 0; i < frames.size(); ++i)
        frameTextures.push_back(
            FindTexture(TFramedTexture::FrameName(assetName, static_cast<std::int32_t>(i))));
}

void TAnimatedTextureData::ResetFrames(std::int32_t count)
{
    // A negative count becomes 0 before the cast, which would otherwise turn it into a huge size.
    frames.assign(static_cast<std::size_t>(std::max(count, 0)), TAnimFrame());
    largestFrameWidth = 0;
    largestFrameHeight = 0;
}

bool TAnimatedTextureData::FrameFitsImage(const TAnimFrame& frame, std::size_t index) const
{
    return FrameFits(frame, index, imageWidth, imageHeight);
}

bool TAnimatedTextureData::FramesFitWholeImage() const
{
    if (wholeImage == nullptr)
        return true;
    // The unsigned size is capped before the cast, so it cannot turn negative and be taken for "no
    // limit".
    const auto width = static_cast<std::int32_t>(
        std::min<std::uint32_t>(wholeImage->GetWidth(), std::numeric_limits<std::int32_t>::max()));
    const auto height = static_cast<std::int32_t>(
        std::min<std::uint32_t>(wholeImage->GetHeight(), std::numeric_limits<std::int32_t>::max()));
    for (std::size_t i = 0; i < frames.size(); ++i)
        if (!FrameFits(frames[i], i, width, height))
            return false;
    return true;
}

bool TAnimatedTextureData::FrameFits(const TAnimFrame& frame, std::size_t index, std::int32_t width,
                                     std::int32_t height) const
{
    // 64-bit sums: the right and bottom edges of any two ints are exact.
    const std::int64_t right = std::int64_t(frame.x) + frame.width;
    const std::int64_t bottom = std::int64_t(frame.y) + frame.height;
    const std::int64_t rightLimit = width > 0 ? width : std::numeric_limits<std::int32_t>::max();
    const std::int64_t bottomLimit = height > 0 ? height : std::numeric_limits<std::int32_t>::max();
    // In an image 64 wide, x 48 with width 16 ends at 64 and fits, while width 17 ends at 65 and
    // fails. The signs need their own test, since x -5 with width 10 ends at a harmless-looking 5.
    if (frame.x >= 0 && frame.y >= 0 && frame.width >= 0 && frame.height >= 0 && right <= rightLimit &&
        bottom <= bottomLimit)
        return true;
    Log(TString::Printf("Animation %s: frame %zu (x %d, y %d, w %d, h %d) lies outside its image (%d x %d)",
                        assetName.c_str(), index, frame.x, frame.y, frame.width, frame.height, width,
                        height));
    return false;
}

void TAnimatedTextureData::MeasureFrame(const TAnimFrame& frame)
{
    // Width and height grow independently: frames of 10 x 40 and 30 x 20 give 30 x 40, a size that
    // no single frame has.
    largestFrameWidth = std::max(largestFrameWidth, frame.width);
    largestFrameHeight = std::max(largestFrameHeight, frame.height);
}

} // namespace HV50
