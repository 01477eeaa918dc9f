/*
 * These values are the shared vocabulary between code that sets state on the device and code that
 * carries it out. Almost all are plain 32-bit integers, so the compiler cannot catch a blend
 * factor passed where a comparison is expected. Some families are numbers to switch on or index
 * by, others are bits to combine. The records are plain aggregates, so their field order matters
 * wherever they are filled by position.
 */
#pragma once

// Constants and records of the drawing device, numbered as Direct3D 9 numbers them, so the
// engine's state tables, blend modes and "DX Error" lines keep their meaning. Only what the
// engine uses is declared.

#include <cstdint>

namespace HV50
{

using D3DResult = int32_t;
using D3DCOLOR = uint32_t; // 0xAARRGGBB; in memory the bytes are B, G, R, A
using D3DFORMAT = uint32_t;

// Failure codes have the top bit set, so the conversion makes them negative: 0x8876086C becomes
// -2005530516. The sign tests below depend on that.
constexpr D3DResult MakeD3DResult(uint32_t code)
{
    return static_cast<D3DResult>(code);
}
// Tests the sign rather than equality with D3D_OK, so D3D_S_FALSE also counts as success.
constexpr bool D3DSucceeded(D3DResult result)
{
    return result >= 0;
}
constexpr bool D3DFailed(D3DResult result)
{
    return result < 0;
}

// Result codes.
constexpr D3DResult D3D_OK = 0;
constexpr D3DResult D3D_S_FALSE = 1;
constexpr D3DResult D3DERR_OUTOFVIDEOMEMORY = MakeD3DResult(0x8876017C);
constexpr D3DResult D3DERR_WASSTILLDRAWING = MakeD3DResult(0x8876021C);
constexpr D3DResult D3DERR_NOTFOUND = MakeD3DResult(0x88760866);
constexpr D3DResult D3DERR_DEVICELOST = MakeD3DResult(0x88760868);
constexpr D3DResult D3DERR_DEVICENOTRESET = MakeD3DResult(0x88760869);
constexpr D3DResult D3DERR_NOTAVAILABLE = MakeD3DResult(0x8876086A);
constexpr D3DResult D3DERR_INVALIDCALL = MakeD3DResult(0x8876086C);
// The general Windows out-of-memory code, hence a different upper half from the Direct3D codes
// above.
constexpr D3DResult D3D_E_OUTOFMEMORY = MakeD3DResult(0x8007000E);

// Pixel formats.
constexpr D3DFORMAT D3DFMT_UNKNOWN = 0;
constexpr D3DFORMAT D3DFMT_R8G8B8 = 20;
// Names list channels from the highest bits down. On a little-endian machine this one lies in
// memory as B, G, R, A, while D3DFMT_A8B8G8R8 lies as R, G, B, A.
constexpr D3DFORMAT D3DFMT_A8R8G8B8 = 21;
// X marks bits that are present but carry no alpha, so the pixel size matches the A variant.
constexpr D3DFORMAT D3DFMT_X8R8G8B8 = 22;
constexpr D3DFORMAT D3DFMT_R5G6B5 = 23;
constexpr D3DFORMAT D3DFMT_X1R5G5B5 = 24;
constexpr D3DFORMAT D3DFMT_A1R5G5B5 = 25;
constexpr D3DFORMAT D3DFMT_A4R4G4B4 = 26;
constexpr D3DFORMAT D3DFMT_A8R3G3B2 = 29;
constexpr D3DFORMAT D3DFMT_X4R4G4B4 = 30;
constexpr D3DFORMAT D3DFMT_A2B10G10R10 = 31;
constexpr D3DFORMAT D3DFMT_A8B8G8R8 = 32;
constexpr D3DFORMAT D3DFMT_X8B8G8R8 = 33;
constexpr D3DFORMAT D3DFMT_A2R10G10B10 = 35;
constexpr D3DFORMAT D3DFMT_D32 = 71;
constexpr D3DFORMAT D3DFMT_D16 = 80;
// An index buffer format, not a pixel format: D3DFormatBytesPerPixel returns 0 for it.
constexpr D3DFORMAT D3DFMT_INDEX16 = 101;

// Bytes per pixel of a colour or depth format; 0 for a format the device does not know.
uint32_t D3DFormatBytesPerPixel(D3DFORMAT format);

// Resource types, usages, pools and lock flags.
constexpr uint32_t D3DRTYPE_SURFACE = 1;
constexpr uint32_t D3DRTYPE_TEXTURE = 3;
constexpr uint32_t D3DRTYPE_CUBETEXTURE = 5;

// Usages are bits and may be combined, unlike the resource types above and the pools below.
constexpr uint32_t D3DUSAGE_RENDERTARGET = 0x1;
constexpr uint32_t D3DUSAGE_DEPTHSTENCIL = 0x2;
constexpr uint32_t D3DUSAGE_DYNAMIC = 0x200;
constexpr uint32_t D3DUSAGE_AUTOGENMIPMAP = 0x400;
// In Direct3D 9 the QUERY usages ask whether a format supports a feature; they do not describe a
// resource being created.
constexpr uint32_t D3DUSAGE_QUERY_WRAPANDMIP = 0x200000;
constexpr uint32_t D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING = 0x80000;

constexpr uint32_t D3DPOOL_DEFAULT = 0;
constexpr uint32_t D3DPOOL_MANAGED = 1;
constexpr uint32_t D3DPOOL_SYSTEMMEM = 2;
constexpr uint32_t D3DPOOL_SCRATCH = 3;

// Lock flags are bits too; 0 asks for an ordinary read and write lock.
constexpr uint32_t D3DLOCK_READONLY = 0x10;
constexpr uint32_t D3DLOCK_DISCARD = 0x2000;

// Faces run in +X, -X, +Y, -Y, +Z, -Z order, the same order as OpenGL's cube map targets, so a
// face number can serve as an offset from the first target.
constexpr uint32_t D3DCUBEMAP_FACE_POSITIVE_X = 0;
constexpr uint32_t D3DCUBEMAP_FACE_NEGATIVE_X = 1;
constexpr uint32_t D3DCUBEMAP_FACE_POSITIVE_Y = 2;
constexpr uint32_t D3DCUBEMAP_FACE_NEGATIVE_Y = 3;
constexpr uint32_t D3DCUBEMAP_FACE_POSITIVE_Z = 4;
constexpr uint32_t D3DCUBEMAP_FACE_NEGATIVE_Z = 5;

constexpr uint32_t D3DMULTISAMPLE_NONE = 0;
constexpr uint32_t D3DDEVTYPE_HAL = 1;
constexpr uint32_t D3DADAPTER_DEFAULT = 0;

// Render states.
constexpr uint32_t D3DRS_ZENABLE = 7;
constexpr uint32_t D3DRS_FILLMODE = 8;
constexpr uint32_t D3DRS_SHADEMODE = 9;
constexpr uint32_t D3DRS_ZWRITEENABLE = 14;
constexpr uint32_t D3DRS_ALPHATESTENABLE = 15;
constexpr uint32_t D3DRS_SRCBLEND = 19;
constexpr uint32_t D3DRS_DESTBLEND = 20;
constexpr uint32_t D3DRS_CULLMODE = 22;
// Takes a D3DCMP value, as does D3DRS_ALPHAFUNC.
constexpr uint32_t D3DRS_ZFUNC = 23;
constexpr uint32_t D3DRS_ALPHAREF = 24;
constexpr uint32_t D3DRS_ALPHAFUNC = 25;
constexpr uint32_t D3DRS_ALPHABLENDENABLE = 27;
constexpr uint32_t D3DRS_SPECULARENABLE = 29;
// The constant colour that a texture stage reads through D3DTA_TFACTOR.
constexpr uint32_t D3DRS_TEXTUREFACTOR = 60;
constexpr uint32_t D3DRS_CLIPPING = 136;
constexpr uint32_t D3DRS_LIGHTING = 137;
constexpr uint32_t D3DRS_AMBIENT = 139;
constexpr uint32_t D3DRS_SCISSORTESTENABLE = 174;
constexpr uint32_t D3DRS_ANTIALIASEDLINEENABLE = 176;
// While this is off, alpha blends with the D3DRS_SRCBLEND and D3DRS_DESTBLEND factors and the two
// states below have no effect.
constexpr uint32_t D3DRS_SEPARATEALPHABLENDENABLE = 206;
constexpr uint32_t D3DRS_SRCBLENDALPHA = 207;
constexpr uint32_t D3DRS_DESTBLENDALPHA = 208;
// Size for a table indexed directly by state number. The numbers are sparse, the highest declared
// here being 208.
constexpr uint32_t D3DRS_COUNT = 256;

constexpr uint32_t D3DFILL_WIREFRAME = 2;
constexpr uint32_t D3DFILL_SOLID = 3;
constexpr uint32_t D3DSHADE_FLAT = 1;
constexpr uint32_t D3DSHADE_GOURAUD = 2;
// Names the winding that is thrown away, not the one that is kept.
constexpr uint32_t D3DCULL_NONE = 1;
constexpr uint32_t D3DCULL_CW = 2;
constexpr uint32_t D3DCULL_CCW = 3;

// Value minus one is a mask of less (1), equal (2) and greater (4): D3DCMP_LESSEQUAL is 4 - 1 = 3,
// less or equal.
constexpr uint32_t D3DCMP_NEVER = 1;
constexpr uint32_t D3DCMP_LESS = 2;
constexpr uint32_t D3DCMP_EQUAL = 3;
constexpr uint32_t D3DCMP_LESSEQUAL = 4;
constexpr uint32_t D3DCMP_GREATER = 5;
constexpr uint32_t D3DCMP_NOTEQUAL = 6;
constexpr uint32_t D3DCMP_GREATEREQUAL = 7;
constexpr uint32_t D3DCMP_ALWAYS = 8;

// Factors start at 1, so a zeroed state table does not hold a valid blend factor.
constexpr uint32_t D3DBLEND_ZERO = 1;
constexpr uint32_t D3DBLEND_ONE = 2;
constexpr uint32_t D3DBLEND_SRCCOLOR = 3;
constexpr uint32_t D3DBLEND_INVSRCCOLOR = 4;
constexpr uint32_t D3DBLEND_SRCALPHA = 5;
constexpr uint32_t D3DBLEND_INVSRCALPHA = 6;
constexpr uint32_t D3DBLEND_DESTALPHA = 7;
constexpr uint32_t D3DBLEND_INVDESTALPHA = 8;
constexpr uint32_t D3DBLEND_DESTCOLOR = 9;
constexpr uint32_t D3DBLEND_INVDESTCOLOR = 10;

// Texture-stage states, operations and arguments.
constexpr uint32_t D3DTSS_COLOROP = 1;
constexpr uint32_t D3DTSS_COLORARG1 = 2;
constexpr uint32_t D3DTSS_COLORARG2 = 3;
constexpr uint32_t D3DTSS_ALPHAOP = 4;
constexpr uint32_t D3DTSS_ALPHAARG1 = 5;
constexpr uint32_t D3DTSS_ALPHAARG2 = 6;
// One more than the highest stage state number in Direct3D 9, so a table of this size can be
// indexed without subtracting 1.
constexpr uint32_t D3DTSS_COUNT = 33;
// As a colour operation this ends the chain: later stages are not evaluated.
constexpr uint32_t D3DTOP_DISABLE = 1;
constexpr uint32_t D3DTOP_SELECTARG1 = 2;
constexpr uint32_t D3DTOP_SELECTARG2 = 3;
constexpr uint32_t D3DTOP_MODULATE = 4;
constexpr uint32_t D3DTA_DIFFUSE = 0;
// The result of the previous stage; at stage 0 it means the diffuse colour.
constexpr uint32_t D3DTA_CURRENT = 1;
constexpr uint32_t D3DTA_TEXTURE = 2;
constexpr uint32_t D3DTA_TFACTOR = 3;

// Sampler states and their values.
constexpr uint32_t D3DSAMP_ADDRESSU = 1;
constexpr uint32_t D3DSAMP_ADDRESSV = 2;
constexpr uint32_t D3DSAMP_MAGFILTER = 5;
constexpr uint32_t D3DSAMP_MINFILTER = 6;
// D3DTEXF_NONE here turns mipmapping off, so only the top level is sampled.
constexpr uint32_t D3DSAMP_MIPFILTER = 7;
constexpr uint32_t D3DSAMP_COUNT = 14;
constexpr uint32_t D3DTADDRESS_WRAP = 1;
constexpr uint32_t D3DTADDRESS_MIRROR = 2;
constexpr uint32_t D3DTADDRESS_CLAMP = 3;
constexpr uint32_t D3DTEXF_NONE = 0;
constexpr uint32_t D3DTEXF_POINT = 1;
constexpr uint32_t D3DTEXF_LINEAR = 2;

// Texture stages and samplers the device serves.
constexpr uint32_t D3DMaxTextureStages = 4;

// Transforms.
constexpr uint32_t D3DTS_VIEW = 2;
constexpr uint32_t D3DTS_PROJECTION = 3;
// Far from the other two because Direct3D 9 numbers world matrices from 256 upwards.
constexpr uint32_t D3DTS_WORLD = 256;

// Flexible vertex formats.
constexpr uint32_t D3DFVF_XYZ = 0x002;
// Position already in screen space, so it bypasses the transforms; it excludes D3DFVF_XYZ.
constexpr uint32_t D3DFVF_XYZRHW = 0x004;
constexpr uint32_t D3DFVF_NORMAL = 0x010;
constexpr uint32_t D3DFVF_DIFFUSE = 0x040;
// Fields follow in the order position, normal, diffuse, texture coordinates. XYZ, DIFFUSE and TEX1
// together are 0x142, a vertex of 12 + 4 + 8 = 24 bytes.
constexpr uint32_t D3DFVF_TEX1 = 0x100;

// Primitive types.
constexpr uint32_t D3DPT_POINTLIST = 1;
constexpr uint32_t D3DPT_LINELIST = 2;
constexpr uint32_t D3DPT_LINESTRIP = 3;
constexpr uint32_t D3DPT_TRIANGLELIST = 4;
constexpr uint32_t D3DPT_TRIANGLESTRIP = 5;
constexpr uint32_t D3DPT_TRIANGLEFAN = 6;

// Vertices a primitive type needs for a primitive count; 0 for an unknown type.
uint32_t D3DVertexCountForPrimitives(uint32_t primitiveType, uint32_t primitiveCount);

// Clear flags.
constexpr uint32_t D3DCLEAR_TARGET = 1;
// Clear flags combine, so one call can clear colour and depth together.
constexpr uint32_t D3DCLEAR_ZBUFFER = 2;
constexpr uint32_t D3DCLEAR_STENCIL = 4;

// Lights.
constexpr uint32_t D3DLIGHT_POINT = 1;
constexpr uint32_t D3DLIGHT_SPOT = 2;
constexpr uint32_t D3DLIGHT_DIRECTIONAL = 3;
constexpr uint32_t D3DMaxLights = 8;

// Queries.
constexpr uint32_t D3DQUERYTYPE_RESOURCEMANAGER = 5;
constexpr uint32_t D3DISSUE_END = 1;
constexpr uint32_t D3DGETDATA_FLUSH = 1;

// Capabilities the engine reads.
constexpr uint32_t D3DPTEXTURECAPS_POW2 = 0x2;
constexpr uint32_t D3DPTEXTURECAPS_SQUAREONLY = 0x20;
constexpr uint32_t D3DPTEXTURECAPS_ALPHA = 0x4;
constexpr uint32_t D3DPTEXTURECAPS_MIPMAP = 0x4000;
constexpr uint32_t D3DPTEXTURECAPS_CUBEMAP = 0x800;
constexpr uint32_t D3DPCMPCAPS_GREATEREQUAL = 0x80;
constexpr uint32_t D3DPCMPCAPS_ALL = 0xFF;
constexpr uint32_t D3DCAPS2_DYNAMICTEXTURES = 0x20000000;
constexpr uint32_t D3DCAPS2_CANAUTOGENMIPMAP = 0x40000000;
// Packs a version so that plain comparison orders it: (2, 0) gives 0xFFFF0200, below (3, 0). Minor
// must stay under 256 or it spills into major.
constexpr uint32_t D3DPS_VERSION(uint32_t major, uint32_t minor)
{
    return 0xFFFF0000u | (major << 8) | minor;
}
// The prefix differs from the pixel shader one, so compare vertex versions only with each other:
// (1, 1) gives 0xFFFE0101.
constexpr uint32_t D3DVS_VERSION(uint32_t major, uint32_t minor)
{
    return 0xFFFE0000u | (major << 8) | minor;
}

// Vertex declarations.
constexpr uint8_t D3DDECLTYPE_FLOAT2 = 1;
constexpr uint8_t D3DDECLTYPE_FLOAT3 = 2;
constexpr uint8_t D3DDECLTYPE_FLOAT4 = 3;
constexpr uint8_t D3DDECLTYPE_D3DCOLOR = 4;
constexpr uint8_t D3DDECLTYPE_UNUSED = 17;
constexpr uint8_t D3DDECLMETHOD_DEFAULT = 0;
constexpr uint8_t D3DDECLUSAGE_POSITION = 0;
constexpr uint8_t D3DDECLUSAGE_NORMAL = 3;
constexpr uint8_t D3DDECLUSAGE_TEXCOORD = 5;
constexpr uint8_t D3DDECLUSAGE_COLOR = 10;

// One field of a vertex: where it lies (stream and byte offset), how it is stored and what it
// means. UsageIndex separates fields of equal usage, such as two sets of texture coordinates.
struct D3DVertexElement
{
    uint16_t Stream;
    uint16_t Offset;
    uint8_t Type;
    uint8_t Method;
    uint8_t Usage;
    uint8_t UsageIndex;
};
// The element that ends a declaration.
constexpr D3DVertexElement D3DDECL_END = {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0};

// Right and bottom lie one past the last pixel, so width is right - left.
struct D3DRect
{
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

struct D3DViewport
{
    uint32_t X;
    uint32_t Y;
    uint32_t Width;
    uint32_t Height;
    float MinZ;
    float MaxZ;
};

// Row-vector convention: a point p becomes p × m; the translation is in the last row.
struct D3DMatrix
{
    // Indexed row first. Moving by 5 along x puts 5 in m[3][0], so x = 1 becomes 1 * 1 + 5 = 6.
    // Products read left to right: world, then view, then projection.
    float m[4][4];
};

// Channel order is r, g, b, a, unlike the packed D3DCOLOR.
struct D3DColorValue
{
    float r;
    float g;
    float b;
    float a;
};

struct D3DVector
{
    float x;
    float y;
    float z;
};

// Type decides which fields count: a directional light has no use for Position, Range or
// attenuation, and only a spot uses the cone fields. Brightness at distance d is divided by
// Attenuation0 + Attenuation1 * d + Attenuation2 * d * d.
struct D3DLight
{
    uint32_t Type;
    D3DColorValue Diffuse;
    D3DColorValue Specular;
    D3DColorValue Ambient;
    D3DVector Position;
    D3DVector Direction;
    float Range;
    float Falloff;
    float Attenuation0;
    float Attenuation1;
    float Attenuation2;
    // Full angles in radians: Theta spans the inner, fully lit cone and Phi the outer edge.
    float Theta;
    float Phi;
};

// Ambient comes before Specular here but after it in D3DLight, so do not copy the colours as one
// block.
struct D3DMaterial
{
    D3DColorValue Diffuse;
    D3DColorValue Ambient;
    D3DColorValue Specular;
    D3DColorValue Emissive;
    float Power;
};

// Pixel (x, y) of the locked area is at pBits + y * Pitch + x * bytes per pixel. Step rows by
// Pitch, since a partial lock still has the whole surface's row length.
struct D3DLockedRect
{
    int32_t Pitch; // bytes from one row to the next
    void* pBits;
};

// D3DSurface fills this by position and every field is a 32-bit unsigned integer, so reordering
// them would still compile and silently mix up the values.
struct D3DSurfaceDesc
{
    D3DFORMAT Format;
    uint32_t Type;
    uint32_t Usage;
    uint32_t Pool;
    uint32_t Width;
    uint32_t Height;
};

struct D3DCaps
{
    uint32_t DeviceType;
    uint32_t Caps2;
    uint32_t DevCaps;
    uint32_t PrimitiveMiscCaps;
    uint32_t RasterCaps;
    uint32_t AlphaCmpCaps;
    uint32_t TextureCaps;
    uint32_t TextureAddressCaps;
    uint32_t StretchRectFilterCaps;
    uint32_t MaxTextureWidth;
    uint32_t MaxTextureHeight;
    uint32_t FVFCaps;
    uint32_t MaxActiveLights;
    uint32_t MaxSimultaneousTextures;
    uint32_t MaxPrimitiveCount;
    uint32_t VertexShaderVersion;
    uint32_t PixelShaderVersion;
};

// Text sits in fixed arrays, so the terminator must fit too: at most 511 characters for Driver.
struct D3DAdapterIdentifier
{
    char Driver[512];
    char Description[512];
    char DeviceName[32];
    uint32_t VendorId;
    uint32_t DeviceId;
};

} // namespace HV50
