#pragma once

#include "core/base/TMat4.h"
#include "core/base/TString.h"

#include <cstdint>
#include <vector>

class TiXmlElement;

namespace HV50
{

// How a COLLADA accessor walks its data array: `count` elements of `stride` values from
// `offset`, each with the named components at the listed positions. It reads one array of one
// kind; reads outside that array give 0 or an empty name.
class TDaeAccessor
{
public:
    TDaeAccessor() = default;
    // From an `accessor` element over the given array (one of the three, the others null). The
    // count is cut to the elements the array holds, with a log line naming the source.
    TDaeAccessor(const TiXmlElement& accessor, const std::vector<float>* floats,
                 const std::vector<std::int32_t>* ints, const std::vector<TString>* names,
                 const TString& sourceId);

    // Value `component` (a named component's number) of element `index`.
    float GetFloat(std::int64_t index, int component) const;
    TString GetName(std::int64_t index, int component) const;
    // One matrix per element (ReadDaeMatrixText's layout and scale); components the accessor
    // lacks keep the identity's values. None for a stride of 16 without named components.
    std::vector<TMat4> ReadMatrices(float scale) const;

    int GetCount() const { return m_count; }
    int GetStride() const { return m_stride; }
    int GetOffset() const { return m_offset; }
    const std::vector<int>& GetComponentPositions() const { return m_componentPositions; }
    int GetComponentCount() const { return static_cast<int>(m_componentPositions.size()); }

private:
    // The place in the array, or -1 when it lies outside `size` values.
    std::int64_t PlaceOf(std::int64_t index, int component, std::size_t size) const;

    const std::vector<float>* m_floats = nullptr;
    const std::vector<TString>* m_names = nullptr;
    int m_count = 0;
    int m_offset = 0;
    int m_stride = 1;
    std::vector<int> m_componentPositions;
};

} // namespace HV50
