#pragma once

#include "core/ui/TImage.h"
#include "game/framework/qlCHeldWindowKV.h"
#include "game/framework/qlIImage.h"

namespace HV50
{

// A view of an engine image window in the window tree.
class qlCImageKV : public qlCHeldWindowKV<qlIImage, TImage>
{
public:
    explicit qlCImageKV(TImage* image) : qlCHeldWindowKV(image) {}

    // A new parentless image window (unclipped, no texture, scale 1), owned by nobody until it is
    // added to a parent.
    static std::shared_ptr<qlIImage> Create();

    // Nothing over a null window.
    void Draw() override;
    void SetAlpha(float alpha) override;
    // A binding over nothing when the window shows no texture.
    std::shared_ptr<qlITexture> GetTexture() override;
    void SetTexture(std::shared_ptr<qlITexture> texture, float scale) override;
};

} // namespace HV50
