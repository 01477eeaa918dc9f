#pragma once

#include "core/base/TString.h"

#include <cstdint>

namespace HV50
{

// JPEG pictures read and written through the engine's file layer (any engine path). Pixels are
// BGRA: 4 bytes per pixel in the order blue, green, red, alpha. The library's messages go to the
// log; any library error makes the call fail.

// Decodes a JPEG into a new buffer of width × height BGRA pixels (alpha 255, grey pictures with
// equal blue, green and red), rows packed, freed with FreeJpegPixels. The decoder works within
// 16 MiB, which bounds progressive pictures (2048 × 2048 at the usual chroma subsampling); a
// file that ends early is refused. On failure nothing is allocated and the outputs are untouched.
bool LoadJpeg(const TString& fileName, uint8_t*& pixels, uint32_t& width, uint32_t& height);
void FreeJpegPixels(uint8_t* pixels);

// Writes a baseline JPEG of BGRA pixels (alpha ignored) whose rows start pitch bytes apart (at
// least width × 4). quality runs from 0 to 1; the library's quality is its hundredfold, truncated.
// The file is replaced only once the new picture is whole on the disk; a failed write keeps the
// old file and is logged.
bool SaveJpeg(const TString& fileName, float quality, uint32_t width, uint32_t height, uint32_t pitch,
              const uint8_t* pixels);

} // namespace HV50
