#pragma once

#include "core/render/TDrawSpec.h"
#include "core/render/TTexture.h"

#include <memory>
#include <string>
#include <vector>

namespace HV50
{

// A texture that draws nothing but notes its name and the draw spec of every draw in a shared list.
class SpriteTestTexture final : public TTexture
{
public:
    struct TDrawn
    {
        std::string name;
        TDrawSpec spec;
    };

    // The list is borrowed, so it must outlive the texture, and it must not be null once Draw is
    // called.
    static std::shared_ptr<SpriteTestTexture> Make(std::string name, std::vector<TDrawn>* drawn,
                                                   std::uint32_t width = 10, std::uint32_t height = 10)
    {
        std::shared_ptr<SpriteTestTexture> texture(new SpriteTestTexture());
        texture->m_name = std::move(name);
        texture->m_drawn = drawn;
        texture->m_width = width;
        texture->m_height = height;
        // Nothing is loaded from a file, so the texture is marked as ready here.
        texture->SetLoadState(Loaded);
        return texture;
    }

    void Draw(const TDrawSpec& spec) override { m_drawn->push_back({m_name, spec}); }
    std::uint32_t GetWidth() const override { return m_width; }
    std::uint32_t GetHeight() const override { return m_height; }

private:
    SpriteTestTexture() = default;

    std::string m_name;
    std::vector<TDrawn>* m_drawn = nullptr;
    std::uint32_t m_width = 0;
    std::uint32_t m_height = 0;
};

} // namespace HV50
