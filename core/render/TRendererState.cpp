#include "core/render/TRendererState.h"

#include "core/render/T2dEffect.h"
#include "core/render/TDrawCache.h"
#include "core/render/TFramedTexture.h"
#include "core/render/TProxyTexture.h"
#include "core/render/TTextGraphic.h"
#include "core/render/TTexture.h"

#include <atomic>

namespace HV50
{

namespace
{

std::atomic<TRendererState*> g_published{nullptr};

} // namespace

TRendererState::TRendererState()
{
    g_published.store(this);
}

TRendererState::~TRendererState()
{
    overlayText.reset();
    drawCache.reset();
    g_published.store(nullptr);
}

TRendererState* TRendererState::GetPublished()
{
    return g_published.load();
}

std::shared_ptr<TTexture> TRendererState::SetTexture(std::shared_ptr<TTexture> texture)
{
    if (texture && texture->GetLoadState() == TAsset::NotLoaded)
        texture->LoadAndWait();
    if (texture && texture->IsSlow())
        texture.reset();
    if (texture == requestedTexture)
        return texture;
    // An animated texture binds the proxy of its current frame; nothing else of it can be drawn.
    if (const std::shared_ptr<TFramedTexture> framed = TFramedTexture::Cast(texture))
    {
        texture = framed->GetCurrentFrameTexture();
        if (texture && !texture->IsKindOf(TProxyTexture::ClassId()))
            texture.reset();
    }

    // A proxy of the pixels already bound keeps the batch; anything else ends it.
    const std::shared_ptr<TTexture> source = texture ? texture->GetSource() : nullptr;
    if (!source || source != boundTexture)
    {
        drawCache->Flush();
        boundTexture = source ? source : texture;
    }
    requestedTexture = texture;
    return texture;
}

} // namespace HV50
