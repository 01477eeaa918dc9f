#pragma once

#include "core/base/TString.h"
#include "core/base/TVec3.h"

#include <cstdint>
#include <memory>

namespace HV50
{

class TParticleCollection;
class TTexture;

// What a particle system needs of the thing that draws its particles: the members it reads
// (as Lua text that allocates them), the values new particles start with, and the drawing.
class TParticleRenderer
{
public:
    virtual ~TParticleRenderer() = default;
    // Draws the live particles of the collection, shifted by the offset, their alpha scaled.
    virtual void Draw(const TVec3* offset, float alphaScale, const TParticleCollection& particles) = 0;
    virtual void SetTexture(const std::shared_ptr<TTexture>& texture) = 0;
    virtual void SetOption(const TString& name, const float* values) = 0;
    virtual const float* GetDefaultParticle() const = 0;
    virtual std::int32_t GetParticleStride() const = 0;
    virtual TString GetStreamDeclaration() const = 0;
};

} // namespace HV50
