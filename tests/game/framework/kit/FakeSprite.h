#pragma once

#include "core/render/TDrawSpec.h"
#include "game/framework/qlISprite.h"

#include <string>
#include <vector>

namespace HV50
{

class FakeTexture;

// A sprite in memory: a real draw spec (so draw-spec views act on it), a layer, a visible flag,
// a texture, children, and a record of its calls. Its quad is centred on the transform's origin;
// HitTest reads the alpha mask of a FakeTexture through the inverse transform.
class FakeSprite : public qlISprite
{
public:
    FakeSprite(std::shared_ptr<qlITexture> texture, int layer);

    // Records "Draw" and draws the children, unless hidden.
    void Draw() override;
    std::shared_ptr<TSprite>& GetEngineSprite() override { return m_engine; }
    qlRect GetRect() override;
    void SetTransform(std::shared_ptr<qlISprite>& other) override;
    void SetLayer(std::uint8_t layer) override;
    std::shared_ptr<qlIDrawSpec> GetDrawSpec() override;
    bool HitTest(qlPoint* point, int alphaThreshold) override;
    qlV3d GetPosition() override;
    void SetPosition(qlV3d* position) override;
    void Rotate(float angle) override;
    void SetRotation(float angle) override;
    void SetTexture(std::shared_ptr<qlITexture>& texture) override;
    std::shared_ptr<qlITexture> GetTexture() override { return texture; }
    bool IsVisible() override { return visible; }
    void SetVisible(bool on) override;
    void AddChild(std::shared_ptr<qlISprite> child) override;
    void RemoveChild(std::shared_ptr<qlISprite> child) override;
    void ClearChildren() override;

    TDrawSpec spec;
    int layer;
    bool visible = true;
    std::shared_ptr<qlITexture> texture;
    std::vector<std::shared_ptr<qlISprite>> children;
    std::vector<std::string> calls;

private:
    std::shared_ptr<TSprite> m_engine;
};

} // namespace HV50
