#pragma once

#include "core/files/TFile.h"
#include "game/framework/qlIFile.h"

namespace HV50
{

// A file read through the engine's paths; closed until Open, closed with the binding.
class qlCFileKV : public qlIFile
{
public:
    bool Open(const TString& name, int mode) override;
    int GetLength() override;
    int Read(void* buffer, int count) override;

private:
    TFile m_file;
};

} // namespace HV50
