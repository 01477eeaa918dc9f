#pragma once

#include "core/base/TMutex.h"
#include "core/base/TRect.h"
#include "core/render/TDeviceStateCache.h"
#include "core/render/TFrameStats.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace HV50
{

class T2dEffect;
class TDrawCache;
class TEffect;
class TTexture;

// The renderer front end's state: frame statistics, the current blocks and modes, the bound
// effect and texture, the viewport and clip stacks, the draw cache and the device lock.
// While it exists it is published (GetPublished) so that texture code can take the device lock.
class TTextGraphic;

class TRendererState
{
public:
    TRendererState();
    ~TRendererState();
    TRendererState(const TRendererState&) = delete;
    TRendererState& operator=(const TRendererState&) = delete;

    // The live state, or null.
    static TRendererState* GetPublished();

    // Binds a texture for the next draw and answers the texture the back end must use. Only a
    // change of the pixels really bound (a proxy's source, not the proxy) ends the batch, so
    // pictures from one atlas page draw together.
    std::shared_ptr<TTexture> SetTexture(std::shared_ptr<TTexture> texture);
    std::shared_ptr<TEffect> GetEffect() const { return effect; }
    // The lights of the scene, which 3D effects use in the slots their own lights leave free.
    void SetSceneLights(std::vector<TLight> lights) { sceneLights = std::move(lights); }
    void ClearSceneLights() { sceneLights.clear(); }
    const std::vector<TLight>& GetSceneLights() const { return sceneLights; }

    TFrameStats stats;
    bool debugOverlay = false;
    std::unique_ptr<TTextGraphic> overlayText;  // made on the overlay's first draw
    std::shared_ptr<TTexture> requestedTexture; // as last bound
    std::shared_ptr<TTexture> boundTexture;     // whose pixels are bound: a proxy's source
    std::vector<TRect> clipStack;
    std::vector<TRect> viewportStack;
    std::int32_t virtualWidth = 0; // the game's logical screen, options "width" and "height"
    std::int32_t virtualHeight = 0;
    bool in2d = false;
    bool in3d = false;
    bool drawing = false; // inside a frame or a render-target block
    bool inRenderTarget = false;
    bool fpsLog = true; // option "fps": the once-a-second statistics line
    // Set while Begin2d's default transform is installed; any explicit change clears them.
    bool viewIs2dDefault = false;
    bool worldIs2dDefault = false;
    bool projectionIs2dDefault = false;
    bool backEndIn2d = false; // the back end is in its 2D render states
    std::unique_ptr<TDrawCache> drawCache;
    TMutex deviceLock;
    std::shared_ptr<TEffect> effect; // head of the effect chain the draw calls walk
    std::shared_ptr<T2dEffect> default2dEffect;
    std::vector<TLight> sceneLights;
};

} // namespace HV50
