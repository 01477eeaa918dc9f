#pragma once

#include "core/base/TColor.h"
#include "core/base/TVec3.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace HV50
{

class TTexture;

// One light of the fixed-function lighting.
struct TLight
{
    enum Type : std::int32_t
    {
        Directional = 0,
        Point = 1,
        Spot = 2,
    };

    // A white directional light shining along +z, with the largest range the device accepts.
    TLight();

    std::int32_t type;
    TColor diffuse;
    TColor specular;
    TColor ambient;
    TVec3 position;
    TVec3 direction;
    float range;
    float attenuation0;
    float attenuation1;
    float attenuation2;
    float theta;
    float phi;
    bool enabled;

    // Exact, field by field.
    bool operator==(const TLight&) const = default;
};

// A surface material in the device's layout.
struct TMaterial
{
    TColor diffuse;
    TColor ambient;
    TColor specular;
    TColor emissive;
    float power = 0.0f;

    // All 17 floats compared exactly.
    bool Equals(const TMaterial& other) const;
};

// One complete description of the render state: what the next draw wants (the back end's pending
// block) or what the device is known to hold (its applied block). Integer flags hold 0 or 1, and
// 2 while unset; enumerated fields hold -1 while unset.
struct TDeviceStateCache
{
    static constexpr int AddressStages = 8;
    static constexpr std::int32_t Unset = -1;
    static constexpr std::int32_t UnsetFlag = 2;

    // Starts unset, like Reset.
    TDeviceStateCache();

    // Marks every field unset with values no caller uses, so that the next commit sends
    // everything: textures become the shared null texture, the light list empties, and the
    // ambient alpha (-1) and the material's ambient alpha (-100) are out of range.
    void Reset();

    std::int32_t shadeMode;               // 1 flat, 2 Gouraud, 3 toon, 4 wireframe
    std::int32_t blendMode;               // TBlendMode
    std::int32_t textureFilter;           // 0 point, 1 linear
    std::int32_t addressU[AddressStages]; // 1 wrap, 2 mirror, other values clamp
    std::int32_t addressV[AddressStages];
    std::int32_t cullMode;                 // 2 clockwise, 3 counter-clockwise, other values none
    std::shared_ptr<TTexture> texture;     // stage 0
    std::shared_ptr<TTexture> boundSource; // applied block: the surface texture bound to stage 0
    std::int32_t depthWrite;
    std::int32_t depthTest;
    std::int32_t writeAlpha;
    std::int32_t blendSourceAlpha;
    std::shared_ptr<TTexture> rampTexture; // the toon path's colour ramp
    std::int32_t alphaTestRef;             // 0 alpha test off, else the reference
    std::vector<TLight> lights;
    TColor ambientColour;
    TMaterial material;
};

} // namespace HV50
