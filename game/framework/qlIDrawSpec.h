#pragma once

#include "game/framework/qlCColourKV.h"
#include "game/framework/qlRect.h"

#include <cstdint>
#include <memory>

namespace HV50
{

struct TDrawSpec;

// The draw parameters of a sprite.
class qlIDrawSpec
{
public:
    virtual void SetMirror(bool on) = 0;
    virtual qlRect GetSourceRect() = 0;
    // Each form sets the flags to exactly "source rectangle in use" (clearing the mirror bits).
    virtual void SetSourceRect(std::shared_ptr<qlIDrawSpec> other) = 0;
    virtual void SetSourceRect(std::uint16_t x, std::uint16_t y, std::uint16_t width,
                               std::uint16_t height) = 0;
    virtual void SetSourceRect(qlRect rect) = 0;
    virtual void SetScale(float x, float y) = 0;
    // Sets the alpha too.
    virtual void SetColour(const qlCColourKV& colour) = 0;
    virtual qlCColourKV GetColour() = 0;
    virtual TDrawSpec* GetEngineDrawSpec() = 0;
    virtual ~qlIDrawSpec() = default;
};

} // namespace HV50
