#pragma once

#include "core/base/TString.h"

namespace HV50
{

// A message that reached a window.
class qlIMessage
{
public:
    virtual TString GetName() = 0;
    virtual ~qlIMessage() = default;
};

} // namespace HV50
