/*
 * Builds static meshes from scene messages, draws them and writes them back. CreateFromMessage
 * checks the counts, the vertex type and the indices before it constructs and publishes anything,
 * while the constructors take their data unchecked. From then on, whether the normal-vertex array
 * is empty decides which kind of mesh this is, both in Draw and in SaveToMessage.
 */
#include "core/model3d/TMeshImpl.h"

#include "core/base/Log.h"
#include "core/model3d/ContainerNames.h"
#include "core/model3d/MeshGeometry.h"
#include "core/model3d/MessageConversions.h"
#include "core/render/TVertexArray.h"

#include <algorithm>

namespace HV50
{

namespace
{

// The draw cache takes at most this many vertices in one batch.
constexpr int MaxVertices = 65535;

// The converter is passed as a function so that one loop serves both vertex kinds. Message order
// is kept because the indices refer to vertices by position.
template <typename TVertex>
std::vector<TVertex> VerticesFromMessage(const HvProtoBuf::Mesh& message,
                                         TVertex (*fromMessage)(const HvProtoBuf::Vertex&))
{
    std::vector<TVertex> vertices;
    vertices.reserve(static_cast<size_t>(message.vertices_size()));
    for (const HvProtoBuf::Vertex& vertex : message.vertices())
        vertices.push_back(fromMessage(vertex));
    return vertices;
}

} // namespace

// The count is taken from the member, not from the parameter, which has been moved from by then.
// This works because m_vertexCount is declared after the vertex vectors, and members are
// initialised in declaration order.
TMeshImpl::TMeshImpl(const TString& name, std::vector<TNormalVertex> vertices,
                     const std::vector<std::uint16_t>& indices, std::int32_t primitiveType)
    : TMesh(name), m_primitiveType(primitiveType), m_normalVertices(std::move(vertices)), m_indices(indices),
      m_vertexCount(static_cast<int>(m_normalVertices.size()))
{
    SetLoadState(Loaded);
    // Needs the vertices, indices and primitive type in place, so it runs in the body and not in
    // the initialiser list.
    ComputeMissingNormals(m_normalVertices, m_indices, m_primitiveType);
}

TMeshImpl::TMeshImpl(const TString& name, std::vector<TColorVertex> vertices,
                     const std::vector<std::uint16_t>& indices, std::int32_t primitiveType)
    : TMesh(name), m_primitiveType(primitiveType), m_colorVertices(std::move(vertices)), m_indices(indices),
      m_vertexCount(static_cast<int>(m_colorVertices.size()))
{
    SetLoadState(Loaded);
}

std::shared_ptr<TMeshImpl> TMeshImpl::CreateFromMessage(const TString& baseName,
                                                        const HvProtoBuf::Mesh& message)
{
    const TString name(message.name().data(), static_cast<int>(message.name().size()));
    const std::int32_t primitiveType = PrimitiveTypeFromMessage(message.primitive_type());
    std::vector<std::uint16_t> indices(message.indices().begin(), message.indices().end());

    const int vertexCount = message.vertices_size();
    // Leaving here without vertices also means that a mesh made from a message has exactly one
    // filled array, on which the choice of kind in Draw depends.
    if (vertexCount == 0)
        return nullptr;
    const int vertexType = message.vertex_type();
    if (vertexType != HvProtoBuf::VERTEX_NORMAL_UV && vertexType != HvProtoBuf::VERTEX_COLOR_UV)
    {
        Log(TString("TMeshImpl : Attempt to create a mesh with unknown vertex type %d") % vertexType);
        return nullptr;
    }
    if (vertexCount > MaxVertices)
    {
        Log(TString::Printf("TMeshImpl : %s has %d vertices, more than %d",
                            SubAssetName(baseName, name).c_str(), vertexCount, MaxVertices));
        return nullptr;
    }
    // Valid indices run from 0 to vertexCount - 1: with 3 vertices, index 2 passes and index 3
    // refuses the whole mesh. An empty index list passes.
    const auto outside = std::find_if(indices.begin(), indices.end(),
                                      [vertexCount](std::uint16_t index) { return index >= vertexCount; });
    if (outside != indices.end())
    {
        Log(TString::Printf("TMeshImpl : %s uses vertex %d of %d", SubAssetName(baseName, name).c_str(),
                            int{*outside}, vertexCount));
        return nullptr;
    }

    std::shared_ptr<TMeshImpl> mesh;
    if (vertexType == HvProtoBuf::VERTEX_NORMAL_UV)
        mesh = std::make_shared<TMeshImpl>(name, VerticesFromMessage(message, &NormalVertexFromMessage),
                                           indices, primitiveType);
    else
        mesh = std::make_shared<TMeshImpl>(name, VerticesFromMessage(message, &ColorVertexFromMessage),
                                           indices, primitiveType);
    // Publishing comes after all the checks, so a refused mesh never becomes findable by name.
    PublishSubAsset(baseName, name, mesh);
    return mesh;
}

void TMeshImpl::Draw()
{
    // A mesh constructed with no vertices at all takes the colour branch, with a count of 0.
    const TVertexArray vertices = m_normalVertices.empty()
                                      ? TVertexArray::CreateColorUv3d(m_colorVertices.data(), m_vertexCount)
                                      : TVertexArray::CreateNormalUv(m_normalVertices.data(), m_vertexCount);
    DrawMeshPrimitives(vertices, m_indices, m_primitiveType);
}

void TMeshImpl::SaveToMessage(HvProtoBuf::Mesh& message) const
{
    message.set_name(GetName().c_str(), static_cast<size_t>(GetName().ByteLength()));
    message.set_primitive_type(
        static_cast<HvProtoBuf::PrimitiveType>(PrimitiveTypeToMessage(m_primitiveType)));
    // Indices and vertices are appended, so a message that already holds some keeps them in front
    // of these.
    for (const std::uint16_t index : m_indices)
        message.add_indices(index);
    for (const TNormalVertex& vertex : m_normalVertices)
        NormalVertexToMessage(vertex, *message.add_vertices());
    for (const TColorVertex& vertex : m_colorVertices)
        ColorVertexToMessage(vertex, *message.add_vertices());
    // Uses the same emptiness test as Draw, so that CreateFromMessage picks the matching converter
    // when the message is read back.
    message.set_vertex_type(m_normalVertices.empty() ? HvProtoBuf::VERTEX_COLOR_UV
                                                     : HvProtoBuf::VERTEX_NORMAL_UV);
}

} // namespace HV50
