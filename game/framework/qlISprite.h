#pragma once

#include "game/framework/qlISpriteBase.h"
#include "game/framework/qlPoint.h"
#include "game/framework/qlRect.h"
#include "game/framework/qlV3d.h"

#include <cstdint>
#include <memory>

namespace HV50
{

class TSprite;
class qlIDrawSpec;
class qlITexture;

// A sprite of the scene graph: moved, rotated, shown, hidden, hit-tested and re-textured.
class qlISprite : public qlISpriteBase
{
public:
    virtual std::shared_ptr<TSprite>& GetEngineSprite() = 0;
    // Measured in the parent's space.
    virtual qlRect GetRect() = 0;
    virtual void SetTransform(std::shared_ptr<qlISprite>& other) = 0;
    virtual void SetLayer(std::uint8_t layer) = 0;
    virtual std::shared_ptr<qlIDrawSpec> GetDrawSpec() = 0;
    virtual bool HitTest(qlPoint* point, int alphaThreshold) = 0;
    // x, y and the w of the translation row (1.0 when untouched).
    virtual qlV3d GetPosition() = 0;
    virtual void SetPosition(qlV3d* position) = 0;
    // Radians; Rotate keeps the scale, SetRotation drops it.
    virtual void Rotate(float angle) = 0;
    virtual void SetRotation(float angle) = 0;
    virtual void SetTexture(std::shared_ptr<qlITexture>& texture) = 0;
    virtual std::shared_ptr<qlITexture> GetTexture() = 0;
    virtual bool IsVisible() = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual void AddChild(std::shared_ptr<qlISprite> child) = 0;
    virtual void RemoveChild(std::shared_ptr<qlISprite> child) = 0;
    virtual void ClearChildren() = 0;
};

} // namespace HV50
