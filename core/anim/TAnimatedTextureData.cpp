#include "core/anim/TAnimatedTextureData.h"

#include "core/render/TFramedTexture.h"
#include "core/render/TProxyTexture.h"
#include "core/render/TextureGetters.h"

#include <algorithm>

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
    for (std::size_t i = 0; i < frames.size(); ++i)
        frameTextures.push_back(
            FindTexture(TFramedTexture::FrameName(assetName, static_cast<std::int32_t>(i))));
}

void TAnimatedTextureData::ResetFrames(std::int32_t count)
{
    frames.assign(static_cast<std::size_t>(std::max(count, 0)), TAnimFrame());
    largestFrameWidth = 0;
    largestFrameHeight = 0;
}

void TAnimatedTextureData::MeasureFrame(const TAnimFrame& frame)
{
    largestFrameWidth = std::max(largestFrameWidth, frame.width);
    largestFrameHeight = std::max(largestFrameHeight, frame.height);
}

} // namespace HV50
