#pragma once

#include "core/base/TString.h"
#include "core/files/TFileMapData.h"

#include <cstddef>
#include <memory>

namespace HV50
{

// One mounted archive: its path and its mapping. Copies share the mapping, which stays mapped
// until the last copy (or open archive entry) lets it go.
class TFileMapHandler
{
public:
    // Stores the path and maps the file; false (and no mapping) when that fails.
    bool Open(const TString& path);

    const TString& GetPath() const { return m_path; }
    // The mapped view, or null when nothing is mapped.
    const unsigned char* GetMemory() const { return m_data ? m_data->GetBase() : nullptr; }
    size_t GetLength() const { return m_data ? m_data->GetLength() : 0; }
    std::shared_ptr<const TFileMapData> GetMapping() const { return m_data; }

private:
    std::shared_ptr<TFileMapData> m_data;
    TString m_path;
};

} // namespace HV50
