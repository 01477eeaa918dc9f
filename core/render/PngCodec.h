#pragma once

#include "core/base/TString.h"

#include <cstdint>

namespace HV50
{

// PNG pictures read and written through the engine's file layer (any engine path). Pixels are
// BGRA: 4 bytes per pixel in the order blue, green, red, alpha. Failures are silent.

// Decodes a PNG into a new buffer of width × height BGRA pixels, rows packed, freed with
// FreePngPixels. Every picture is expanded to 8-bit BGRA (alpha 255 where the file has none) and
// gamma-corrected to 2.2 when the file gives its gamma. hasAlpha tells whether the file has an
// alpha channel; a transparency chunk counts only for palette pictures (a grey or RGB colour key
// still makes its pixels transparent). On failure nothing is allocated and the outputs are
// untouched.
bool LoadPng(const TString& fileName, uint8_t*& pixels, uint32_t& width, uint32_t& height, bool& hasAlpha);
void FreePngPixels(uint8_t* pixels);

// Writes an 8-bit RGBA PNG of BGRA pixels whose rows start pitch bytes apart (at least width × 4).
// The file is replaced only once the new picture is whole on the disk; a failed write keeps the
// old file and is logged.
bool SavePng(const TString& fileName, const uint8_t* pixels, uint32_t width, uint32_t height, uint32_t pitch);

} // namespace HV50
