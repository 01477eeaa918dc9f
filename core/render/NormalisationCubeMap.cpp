/*
 * Builds a cube map whose texels encode unit directions as colours. The fill computes one face at
 * a time in a BGRA buffer, calling the texel function for each pixel, then locks that face and
 * converts the buffer into the cube's own format. A face that fails is reported without stopping
 * the others.
 */
#include "core/render/NormalisationCubeMap.h"

#include "compat/D3DCubeTexture.h"
#include "core/base/ReportDxError.h"
#include "core/render/TDxTextureData.h"

#include <cmath>
#include <vector>

namespace HV50
{

namespace
{

constexpr const char* SourceName = "normalisationcubemap";

} // namespace

void NormalisationTexel(std::uint32_t face, std::uint32_t x, std::uint32_t y, std::uint8_t rgb[3])
{
    // Dividing by 127 rather than 128 puts the outermost texels exactly on the face's edges: x = 0
    // gives u = -1 and x = 127 gives u = 1.
    const float last = static_cast<float>(NormalisationCubeEdge - 1);
    const float u = 2.0f * static_cast<float>(x) / last - 1.0f;
    const float v = 2.0f * static_cast<float>(y) / last - 1.0f;
    float direction[3] = {0.0f, 0.0f, 0.0f};
    switch (face)
    {
    case D3DCUBEMAP_FACE_POSITIVE_X:
        direction[0] = 1.0f, direction[1] = -v, direction[2] = -u;
        break;
    case D3DCUBEMAP_FACE_NEGATIVE_X:
        direction[0] = -1.0f, direction[1] = -v, direction[2] = u;
        break;
    case D3DCUBEMAP_FACE_POSITIVE_Y:
        direction[0] = u, direction[1] = 1.0f, direction[2] = v;
        break;
    case D3DCUBEMAP_FACE_NEGATIVE_Y:
        direction[0] = u, direction[1] = -1.0f, direction[2] = -v;
        break;
    case D3DCUBEMAP_FACE_POSITIVE_Z:
        direction[0] = u, direction[1] = -v, direction[2] = 1.0f;
        break;
    // Negative Z, and also any number past the six faces.
    default:
        direction[0] = -u, direction[1] = -v, direction[2] = -1.0f;
        break;
    }
    // One component is always 1 or -1, so the length is at least 1 and the division below cannot
    // be by zero.
    const float length =
        std::sqrt(direction[0] * direction[0] + direction[1] * direction[1] + direction[2] * direction[2]);
    // Texel (0, 0) of positive X has the direction (1, 1, 1), so each component becomes 0.577 and
    // is stored as 127 × 1.577 = 200.3, cut to 200.
    for (int i = 0; i < 3; ++i)
        rgb[i] = static_cast<std::uint8_t>(127.0f * (direction[i] / length + 1.0f));
}

void FillNormalisationCubeMap(D3DCubeTexture& cube)
{
    std::vector<std::uint8_t> bgra(static_cast<std::size_t>(NormalisationCubeEdge) * NormalisationCubeEdge *
                                   4);
    for (std::uint32_t face = D3DCUBEMAP_FACE_POSITIVE_X; face <= D3DCUBEMAP_FACE_NEGATIVE_Z; ++face)
    {
        for (std::uint32_t y = 0; y < NormalisationCubeEdge; ++y)
            for (std::uint32_t x = 0; x < NormalisationCubeEdge; ++x)
            {
                std::uint8_t* pixel = &bgra[(static_cast<std::size_t>(y) * NormalisationCubeEdge + x) * 4];
                std::uint8_t rgb[3];
                NormalisationTexel(face, x, y, rgb);
                pixel[0] = rgb[2];
                pixel[1] = rgb[1];
                pixel[2] = rgb[0];
                pixel[3] = 255;
            }
        D3DLockedRect locked{};
        const D3DResult result = cube.LockRect(face, 0, &locked, nullptr, 0);
        if (D3DFailed(result))
        {
            ReportDxError(result, SourceName, __LINE__);
            // The lock failed, so there is no memory to write to and nothing to unlock.
            continue;
        }
        TDxTextureData::ConvertPixels(cube.GetFormat(), locked.pBits, locked.Pitch, NormalisationCubeEdge,
                                      NormalisationCubeEdge, bgra.data(), NormalisationCubeEdge,
                                      NormalisationCubeEdge, false);
        const D3DResult unlocked = cube.UnlockRect(face, 0);
        if (D3DFailed(unlocked))
            ReportDxError(unlocked, SourceName, __LINE__);
    }
}

} // namespace HV50
