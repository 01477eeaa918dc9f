#pragma once

#include "core/base/TString.h"
#include "core/model3d/TDaeAccessor.h"

#include <cstdint>
#include <map>
#include <vector>

class TiXmlElement;

namespace HV50
{

// The data arrays and accessors of the COLLADA `source` elements a reader has met. Arrays are
// known by their own ids, accessors by the ids of their `source` elements; each is read once.
class TDaeSourceStore
{
public:
    // Reads the arrays and the accessor of one `source`. False when one of them fails; what could
    // be read stays.
    bool ReadSource(const TiXmlElement& source);

    // The accessor of a `source` id, or null.
    const TDaeAccessor* FindFloatAccessor(const TString& sourceId) const;
    const TDaeAccessor* FindNameAccessor(const TString& sourceId) const;

private:
    enum class TArrayKind
    {
        None,
        Float,
        Int,
        Name
    };

    bool ReadFloatArray(const TiXmlElement& array);
    bool ReadIntArray(const TiXmlElement& array);
    bool ReadNameArray(const TiXmlElement& array);
    // The array's id when it is new and its count can be held by its text; logs otherwise.
    bool ArrayIsNew(const TiXmlElement& array, TString& id, std::size_t& count, bool& valid);
    bool ReadAccessor(const TiXmlElement& source);

    std::map<TString, std::vector<std::int32_t>> m_intArrays;
    std::map<TString, std::vector<float>> m_floatArrays;
    std::map<TString, std::vector<TString>> m_nameArrays;
    std::map<TString, TDaeAccessor> m_floatAccessors;
    std::map<TString, TDaeAccessor> m_intAccessors;
    std::map<TString, TDaeAccessor> m_nameAccessors;
    TString m_lastArrayId;
    TArrayKind m_lastArrayKind = TArrayKind::None;
};

} // namespace HV50
