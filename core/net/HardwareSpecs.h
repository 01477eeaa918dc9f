#pragma once

#include "compat/D3DTypes.h"
#include "core/base/TString.h"

namespace HV50
{

// The hardware specs report sent with the metrics: an XML document whose "specs" element holds
// one child element per value, in this order:
//   - the drawing device's abilities from caps: "MaxTextureSize" ("%dx%d"), "PixelShaderMask",
//     "VertexShaderMask" ("%x"), "MaxSimultaneousTextures", "MaxPrimitiveCount" ("%d"),
//     "StretchRectFilterCaps", "TextureAddressCaps", "PrimitiveMiscCaps", "RasterCaps",
//     "DevCaps", "FVFCaps" ("%x"); with no device (null caps), the single element "NoDX9";
//   - when the player folder holds a diagnostic file "user:dxdiag.xml" that can be read, the
//     system, display and sound device elements copied from it ("Processor" twice).
// A copied element without text reads "none"; a missing one is left out.
TString CollectSpecs(const D3DCaps* caps);

} // namespace HV50
