/*
 * Supplies the starting values of lights and render-state blocks, and an exact material
 * comparison. Reset picks values that differ from real settings, so a block compared with a reset
 * one shows everything as changed.
 */
#include "core/render/TDeviceStateCache.h"

#include "core/render/TNullTexture.h"

#include <cmath>
#include <limits>

namespace HV50
{

// The square root of the largest float keeps the squared range finite.
TLight::TLight()
    : type(Directional), diffuse(1.0f, 1.0f, 1.0f, 0.0f), direction(0.0f, 0.0f, 1.0f),
      range(std::sqrt(std::numeric_limits<float>::max())), attenuation0(0.0f), attenuation1(0.0f),
      attenuation2(0.0f), theta(0.0f), phi(0.0f), enabled(true)
{
}

bool TMaterial::Equals(const TMaterial& other) const
{
    return diffuse == other.diffuse && ambient == other.ambient && specular == other.specular &&
           emissive == other.emissive && power == other.power;
}

TDeviceStateCache::TDeviceStateCache()
{
    Reset();
}

void TDeviceStateCache::Reset()
{
    shadeMode = Unset;
    blendMode = Unset;
    textureFilter = Unset;
    for (int stage = 0; stage < AddressStages; ++stage)
    {
        addressU[stage] = Unset;
        addressV[stage] = Unset;
    }
    cullMode = Unset;
    // All three texture fields share one null texture object.
    texture = GetNullTexture();
    boundSource = texture;
    rampTexture = texture;
    depthWrite = UnsetFlag;
    depthTest = UnsetFlag;
    writeAlpha = UnsetFlag;
    blendSourceAlpha = UnsetFlag;
    alphaTestRef = Unset;
    lights.clear();
    // One impossible component is enough, since an exact comparison of the whole colour or
    // material then fails.
    ambientColour.a = -1.0f;
    material.ambient.a = -100.0f;
}

} // namespace HV50
