#pragma once

#include "core/files/TFile.h"

#include <cstdint>
#include <optional>

namespace HV50
{

// The tiling a JPEG 2000 codestream declares in its size marker, read before the library sets up
// anything for it.
struct TJp2TileGrid
{
    uint64_t tiles = 0;
    uint32_t components = 0;
};

// The tile grid of a raw codestream, or of a JP2 file's codestream box, reading from the file's
// start; empty when the size marker is missing, cut short or declares an empty grid. Leaves the
// file at its start.
std::optional<TJp2TileGrid> ReadJp2TileGrid(TFile& file, bool isJp2);

} // namespace HV50
