#pragma once

#include "core/base/TString.h"

#include <cstdint>
#include <vector>

namespace HV50
{

// One named layer of a layered Photoshop picture: its name, its page geometry (offsets keep their
// sign), its pixel size and its pixels as 8-bit R, G, B, A bytes, rows packed.
struct PhotoshopLayer
{
    TString label;
    int x = 0;
    int y = 0;
    unsigned pageWidth = 0;
    unsigned pageHeight = 0;
    unsigned columns = 0;
    unsigned rows = 0;
    std::vector<std::uint8_t> rgba;
};

// Reads the picture through the engine's files and decodes every labelled layer, bottom first; the
// unlabelled composite is left out. A missing or unreadable picture is logged and gives no layer.
std::vector<PhotoshopLayer> ReadPhotoshopLayers(const TString& path);
// The same from the picture's bytes; source names the picture in the log.
std::vector<PhotoshopLayer> DecodePhotoshopLayers(const std::vector<std::uint8_t>& bytes, const TString& source);

} // namespace HV50
