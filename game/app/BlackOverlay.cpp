/*
 * Builds the black image that CFade draws over the screen, by filling a tiny texture and
 * stretching it over the whole window.
 */
#include "game/app/BlackOverlay.h"

#include "core/base/Log.h"
#include "game/framework/FrameworkServices.h"
#include "game/framework/qlCColour32KV.h"
#include "game/framework/qlIEngineFactory.h"
#include "game/framework/qlIImage.h"
#include "game/framework/qlITexture.h"

namespace HV50
{
namespace
{

// Four by three texels at scale 256 cover exactly 1024 x 768, so these constants and the size set
// in CreateBlackOverlay must change together.
constexpr int kTextureWidth = 4;
constexpr int kTextureHeight = 3;
constexpr float kScale = 256.0f;

void FillBlack(qlITexture& texture)
{
    qlCColour32KV writer;
    qlCColour32KV* cursor = &writer;
    int pitch = 0;
    if (!texture.Lock(&cursor, &pitch))
    {
        Log("BlackOverlay: the overlay's texture could not be locked; it stays clear");
        return;
    }
    const TColor32 black(0, 0, 0, 255);
    for (int y = 0; y < kTextureHeight; ++y)
    {
        // The pitch counts pixels, not bytes, and need not equal the width: with a pitch of 8,
        // texel (3, 2) is pixels[19].
        for (int x = 0; x < kTextureWidth; ++x)
            writer.pixels[y * pitch + x] = black.argb;
    }
    texture.Unlock();
}

} // namespace

std::shared_ptr<qlIImage> CreateBlackOverlay(float alpha)
{
    qlIEngineFactory* factory = GetEngineFactory();
    std::shared_ptr<qlIImage> overlay = factory->CreateImage();
    overlay->SetPosition(0, 0);
    overlay->SetSize(1024, 768);
    std::shared_ptr<qlITexture> texture = factory->CreateTexture(kTextureWidth, kTextureHeight);
    overlay->SetTexture(texture, kScale);
    FillBlack(*texture);
    overlay->SetAlpha(alpha);
    return overlay;
}

} // namespace HV50
