#pragma once

#include "core/base/TString.h"

namespace HV50
{

// A read-only view of the description a window is being initialised from.
class qlIWindowStyle
{
public:
    virtual double GetNumber(const TString& /*key*/) { return 0.0; }
    virtual int GetInt(const TString& /*key*/) { return 0; }
    virtual TString GetString(const TString& /*key*/) { return TString(); }
    virtual ~qlIWindowStyle() = default;
};

} // namespace HV50
