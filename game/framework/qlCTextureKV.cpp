/*
 * Wraps one share of an engine texture for the game: made blank, loaded by name or passed in.
 * Sizes, name and pixel locks go through Held, which logs a missing texture, while IsOpaque
 * answers false for one quietly. A successful Lock has to be paired with Unlock.
 */
#include "game/framework/qlCTextureKV.h"

#include "core/base/Log.h"
#include "core/render/TTexture.h"
#include "core/render/TextureGetters.h"
#include "game/framework/qlCColour32KV.h"

#include <algorithm>

namespace HV50
{

std::shared_ptr<qlITexture> qlCTextureKV::CreateBlank(int width, int height)
{
    // Negative sides become 0 before the unsigned cast; -5 would otherwise turn into 4294967291.
    const auto side = [](int value) { return static_cast<std::uint32_t>(std::max(value, 0)); };
    return std::make_shared<qlCTextureKV>(CreateBlankTexture(side(width), side(height), true, 0));
}

std::shared_ptr<qlITexture> qlCTextureKV::Load(const TString& name)
{
    return std::make_shared<qlCTextureKV>(GetTexture(name));
}

TTexture* qlCTextureKV::Held(const char* operation) const
{
    if (!m_component)
    {
        Log(TString::Printf("qlCTextureKV::%s: the binding holds no texture", operation));
    }
    return m_component.get();
}

int qlCTextureKV::GetHeight()
{
    TTexture* texture = Held("GetHeight");
    return texture ? static_cast<int>(texture->GetHeight()) : 0;
}

int qlCTextureKV::GetWidth()
{
    TTexture* texture = Held("GetWidth");
    return texture ? static_cast<int>(texture->GetWidth()) : 0;
}

TString qlCTextureKV::GetName()
{
    TTexture* texture = Held("GetName");
    return texture ? texture->GetName() : TString();
}

void qlCTextureKV::Unlock()
{
    if (TTexture* texture = Held("Unlock"))
    {
        texture->Unlock();
    }
}

bool qlCTextureKV::Lock(qlCColour32KV** cursor, int* pitch)
{
    TTexture* texture = Held("Lock");
    // Both levels of cursor are needed, because the caller supplies the colour object and only its
    // pixels pointer is filled in. A missing texture was logged by Held, so the line below covers
    // just the bad arguments.
    if (!texture || !cursor || !*cursor || !pitch)
    {
        if (texture)
        {
            Log("qlCTextureKV::Lock: no cursor or pitch to fill in");
        }
        return false;
    }
    std::uint32_t* pixels = nullptr;
    std::int32_t rowPitch = 0;
    if (!texture->Lock(pixels, rowPitch, TTexture::LockWriteOnly))
    {
        return false;
    }
    (*cursor)->pixels = pixels;
    *pitch = rowPitch;
    return true;
}

bool qlCTextureKV::IsOpaque()
{
    TTexture* texture = m_component.get();
    if (!texture)
    {
        return false;
    }
    // Answering here spares a texture without alpha the lock and the scan.
    if (!texture->HasAlpha())
    {
        return true;
    }
    std::uint32_t* pixels = nullptr;
    std::int32_t pitch = 0;
    if (!texture->Lock(pixels, pitch, TTexture::LockReadOnly))
    {
        return false;
    }
    const int width = texture->GetWidth();
    const int height = texture->GetHeight();
    bool opaque = pixels != nullptr;
    for (int y = 0; opaque && y < height; ++y)
    {
        // The pitch counts 32-bit pixels, not bytes: with a pitch of 256, row 2 starts 512 pixels
        // in.
        const std::uint32_t* row = pixels + static_cast<std::ptrdiff_t>(y) * pitch;
        for (int x = 0; x < width; ++x)
        {
            // Alpha is the top byte: 0x80FFFFFF gives 0x80, which ends the scan as not opaque.
            if ((row[x] >> 24) != 0xFFu)
            {
                opaque = false;
                break;
            }
        }
    }
    // Both outcomes of the scan arrive here, so the lock is released on either; returning from
    // inside the loop would skip that.
    texture->Unlock();
    return opaque;
}

} // namespace HV50
