#pragma once

// The fuzzer's input as a memory file under a name, so readers see it through the file layer.

#include "core/files/TFileIndex.h"

#include <cstddef>
#include <cstdint>

namespace HV50
{

class TFuzzMemoryFile
{
public:
    TFuzzMemoryFile(const TString& name, const std::uint8_t* data, std::size_t size) : m_name(name)
    {
        RegisterMemoryFile(m_name, data, size);
    }
    ~TFuzzMemoryFile() { RegisterMemoryFile(m_name, nullptr, 0); }
    TFuzzMemoryFile(const TFuzzMemoryFile&) = delete;
    TFuzzMemoryFile& operator=(const TFuzzMemoryFile&) = delete;

    const TString& Name() const { return m_name; }

private:
    TString m_name;
};

} // namespace HV50
