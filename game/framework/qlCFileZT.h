#pragma once

#include "game/framework/qlIFile.h"

namespace HV50
{

// A file before the engine runs: every open succeeds, nothing is read.
class qlCFileZT : public qlIFile
{
public:
    bool Open(const TString& /*name*/, int /*mode*/) override { return true; }
    int GetLength() override { return 0; }
    int Read(void* /*buffer*/, int /*count*/) override { return 0; }
};

} // namespace HV50
