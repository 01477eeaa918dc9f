#pragma once

#include "core/render/TTextRun.h"

#include <vector>

namespace HV50
{

// One laid-out line of a text graphic.
struct TTextLine
{
    int height = 0;            // pixels, line spacing not included
    float outlineExtra = 0.0f; // widest outline of runs under wide tracking
    int baseline = 0;          // quarter pixels from the line top
    int x = 0;                 // pixels: the alignment anchor
    float offset = 0.0f;       // pixels added to x
    std::vector<TTextRun> runs;
};

} // namespace HV50
