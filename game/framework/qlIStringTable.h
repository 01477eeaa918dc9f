#pragma once

#include "core/base/TString.h"

namespace HV50
{

// The localised texts.
class qlIStringTable
{
public:
    // What a lookup of a missing label gives: "#####".
    virtual TString GetMissingText() = 0;
    virtual TString GetString(const TString& label) = 0;
    virtual ~qlIStringTable() = default;
};

} // namespace HV50
