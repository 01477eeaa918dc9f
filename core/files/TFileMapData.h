#pragma once

#include "core/base/TString.h"

#include <cstddef>

namespace HV50
{

// A read-only memory mapping of one whole file.
class TFileMapData
{
public:
    TFileMapData() = default;
    TFileMapData(const TFileMapData&) = delete;
    TFileMapData& operator=(const TFileMapData&) = delete;
    ~TFileMapData() { Close(); }

    // Maps the file at a system path (a leading "::" is dropped); closes any previous mapping.
    // An empty file or one that cannot be opened or mapped fails.
    bool Open(const TString& path);
    void Close();

    const unsigned char* GetBase() const { return m_base; }
    size_t GetLength() const { return m_length; }

private:
    const unsigned char* m_base = nullptr;
    size_t m_length = 0;
};

} // namespace HV50
