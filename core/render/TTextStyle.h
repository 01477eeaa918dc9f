#pragma once

#include "core/base/TColor.h"
#include "core/base/TString.h"

namespace HV50
{

// One entry of the markup's style stack: what a font tag sets.
struct TTextStyle
{
    TString face;
    int size = 0; // pixels
    TColor colour;
};

} // namespace HV50
