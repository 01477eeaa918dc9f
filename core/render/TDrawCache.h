#pragma once

#include "core/render/TVertexArray.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace HV50
{

class TRendererImpl;

// Collects consecutive triangle lists of one vertex format into one vertex buffer (and, for
// indexed lists, one 16-bit index buffer) and hands them to the back end as a single draw when
// something changes. 2D quads (fans of four) become list triangles so that sprites batch. The
// renderer flushes it before every state change.
class TDrawCache
{
public:
    static constexpr std::int32_t MaxBatchVertices = 65535; // 16-bit indices
    static constexpr std::int32_t IndexCapacity = 65535;
    static constexpr std::int32_t MaxBufferBytes = 0x200000;
    static constexpr std::int32_t BytesPerPrimitive = 28;

    explicit TDrawCache(TRendererImpl& impl);
    TDrawCache(const TDrawCache&) = delete;
    TDrawCache& operator=(const TDrawCache&) = delete;

    // Sizes the vertex buffer from the device's primitive limit (at most 2 MB). A pending
    // batch is drawn before the buffer is replaced.
    void EnsureCapacity();
    void SetVertexFormat(std::int32_t format);
    void AddPrimitives(std::uint32_t primitiveType, const TVertexArray& array);
    void AddIndexedPrimitives(std::uint32_t primitiveType, const TVertexArray& array,
                              const std::uint16_t* indices, std::int32_t indexCount);
    void Flush();

    std::int32_t GetCapacity() const { return m_capacity; }
    std::int32_t GetMaxVertexCount() const { return m_maxVertices; }

private:
    void AddTriangleList(const TVertexArray& array);
    // True when the array can be taken: a known format, data, and no more vertices than a batch
    // holds. The buffer is sized on first use.
    bool Accepts(const TVertexArray& array);
    // Copies the array's vertices to byteOffset and maps their uv into the bound texture's part
    // of its storage.
    void CopyVertices(const TVertexArray& array, std::int32_t byteOffset);
    void DrawAtOnce(std::uint32_t primitiveType, const TVertexArray& array, const std::uint16_t* indices,
                    std::int32_t indexCount);
    void UpdateMaxVertices();

    TRendererImpl& m_impl;
    // Only the vertices of a batch are read, and each is written first: the buffer is not cleared.
    std::unique_ptr<std::uint8_t[]> m_vertices;
    std::int32_t m_capacity = 0;
    std::int32_t m_format = TVertexArray::NoFormat;
    std::int32_t m_stride = 0;
    std::int32_t m_maxVertices = 0;
    std::int32_t m_bytesInUse = 0;
    bool m_pending = false;
    std::int32_t m_vertexCount = 0;
    std::vector<std::uint16_t> m_indices;
    std::int32_t m_indexCount = 0;
    bool m_indexed = false;
};

} // namespace HV50
