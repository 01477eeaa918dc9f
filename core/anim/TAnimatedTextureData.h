#pragma once

#include "core/anim/TAnimFrame.h"
#include "core/assets/AssetNames.h"
#include "core/base/TString.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace HV50
{

class TAsset;
class TKeyFramedAnimation;
class TTexture;

// Everything an animation file describes, and the textures made from it.
class TAnimatedTextureData
{
public:
    explicit TAnimatedTextureData(const TString& assetName) : assetName(assetName) {}

    // One proxy per frame over the frame's rectangle of the whole image, in frame order.
    void CreateFrameProxies();
    // The textures registered under the frame names (an atlas's proxies); empty where none is.
    void CreateFrameTextures();
    // Replaces the frames by `count` new ones and resets the largest frame size.
    void ResetFrames(std::int32_t count);
    // True when the frame's rectangle lies inside the whole image: within the size the file
    // declares (a width or height of 0 declares none), and never past the largest int. Otherwise
    // logs the frame, which the animation cannot use.
    bool FrameFitsImage(const TAnimFrame& frame, std::size_t index) const;
    // True when every frame lies inside the loaded whole image, whatever size the file declared;
    // true without one (an atlas holds the frames). Logs the first frame outside.
    bool FramesFitWholeImage() const;
    // Raises the largest frame size to hold the frame.
    void MeasureFrame(const TAnimFrame& frame);

    TString sequenceName;
    TString source;
    TString assetName; // with its options
    TString imageName;
    TString maskName;
    TString directory; // with its trailing separator
    TString script;    // kept, never run
    std::int32_t largestFrameWidth = 0;
    std::int32_t largestFrameHeight = 0;
    std::int32_t currentFrame = 0; // -1: none
    std::int32_t imageRegistrationX = 0;
    std::int32_t imageRegistrationY = 0;
    std::int32_t imageWidth = 0;
    std::int32_t imageHeight = 0;
    std::vector<TAnimFrame> frames;
    std::vector<std::shared_ptr<TTexture>> frameTextures;
    bool hasAlpha = false;
    bool noRotate = false;
    bool keepSurface = false;
    std::shared_ptr<TAsset> companion; // loaded together with the data
    std::shared_ptr<TTexture> wholeImage;
    std::map<TString, std::shared_ptr<TKeyFramedAnimation>, TAssetNameOrder> timelines;

private:
    // The frame test against a picture of the given size (0: no limit but the largest int).
    bool FrameFits(const TAnimFrame& frame, std::size_t index, std::int32_t width, std::int32_t height) const;
};

} // namespace HV50
