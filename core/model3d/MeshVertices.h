#pragma once

#include "core/base/TColor32.h"
#include "core/base/TVec3.h"
#include "core/model3d/schema/skin.pb.h"
#include "core/model3d/schema/vertex.pb.h"

#include <cstdint>

namespace HV50
{

// The renderer's vertex format 0: position, normal, uv.
struct TNormalVertex
{
    TVec3 position;
    TVec3 normal;
    float u = 0.0f;
    float v = 0.0f;
};

// The renderer's vertex format 1: position, packed colour, uv.
struct TColorVertex
{
    TVec3 position;
    TColor32 colour;
    float u = 0.0f;
    float v = 0.0f;
};

static_assert(sizeof(TNormalVertex) == 32 && sizeof(TColorVertex) == 24);

// The bone influences of one skinned vertex. A slot's index names a joint of the skin; the
// influences end at the first zero weight. A new entry has no usable influence: its joints are
// all 65535, which no skin has.
struct TSkinVertex
{
    static constexpr int MaxInfluences = 4;
    static constexpr std::uint16_t NoJoint = 65535;

    std::uint16_t joints[MaxInfluences] = {NoJoint, NoJoint, NoJoint, NoJoint};
    float weights[MaxInfluences] = {1.0f, 0.0f, 0.0f, 0.0f};
};

TNormalVertex NormalVertexFromMessage(const HvProtoBuf::Vertex& message);
TColorVertex ColorVertexFromMessage(const HvProtoBuf::Vertex& message);
void NormalVertexToMessage(const TNormalVertex& vertex, HvProtoBuf::Vertex& message);
void ColorVertexToMessage(const TColorVertex& vertex, HvProtoBuf::Vertex& message);

// Joint indices are cut to 16 bits. Influences past the fourth are dropped and an index without
// its weight ends the influences.
TSkinVertex SkinVertexFromMessage(const HvProtoBuf::Skin::VertexSkinData& message);
// Up to four (joint, weight) pairs, stopping at the first zero weight.
void SkinVertexToMessage(const TSkinVertex& vertex, HvProtoBuf::Skin::VertexSkinData& message);

} // namespace HV50
