/*
 * Turns the data arrays of XML source elements into typed vectors and builds an accessor over the
 * array each source refers to. ReadSource drives this: the array readers go first, each asking
 * ArrayIsNew whether to parse, and ReadAccessor then looks up the array's id among what is stored.
 * The maps persist between calls, so an accessor can also read an array that came with an earlier
 * source.
 */
#include "core/model3d/TDaeSourceStore.h"

#include "core/base/Log.h"
#include "core/model3d/DaeValueReaders.h"

#include <tinyxml.h>

namespace HV50
{

namespace
{

// The pointer leads into the map itself. std::map keeps its elements in place, so later insertions
// leave it valid.
template <typename T> const TDaeAccessor* FindIn(const std::map<TString, T>& accessors, const TString& id)
{
    const auto found = accessors.find(id);
    return found == accessors.end() ? nullptr : &found->second;
}

} // namespace

bool TDaeSourceStore::ReadSource(const TiXmlElement& source)
{
    // The results are only combined, never used to stop early, so a bad array does not keep the
    // later arrays or the accessor from being read.
    bool success = true;
    if (const TiXmlElement* array = source.FirstChildElement("float_array"))
        success &= ReadFloatArray(*array);
    if (const TiXmlElement* array = source.FirstChildElement("int_array"))
        success &= ReadIntArray(*array);
    if (const TiXmlElement* array = source.FirstChildElement("Name_array"))
        success &= ReadNameArray(*array);
    if (const TiXmlElement* array = source.FirstChildElement("IDREF_array"))
        success &= ReadNameArray(*array);
    // This has to come last, because it resolves ids only against arrays that are already stored.
    success &= ReadAccessor(source);
    return success;
}

const TDaeAccessor* TDaeSourceStore::FindFloatAccessor(const TString& sourceId) const
{
    return FindIn(m_floatAccessors, sourceId);
}

const TDaeAccessor* TDaeSourceStore::FindNameAccessor(const TString& sourceId) const
{
    return FindIn(m_nameAccessors, sourceId);
}

// False has two meanings, which valid tells apart: an id already held in one of the three maps
// leaves it true, a bad count sets it to false. Callers return valid as their own result, so a
// repeated array counts as success.
bool TDaeSourceStore::ArrayIsNew(const TiXmlElement& array, TString& id, std::size_t& count, bool& valid)
{
    id = DaeAttributeString(&array, "id");
    valid = true;
    if (m_floatArrays.count(id) || m_intArrays.count(id) || m_nameArrays.count(id))
        return false;
    // The text length caps the count before a vector is sized from it. For "1 2 3", five
    // characters, a count of 6 is refused; a count of 5 passes here and leaves the shortage to the
    // reader.
    const std::string_view text = DaeText(&array);
    // A missing count becomes -1 and so meets the same refusal as a negative one.
    const std::int64_t wanted = array.Attribute("count") ? DaeIntAttribute(&array, "count") : -1;
    // Every value takes at least one character.
    if (wanted < 0 || wanted > static_cast<std::int64_t>(text.size()))
    {
        Log(TString::Printf(
            "TDaeSourceStore: array %s has a missing, negative or impossible count (%lld for %zu "
            "characters)",
            id.c_str(), static_cast<long long>(wanted), text.size()));
        valid = false;
        return false;
    }
    count = static_cast<std::size_t>(wanted);
    return true;
}

bool TDaeSourceStore::ReadFloatArray(const TiXmlElement& array)
{
    TString id;
    std::size_t count = 0;
    bool valid = true;
    if (!ArrayIsNew(array, id, count, valid))
        return valid;
    std::vector<float> values = ParseDaeFloats(DaeText(&array), count);
    if (values.size() < count)
    {
        Log(TString::Printf("TDaeSourceStore: float array %s holds %zu of its %zu values; the rest are 0",
                            id.c_str(), values.size(), count));
        values.resize(count, 0.0f);
    }
    m_floatArrays.emplace(id, std::move(values));
    m_lastArrayId = id;
    m_lastArrayKind = TArrayKind::Float;
    return true;
}

bool TDaeSourceStore::ReadIntArray(const TiXmlElement& array)
{
    TString id;
    std::size_t count = 0;
    bool valid = true;
    if (!ArrayIsNew(array, id, count, valid))
        return valid;
    std::vector<std::int32_t> values = ParseDaeInts(DaeText(&array));
    // This pads or cuts without a log line: parsed values 1, 2, 3 become 1, 2, 3, 0 for a count of
    // 4, and 1, 2 for a count of 2.
    values.resize(count, 0);
    m_intArrays.emplace(id, std::move(values));
    m_lastArrayId = id;
    m_lastArrayKind = TArrayKind::Int;
    return true;
}

bool TDaeSourceStore::ReadNameArray(const TiXmlElement& array)
{
    TString id;
    std::size_t count = 0;
    bool valid = true;
    if (!ArrayIsNew(array, id, count, valid))
        return valid;
    std::vector<TString> names = ParseDaeNames(DaeText(&array), count);
    const bool complete = names.size() == count;
    if (!complete)
        Log(TString::Printf("TDaeSourceStore: name array %s holds %zu of its %zu names", id.c_str(),
                            names.size(), count));
    // Unlike the numeric arrays, a short name list is not padded and makes the result false, yet
    // it is stored and an accessor can still find it.
    m_nameArrays.emplace(id, std::move(names));
    m_lastArrayId = id;
    m_lastArrayKind = TArrayKind::Name;
    return complete;
}

bool TDaeSourceStore::ReadAccessor(const TiXmlElement& source)
{
    const TString sourceId = DaeAttributeString(&source, "id");
    if (m_floatAccessors.count(sourceId) || m_intAccessors.count(sourceId) || m_nameAccessors.count(sourceId))
        return true;
    const TiXmlElement* common = source.FirstChildElement("technique_common");
    const TiXmlElement* accessor = common ? common->FirstChildElement("accessor") : nullptr;
    if (!accessor)
        return true;

    TString arrayId = DaeReference(DaeAttribute(accessor, "source"));
    // The order of these tests does not affect the result, since ArrayIsNew lets an id into only
    // one of the three maps.
    TArrayKind kind = m_floatArrays.count(arrayId)  ? TArrayKind::Float
                      : m_intArrays.count(arrayId)  ? TArrayKind::Int
                      : m_nameArrays.count(arrayId) ? TArrayKind::Name
                                                    : TArrayKind::None;
    // An accessor may name its own source instead of an array. It then gets the array stored last;
    // before the first one is stored, the kind stays None and the lookup fails below.
    if (kind == TArrayKind::None && arrayId == sourceId)
    {
        arrayId = m_lastArrayId;
        kind = m_lastArrayKind;
    }
    // The kind guarantees that the key exists, so operator[] inserts nothing here, and the address
    // it yields stays put while the maps grow.
    switch (kind)
    {
    case TArrayKind::Float:
        m_floatAccessors.emplace(
            sourceId, TDaeAccessor(*accessor, &m_floatArrays[arrayId], nullptr, nullptr, sourceId));
        return true;
    case TArrayKind::Int:
        m_intAccessors.emplace(sourceId,
                               TDaeAccessor(*accessor, nullptr, &m_intArrays[arrayId], nullptr, sourceId));
        return true;
    case TArrayKind::Name:
        m_nameAccessors.emplace(sourceId,
                                TDaeAccessor(*accessor, nullptr, nullptr, &m_nameArrays[arrayId], sourceId));
        return true;
    case TArrayKind::None:
        break;
    }
    Log(TString::Printf("TDaeSourceStore: the accessor of source %s reads the unknown array %s",
                        sourceId.c_str(), arrayId.c_str()));
    return false;
}

} // namespace HV50
