/*
 * Gathers triangle lists into one vertex buffer and sends them to TRendererImpl as a single draw.
 * Accepts checks an incoming array, sizes the buffer and switches the format; CopyVertices then
 * appends the array, or DrawAtOnce sends it alone when it cannot join a batch. A batch shares one
 * format, one indexed or plain mode and the texture bound while its vertices were copied, so Flush
 * has to run before one of these changes.
 */
#include "core/render/TDrawCache.h"

#include "compat/D3DTypes.h"
#include "core/base/Log.h"
#include "core/base/TStringFormatter.h"
#include "core/render/TRendererImpl.h"
#include "core/render/TTexture.h"
#include "core/render/TTextureTracker.h"

#include <algorithm>
#include <cstring>

namespace HV50
{

TDrawCache::TDrawCache(TRendererImpl& impl) : m_impl(impl) {}

void TDrawCache::EnsureCapacity()
{
    // The product is taken in 64 bits, so a huge primitive limit cannot overflow before the cap
    // applies. A limit of 65535 gives 1834980 bytes; from 74899 primitives on, the cap of 2097152
    // bytes decides.
    const std::int64_t wanted = std::min<std::int64_t>(
        static_cast<std::int64_t>(m_impl.GetMaxPrimitiveCount()) * BytesPerPrimitive, MaxBufferBytes);
    if (m_indices.empty())
        m_indices.resize(IndexCapacity);
    if (GetCapacity() >= wanted)
        return;
    // The batch lives in the old buffer: it reaches the device before the buffer goes.
    Flush();
    m_vertices = std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<size_t>(wanted));
    m_capacity = static_cast<std::int32_t>(wanted);
    UpdateMaxVertices();
}

void TDrawCache::SetVertexFormat(std::int32_t format)
{
    if (format == m_format)
        return;
    // Flush describes the batch by m_format, so it has to run before the new format is stored. A
    // format without a stride is stored too, while the old stride and limit stay; Accepts then
    // turns the array away.
    Flush();
    m_format = format;
    if (TVertexArray::StrideOf(format) != 0)
    {
        m_stride = TVertexArray::StrideOf(format);
        UpdateMaxVertices();
    }
}

void TDrawCache::UpdateMaxVertices()
{
    // A buffer of 2097152 bytes would hold 65536 vertices of 32 bytes; the cap makes that 65535,
    // within reach of a 16-bit index.
    m_maxVertices = m_stride == 0 ? 0 : std::min(GetCapacity() / m_stride, MaxBatchVertices);
}

bool TDrawCache::Accepts(const TVertexArray& array)
{
    if (m_capacity == 0)
        EnsureCapacity();
    // The format comes before the count test because m_maxVertices depends on its stride. A
    // rejected array can therefore still flush the batch.
    SetVertexFormat(array.GetFormat());
    if (TVertexArray::StrideOf(array.GetFormat()) == 0 || array.GetData() == nullptr || array.GetCount() <= 0)
        return false;
    if (array.GetCount() > m_maxVertices)
    {
        Log(TStringFormatter::Format(
            "TDrawCache: dropped a vertex array of %d vertices; a draw holds at most %d", array.GetCount(),
            m_maxVertices));
        return false;
    }
    return true;
}

void TDrawCache::AddPrimitives(std::uint32_t primitiveType, const TVertexArray& array)
{
    if (!Accepts(array))
        return;
    if (primitiveType == D3DPT_TRIANGLELIST)
    {
        AddTriangleList(array);
        return;
    }
    if (primitiveType == D3DPT_TRIANGLEFAN && array.GetCount() == 4 &&
        array.GetFormat() == TVertexArray::ColorUv2d)
    {
        // A fan of corners 0 to 3 is the two triangles 0, 1, 2 and 0, 2, 3; as a list they can
        // join the batch.
        const auto* fan = static_cast<const TVertexColorUv*>(array.GetData());
        const TVertexColorUv triangles[6] = {fan[0], fan[1], fan[2], fan[0], fan[2], fan[3]};
        AddTriangleList(TVertexArray(TVertexArray::ColorUv2d, triangles, 6));
        return;
    }
    DrawAtOnce(primitiveType, array, nullptr, 0);
}

void TDrawCache::AddTriangleList(const TVertexArray& array)
{
    // A split quad has six vertices: a buffer that holds only the four is too small for it.
    if (array.GetCount() > m_maxVertices)
        return;
    if (m_indexed)
    {
        Flush();
        m_indexed = false;
    }
    if (m_vertexCount + array.GetCount() > m_maxVertices)
        Flush();
    CopyVertices(array, m_bytesInUse);
    m_bytesInUse += array.GetCount() * m_stride;
    m_vertexCount += array.GetCount();
    m_pending = true;
}

void TDrawCache::AddIndexedPrimitives(std::uint32_t primitiveType, const TVertexArray& array,
                                      const std::uint16_t* indices, std::int32_t indexCount)
{
    if (!Accepts(array) || indices == nullptr || indexCount <= 0)
        return;
    if (primitiveType != D3DPT_TRIANGLELIST || indexCount > IndexCapacity)
    {
        DrawAtOnce(primitiveType, array, indices, indexCount);
        return;
    }
    // An index past the array would make the device read beyond the batch.
    const std::uint16_t* const end = indices + indexCount;
    if (std::any_of(indices, end, [&](std::uint16_t index) { return index >= array.GetCount(); }))
    {
        Log(TString("TDrawCache: dropped an indexed array whose indices reach past its %d vertices") %
            array.GetCount());
        return;
    }
    if (!m_indexed)
    {
        Flush();
        m_indexed = true;
    }
    if (m_vertexCount + array.GetCount() > m_maxVertices || m_indexCount + indexCount > IndexCapacity)
        Flush();
    // Indices count from the start of their own array, so they are shifted by the vertices already
    // batched: after 4 vertices, 0, 1, 2 become 4, 5, 6. The limit tested above keeps the sum
    // below 65535, so the cast loses nothing.
    const auto offset = static_cast<std::uint16_t>(m_vertexCount);
    std::transform(indices, end, m_indices.begin() + m_indexCount,
                   [offset](std::uint16_t index) { return static_cast<std::uint16_t>(index + offset); });
    m_indexCount += indexCount;
    CopyVertices(array, m_bytesInUse);
    m_bytesInUse += array.GetCount() * m_stride;
    m_vertexCount += array.GetCount();
    m_pending = true;
}

void TDrawCache::DrawAtOnce(std::uint32_t primitiveType, const TVertexArray& array,
                            const std::uint16_t* indices, std::int32_t indexCount)
{
    // The copy below goes to the start of the buffer, over any batch held there, so that batch is
    // drawn first; this also keeps the draw order.
    Flush();
    CopyVertices(array, 0);
    const TVertexArray copy = TVertexArray::CopyOver(array, m_vertices.get());
    TTextureTracker::GetInstance().Touch(m_impl.GetTexture());
    if (indices != nullptr)
        m_impl.DrawIndexed(primitiveType, copy, indices, indexCount);
    else
        m_impl.Draw(primitiveType, copy);
}

void TDrawCache::CopyVertices(const TVertexArray& array, std::int32_t byteOffset)
{
    std::uint8_t* const first = m_vertices.get() + byteOffset;
    const std::int32_t bytes = array.GetCount() * m_stride;
    std::memcpy(first, array.GetData(), static_cast<size_t>(bytes));

    const std::shared_ptr<TTexture>& texture = m_impl.GetTexture();
    float u0 = 0.0f, v0 = 0.0f, uExtent = 1.0f, vExtent = 1.0f;
    bool rotated = false;
    if (!texture || !texture->GetUvRect(u0, v0, uExtent, vExtent, rotated))
        return;
    for (std::uint8_t* uv = first + TVertexArray::UvOffsetOf(m_format); uv < first + bytes; uv += m_stride)
    {
        // Copied out and back because the byte pointer need not be aligned for floats. With u0 0.5
        // and uExtent 0.25, a u of 1 becomes 0.75.
        float coords[2];
        std::memcpy(coords, uv, sizeof(coords));
        coords[0] = coords[0] * uExtent + u0;
        coords[1] = coords[1] * vExtent + v0;
        std::memcpy(uv, coords, sizeof(coords));
    }
}

void TDrawCache::Flush()
{
    if (!m_pending)
        return;
    // Cleared before the draw, so a Flush reached from within the draw returns at once instead of
    // sending the batch again.
    m_pending = false;
    const TVertexArray batch(m_format, m_vertices.get(), m_vertexCount);
    TTextureTracker::GetInstance().Touch(m_impl.GetTexture());
    if (m_indexed)
    {
        m_impl.DrawIndexed(D3DPT_TRIANGLELIST, batch, m_indices.data(), m_indexCount);
        m_indexCount = 0;
    }
    else
    {
        m_impl.Draw(D3DPT_TRIANGLELIST, batch);
    }
    m_bytesInUse = 0;
    m_vertexCount = 0;
}

} // namespace HV50
