#pragma once

#include "compat/D3DTypes.h"
#include "core/base/TString.h"
#include "core/net/SystemSpecs.h"

namespace HV50
{

// The hardware specs report sent with the metrics: an XML document whose "specs" element holds
// one child element per value, in this order:
//   - the drawing device's abilities from caps: "MaxTextureSize" ("%dx%d"), "PixelShaderMask",
//     "VertexShaderMask" ("%x"), "MaxSimultaneousTextures", "MaxPrimitiveCount" ("%d"),
//     "StretchRectFilterCaps", "TextureAddressCaps", "PrimitiveMiscCaps", "RasterCaps",
//     "DevCaps", "FVFCaps" ("%x"); with no device (null caps), the single element "NoDX9";
//   - the system information: copied from "DxDiag"/"SystemInformation" of "user:dxdiag.xml"
//     when the player folder holds such a diagnostic file, else "Processor", "Memory" and
//     "Processor" again from the system specs;
//   - the display and sound device elements of that diagnostic file, when it has them.
// A copied element without text reads "none"; a missing one is left out.
TString CollectSpecs(const D3DCaps* caps, const TSystemSpecs& system);

} // namespace HV50
