#pragma once

#include "core/base/TColor.h"
#include "core/base/TString.h"
#include "core/render/TMiniVecFont.h"

#include <memory>

namespace HV50
{

// A stretch of one line's text in one style: a value copied into its line.
struct TTextRun
{
    std::shared_ptr<const TMiniVecFont> font;        // measured and drawn with; null when none loaded
    float scale = 0.0f;                              // quarter pixels per glyph unit
    int size = 0;                                    // pixels; 0 for an empty run
    int baseline = 0;                                // quarter pixels from the line top; 0 when empty
    std::shared_ptr<const TMiniVecFont> primaryFont; // the style's own font while falling back
    TColor colour;
    bool bold = false, italic = false, underline = false;
    bool cursor = false;      // a cursor tag ended the run: the caret is drawn after it
    int first = 0, last = -2; // character indices in the text, last inclusive
    int x0 = 0, x1 = 0;       // pixels from the line start
    TString linkId;
    TColor linkColour;
    float outlineSize = 0.0f;
    TColor outlineColour;
    int track = 0; // 1 wide, 0 narrow
    int tab = 0;   // quarter pixels: where the next run starts, 0 for none
    int styleLevel = 0;
};

} // namespace HV50
