/*
 * Maps an element index and a component number to a place in a COLLADA source array. The
 * constructor settles count, stride, offset and the positions of the named components; the readers
 * send each access through PlaceOf, which turns places past the array's end into default values.
 * The accessor keeps plain pointers, so the arrays must outlive it.
 */
#include "core/model3d/TDaeAccessor.h"

#include "core/base/Log.h"
#include "core/model3d/DaeValueReaders.h"

#include <algorithm>
#include <tinyxml.h>

namespace HV50
{

TDaeAccessor::TDaeAccessor(const TiXmlElement& accessor, const std::vector<float>* floats,
                           const std::vector<std::int32_t>* ints, const std::vector<TString>* names,
                           const TString& sourceId)
    : m_floats(floats), m_names(names)
{
    m_count = DaeIntAttribute(&accessor, "count");
    m_stride = DaeIntAttribute(&accessor, "stride");
    m_offset = DaeIntAttribute(&accessor, "offset");
    // A stride of 0 becomes 1, COLLADA's default, which also keeps the division below from
    // dividing by zero.
    if (m_stride == 0)
        m_stride = 1;
    if (m_count <= 0 || m_stride < 0 || m_offset < 0)
    {
        if (m_count != 0)
            Log(TString("TDaeAccessor: source %s has a negative count, stride or offset; it reads nothing") %
                sourceId);
        m_count = 0;
        return;
    }
    // An integer array serves only to check the count; its pointer is not kept, so GetFloat and
    // GetName give their defaults for it.
    const std::size_t size = floats ? floats->size() : ints ? ints->size() : names ? names->size() : 0;
    // Only whole elements count: 11 values with offset 1 and stride 3 give (11 - 1) / 3 = 3
    // elements, so a count of 4 is cut to 3.
    const std::int64_t available = size > static_cast<std::size_t>(m_offset)
                                       ? (static_cast<std::int64_t>(size) - m_offset) / m_stride
                                       : 0;
    if (m_count > available)
    {
        Log(TString::Printf("TDaeAccessor: source %s counts %d elements where its array holds %lld",
                            sourceId.c_str(), m_count, static_cast<long long>(available)));
        m_count = static_cast<int>(available);
    }

    int position = 0;
    for (const TiXmlElement* param = accessor.FirstChildElement("param"); param;
         param = param->NextSiblingElement("param"))
    {
        // An unnamed param is skipped but still takes up its place: three one-value params of
        // which the second has no name give the positions 0 and 2.
        const int components = DaeTypeComponentCount(DaeAttribute(param, "type"));
        if (!DaeAttribute(param, "name").empty())
        {
            for (int c = 0; c < components; ++c)
                m_componentPositions.push_back(position + c);
        }
        position += components;
    }
}

std::int64_t TDaeAccessor::PlaceOf(std::int64_t index, int component, std::size_t size) const
{
    // The index is checked against the array's end, not against the count. With stride 3, offset 1
    // and positions 0 and 2, component 1 of element 2 is at 2 * 3 + 2 + 1 = 9.
    if (index < 0 || component < 0 || component >= GetComponentCount())
        return -1;
    const std::int64_t place =
        index * m_stride + m_componentPositions[static_cast<std::size_t>(component)] + m_offset;
    return place < static_cast<std::int64_t>(size) ? place : -1;
}

float TDaeAccessor::GetFloat(std::int64_t index, int component) const
{
    if (!m_floats)
        return 0.0f;
    const std::int64_t place = PlaceOf(index, component, m_floats->size());
    return place < 0 ? 0.0f : (*m_floats)[static_cast<std::size_t>(place)];
}

TString TDaeAccessor::GetName(std::int64_t index, int component) const
{
    if (!m_names)
        return TString();
    const std::int64_t place = PlaceOf(index, component, m_names->size());
    return place < 0 ? TString() : (*m_names)[static_cast<std::size_t>(place)];
}

std::vector<TMat4> TDaeAccessor::ReadMatrices(float scale) const
{
    std::vector<TMat4> matrices;
    if (m_stride == 16 && m_componentPositions.empty())
        return matrices;
    const int components = std::min(GetComponentCount(), 16);
    matrices.resize(static_cast<std::size_t>(m_count));
    for (int i = 0; i < m_count; ++i)
    {
        TMat4& matrix = matrices[static_cast<std::size_t>(i)];
        // Values are stored row by row, so k = 7 goes to m[1][3], the y translation. The cap of 16
        // keeps k inside the matrix.
        for (int k = 0; k < components; ++k)
            matrix.m[k / 4][k % 4] = GetFloat(i, k);
        // Only the translation column is a length; scaling the other columns would change the size
        // of what the matrix transforms.
        for (int row = 0; row < 3; ++row)
            matrix.m[row][3] *= scale;
    }
    return matrices;
}

} // namespace HV50
