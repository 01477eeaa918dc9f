#pragma once

#include "game/framework/qlIWindowBase.h"

namespace HV50
{

// A modal window of the engine's modal stack.
class qlIModalWindow : public qlIWindowBase
{
public:
    virtual void SetName(TString name) = 0;
    virtual TString GetName() = 0;
};

} // namespace HV50
