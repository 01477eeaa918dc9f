#pragma once

#include "core/render/TBasicEffect.h"

#include <memory>

namespace HV50
{

// The effect of all 2D drawing: the renderer binds one in 2D mode and hands it the texture of
// each quad.
class T2dEffect final : public TBasicEffect
{
public:
    // A new effect with the default states and no texture.
    static std::shared_ptr<T2dEffect> Create() { return std::make_shared<T2dEffect>(); }

    static const void* ClassId();
    const char* GetClassName() const override { return "T2dEffect"; }
    bool IsKindOf(const void* classId) const override;
    std::shared_ptr<TEffect> Clone() const override;
    // Marks the message as a 2D effect, so that it loads back as one, then the TBasicEffect part.
    void SaveToMessage(HvProtoBuf::Effect& message) const override;
};

} // namespace HV50
