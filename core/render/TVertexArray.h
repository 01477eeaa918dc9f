#pragma once

#include <cstdint>

namespace HV50
{

// Vertex layouts of the four formats every drawing call uses.
struct TVertexNormalUv // format 0
{
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};

struct TVertexColorUv // formats 1 and 2
{
    float x, y, z;
    std::uint32_t colour; // TColor32 layout: alpha << 24 | red << 16 | green << 8 | blue
    float u, v;
};

struct TVertexRhwColorUv // format 3
{
    float x, y, z, rhw;
    std::uint32_t colour;
    float u, v;
};

static_assert(sizeof(TVertexNormalUv) == 32 && sizeof(TVertexColorUv) == 24 &&
              sizeof(TVertexRhwColorUv) == 28);

// Describes vertex data owned by the caller: its format, where it is and how many vertices it
// holds. A plain value: copying it never copies or frees the vertices.
class TVertexArray
{
public:
    enum Format : std::int32_t
    {
        NormalUv = 0,   // position, normal, uv
        ColorUv3d = 1,  // position, packed colour, uv
        ColorUv2d = 2,  // the same layout, used for 2D quads
        RhwColorUv = 3, // pretransformed position, packed colour, uv
        NoFormat = 4,   // describes nothing yet
    };

    TVertexArray() = default;
    TVertexArray(std::int32_t format, const void* data, std::int32_t count)
        : m_format(format), m_data(data), m_count(count)
    {
    }

    static TVertexArray CreateNormalUv(const void* data, std::int32_t count)
    {
        return {NormalUv, data, count};
    }
    static TVertexArray CreateColorUv3d(const void* data, std::int32_t count)
    {
        return {ColorUv3d, data, count};
    }
    static TVertexArray CreateColorUv2d(const void* data, std::int32_t count)
    {
        return {ColorUv2d, data, count};
    }
    static TVertexArray CreateRhwColorUv(const void* data, std::int32_t count)
    {
        return {RhwColorUv, data, count};
    }
    // The array's format and count over other data.
    static TVertexArray CopyOver(const TVertexArray& array, const void* data)
    {
        return {array.m_format, data, array.m_count};
    }

    std::int32_t GetFormat() const { return m_format; }
    void SetFormat(std::int32_t format) { m_format = format; }
    const void* GetData() const { return m_data; }
    void SetData(const void* data) { m_data = data; }
    std::int32_t GetCount() const { return m_count; }
    void SetCount(std::int32_t count) { m_count = count; }

    // Bytes per vertex of a format; 0 for an unknown one.
    static std::int32_t StrideOf(std::int32_t format);
    // Byte offset of u inside a vertex (v follows it); -1 for an unknown format.
    static std::int32_t UvOffsetOf(std::int32_t format);

private:
    std::int32_t m_format = NoFormat;
    const void* m_data = nullptr;
    std::int32_t m_count = 0;
};

} // namespace HV50
