#pragma once

#include "core/base/TString.h"

#include <cstdint>

namespace HV50
{

// JPEG 2000 pictures read through the engine's file layer (any engine path): JP2 files, known by
// their signature box, and raw codestreams, known by their first two markers. Failures are silent.

// Decodes a picture into a new buffer of width × height BGRA pixels (4 bytes per pixel in the
// order blue, green, red, alpha, rows packed), freed with FreeJp2Pixels.
// - A grey picture (grey colour space, or fewer than 3 components without one) puts component 0
//   in blue, green and red, and component 1, when present, in alpha.
// - Any other picture puts components 0, 1, 2 in red, green, blue and component 3, when present,
//   in alpha; a missing colour component leaves its bytes 0.
// hasAlpha tells whether an alpha component was present; without one alpha is 255 (a grey
// picture whose component 0 is missing is all 0). Samples become 8 bits: signed ones are first
// moved up by half their range, then precisions below 8 are shifted up and higher ones keep their
// top 8 bits. Subsampled components are spread over the pixels they cover. A file cut short is
// refused. On failure nothing is allocated and the outputs are untouched.
bool LoadJp2(const TString& fileName, uint8_t*& pixels, uint32_t& width, uint32_t& height, bool& hasAlpha);
void FreeJp2Pixels(uint8_t* pixels);

} // namespace HV50
