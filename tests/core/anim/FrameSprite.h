#pragma once

#include "core/anim/TAnimatedTexture.h"
#include "core/sprite/TSprite.h"

#include <cstdint>
#include <memory>
#include <utility>

namespace HV50
{

// A sprite showing one frame of an animated texture that other sprites share: it selects its
// frame right before drawing, as every user of a shared animated texture does.
class FrameSprite final : public TSprite
{
public:
    FrameSprite(std::shared_ptr<TAnimatedTexture> texture, std::int32_t frame)
        : TSprite(0), m_texture(std::move(texture)), m_frame(frame)
    {
        SetImage(m_texture);
    }
    void DrawSelf(const TDrawSpec& spec) override
    {
        m_texture->SetFrame(m_frame);
        TSprite::DrawSelf(spec);
    }

private:
    std::shared_ptr<TAnimatedTexture> m_texture;
    std::int32_t m_frame;
};

} // namespace HV50
