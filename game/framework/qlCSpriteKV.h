#pragma once

#include "game/framework/qlISprite.h"

namespace HV50
{

struct TDrawSpec;

// A sprite of the engine's scene graph, held by one share. GetRect and HitTest measure in the
// parent's space, or in screen space for a sprite without a parent. A binding over no sprite logs
// each call and answers nothing.
class qlCSpriteKV : public qlISprite
{
public:
    explicit qlCSpriteKV(std::shared_ptr<TSprite> sprite) : m_sprite(std::move(sprite)) {}

    // A new engine sprite on the layer showing the texture (none for null).
    static std::shared_ptr<qlISprite> Create(int layer, const std::shared_ptr<qlITexture>& texture);

    // Draws the whole subtree from the origin.
    void Draw() override;
    std::shared_ptr<TSprite>& GetEngineSprite() override { return m_sprite; }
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
    std::shared_ptr<qlITexture> GetTexture() override;
    bool IsVisible() override;
    void SetVisible(bool visible) override;
    void AddChild(std::shared_ptr<qlISprite> child) override;
    void RemoveChild(std::shared_ptr<qlISprite> child) override;
    void ClearChildren() override;

private:
    // The sprite, or null after a log line naming the operation.
    TSprite* Held(const char* operation) const;
    // The draw spec the sprite is placed in: its parent's, or an identity one without a parent.
    TDrawSpec ParentSpec() const;

    std::shared_ptr<TSprite> m_sprite;
};

} // namespace HV50
