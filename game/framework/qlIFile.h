#pragma once

#include "core/base/TString.h"

namespace HV50
{

// Plain reading of a file through the engine's paths.
class qlIFile
{
public:
    // Mode 0 read, 1 write, 2 append, 3 update.
    virtual bool Open(const TString& name, int mode) = 0;
    // 0 when not open.
    virtual int GetLength() = 0;
    // The bytes read; 0 when not open.
    virtual int Read(void* buffer, int count) = 0;
    virtual ~qlIFile() = default;
};

} // namespace HV50
