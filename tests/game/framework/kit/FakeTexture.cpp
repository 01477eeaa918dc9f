/*
 * Holds a texture's pixels in a vector sized by the constructor, with negative sizes taken as 0.
 * Lock lends that memory out and refuses a second lock until Unlock; alpha comes from the separate
 * mask, so writing pixels does not change hit tests.
 */
#include "tests/game/framework/kit/FakeTexture.h"

#include "game/framework/qlCColour32KV.h"

#include <algorithm>

namespace HV50
{

FakeTexture::FakeTexture(const TString& name, int width, int height)
    : pixels(static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0))),
      m_name(name), m_width(std::max(width, 0)), m_height(std::max(height, 0))
{
}

bool FakeTexture::Lock(qlCColour32KV** cursor, int* pitch)
{
    if (locked || !cursor || !*cursor || !pitch || pixels.empty())
    {
        return false;
    }
    locked = true;
    (*cursor)->pixels = pixels.data();
    *pitch = m_width;
    return true;
}

int FakeTexture::AlphaAt(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
    {
        return 0;
    }
    // In a texture 4 wide, (1, 2) reads mask index 9.
    return mask.empty()
               ? 255
               : mask[static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)];
}

bool FakeTexture::IsOpaque()
{
    return std::all_of(mask.begin(), mask.end(), [](std::uint8_t alpha) { return alpha == 255; });
}

} // namespace HV50
