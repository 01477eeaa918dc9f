/*
 * Lookup functions that size pixel rows and vertex runs; both answer 0 for values they do not
 * list, so callers can test for that.
 */
#include "compat/D3DTypes.h"

namespace HV50
{

uint32_t D3DFormatBytesPerPixel(D3DFORMAT format)
{
    switch (format)
    {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_A2B10G10R10:
    case D3DFMT_A8B8G8R8:
    case D3DFMT_X8B8G8R8:
    case D3DFMT_A2R10G10B10:
    case D3DFMT_D32:
        return 4;
    case D3DFMT_R8G8B8:
        return 3;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_A8R3G3B2:
    case D3DFMT_X4R4G4B4:
    case D3DFMT_D16:
        return 2;
    default:
        return 0;
    }
}

uint32_t D3DVertexCountForPrimitives(uint32_t primitiveType, uint32_t primitiveCount)
{
    // Without this early exit, strips and fans would ask for one or two vertices to draw nothing.
    if (primitiveCount == 0)
        return 0;
    switch (primitiveType)
    {
    case D3DPT_POINTLIST:
        return primitiveCount;
    case D3DPT_LINELIST:
        return primitiveCount * 2;
    case D3DPT_LINESTRIP:
        return primitiveCount + 1;
    case D3DPT_TRIANGLELIST:
        return primitiveCount * 3;
    // After the first triangle each vertex adds another: 4 triangles take 6 vertices here, but 12
    // as a list.
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
        return primitiveCount + 2;
    default:
        return 0;
    }
}

} // namespace HV50
