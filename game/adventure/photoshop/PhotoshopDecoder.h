#pragma once

// The plain C face of the Photoshop decoder module (libhv50_photoshop.so). The game opens the
// module at its first layered picture: the image library behind it, linked into the program,
// would be loaded and relocated at every start.

#include <cstddef>

extern "C"
{

// One labelled layer, valid during the call that hands it over.
struct HV50PhotoshopLayer
{
    const char* label;
    int x; // page offsets, with their sign
    int y;
    unsigned pageWidth;
    unsigned pageHeight;
    unsigned columns;
    unsigned rows;
    const unsigned char* rgba; // columns x rows of 8-bit R, G, B, A, rows packed
};

using HV50PhotoshopLayerSink = void (*)(void* context, const HV50PhotoshopLayer* layer);
// A warning (failed 0: the layers handed over so far stand) or a failure (failed 1: they do not).
using HV50PhotoshopReport = void (*)(void* context, const char* message, int failed);

// Hands every labelled layer to `sink`, bottom first; the unlabelled composite is left out.
using HV50DecodePhotoshop = void (*)(const unsigned char* bytes, std::size_t size, void* context,
                                     HV50PhotoshopLayerSink sink, HV50PhotoshopReport report);
}

// The name under which the module exports its HV50DecodePhotoshop function.
inline constexpr char kDecodePhotoshopSymbol[] = "HV50DecodePhotoshopLayers";
