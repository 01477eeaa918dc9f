#include "compat/D3DSurface.h"
#include "compat/D3DTexture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace HV50
{
namespace
{

// Every byte of `rows` rows of `rowBytes` bytes, `pitch` apart.
std::vector<std::uint8_t> Bytes(const D3DLockedRect& locked, std::uint32_t rowBytes, std::uint32_t rows)
{
    std::vector<std::uint8_t> bytes;
    const auto* first = static_cast<const std::uint8_t*>(locked.pBits);
    for (std::uint32_t row = 0; row < rows; ++row)
        bytes.insert(bytes.end(), first + row * locked.Pitch, first + row * locked.Pitch + rowBytes);
    return bytes;
}

bool AllZero(const std::vector<std::uint8_t>& bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t byte) { return byte == 0; });
}

// Device memory is not cleared by a pass of its own: what has not been written must still read
// as zero, in large blocks (fresh from the system) and small ones (reused heap memory) alike.
TEST(D3DStorageTest, TextureLevelsAndPlainSurfacesReadAsZeroUntilWritten)
{
    for (const std::uint32_t side : {4u, 1024u})
    {
        for (int pass = 0; pass < 2; ++pass) // the second pass gets memory the first gave back
        {
            auto* texture =
                new D3DTexture({D3DRTYPE_TEXTURE, side, side, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED}, nullptr);
            for (std::uint32_t level = 0; level < 2; ++level)
            {
                D3DLockedRect locked{};
                ASSERT_EQ(texture->LockRect(level, &locked, nullptr, 0), D3D_OK);
                const std::uint32_t levelSide = side >> level;
                EXPECT_TRUE(AllZero(Bytes(locked, levelSide * 4, levelSide))) << side << " level " << level;
                std::fill_n(static_cast<std::uint8_t*>(locked.pBits), levelSide * 4, 0xAB);
                ASSERT_EQ(texture->UnlockRect(level), D3D_OK);
                ASSERT_EQ(texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
                EXPECT_EQ(Bytes(locked, 4, 1), std::vector<std::uint8_t>(4, 0xAB));
                ASSERT_EQ(texture->UnlockRect(level), D3D_OK);
            }
            texture->Release();

            D3DSurface* surface = D3DSurface::CreatePlain(side, side, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM);
            D3DLockedRect locked{};
            ASSERT_EQ(surface->LockRect(&locked, nullptr, 0), D3D_OK);
            EXPECT_TRUE(AllZero(Bytes(locked, side * 4, side))) << side;
            std::fill_n(static_cast<std::uint8_t*>(locked.pBits), side * 4, 0xCD);
            ASSERT_EQ(surface->UnlockRect(), D3D_OK);
            surface->Release();
        }
    }
}

} // namespace
} // namespace HV50
