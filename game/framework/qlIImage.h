#pragma once

#include "game/framework/qlIWindowBase.h"

#include <memory>

namespace HV50
{

class qlITexture;

// An image window: a window that shows one texture.
class qlIImage : public qlIWindowBase
{
public:
    virtual void Draw() = 0;
    // At exactly 1.0 with an opaque texture the window counts as opaque.
    virtual void SetAlpha(float alpha) = 0;
    virtual std::shared_ptr<qlITexture> GetTexture() = 0;
    // The window takes the texture's size times the scale.
    virtual void SetTexture(std::shared_ptr<qlITexture> texture, float scale) = 0;
};

} // namespace HV50
