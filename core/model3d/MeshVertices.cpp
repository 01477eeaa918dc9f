/*
 * Converts vertices and bone influences between scene-file messages and the engine's vertex
 * structs. The caller chooses the normal or the colour pair of functions to suit its vertex
 * format; neither checks which fields the message has. Skin influences are two parallel lists in
 * the message and four fixed slots in memory.
 */
#include "core/model3d/MeshVertices.h"

#include "core/model3d/MessageConversions.h"

#include <algorithm>

namespace HV50
{

TNormalVertex NormalVertexFromMessage(const HvProtoBuf::Vertex& message)
{
    const TVec2 uv = Vec2FromMessage(message.uv());
    return {Vec3FromMessage(message.position()), Vec3FromMessage(message.normal()), uv.x, uv.y};
}

TColorVertex ColorVertexFromMessage(const HvProtoBuf::Vertex& message)
{
    const TVec2 uv = Vec2FromMessage(message.uv());
    return {Vec3FromMessage(message.position()), Color32FromMessage(message.color()), uv.x, uv.y};
}

void NormalVertexToMessage(const TNormalVertex& vertex, HvProtoBuf::Vertex& message)
{
    Vec3ToMessage(vertex.position, *message.mutable_position());
    Vec3ToMessage(vertex.normal, *message.mutable_normal());
    Vec2ToMessage(TVec2(vertex.u, vertex.v), *message.mutable_uv());
}

void ColorVertexToMessage(const TColorVertex& vertex, HvProtoBuf::Vertex& message)
{
    Vec3ToMessage(vertex.position, *message.mutable_position());
    Color32ToMessage(vertex.colour, *message.mutable_color());
    Vec2ToMessage(TVec2(vertex.u, vertex.v), *message.mutable_uv());
}

TSkinVertex SkinVertexFromMessage(const HvProtoBuf::Skin::VertexSkinData& message)
{
    TSkinVertex vertex;
    // The shortest bound wins: three indices with two weights give 2, and six of both give 4.
    const int count =
        std::min({message.bone_indices_size(), message.weights_size(), int{TSkinVertex::MaxInfluences}});
    // With a count of 0 the defaults stay, weight 1 on joint 65535. Otherwise the slots past the
    // count keep weight 0, which marks the end.
    for (int n = 0; n < count; ++n)
    {
        vertex.joints[n] = static_cast<std::uint16_t>(message.bone_indices(n));
        vertex.weights[n] = message.weights(n);
    }
    return vertex;
}

void SkinVertexToMessage(const TSkinVertex& vertex, HvProtoBuf::Skin::VertexSkinData& message)
{
    // Weights 0.5, 0, 0.5, 0 write only the first pair. An untouched default entry is written as
    // one pair, since its first weight is 1.
    for (int n = 0; n < TSkinVertex::MaxInfluences && vertex.weights[n] != 0.0f; ++n)
    {
        message.add_bone_indices(vertex.joints[n]);
        message.add_weights(vertex.weights[n]);
    }
}

} // namespace HV50
