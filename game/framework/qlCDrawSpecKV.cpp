/*
 * Edits, in place, the draw spec that an engine sprite draws with. The spec is not owned, and no
 * method tests the pointer, so a binding needs a real spec. All source rectangle setters end in
 * the qlRect form, which also switches the rectangle on.
 */
#include "game/framework/qlCDrawSpecKV.h"

#include "core/base/Log.h"
#include "core/render/TDrawSpec.h"

namespace HV50
{

void qlCDrawSpecKV::SetMirror(bool on)
{
    if (on)
    {
        m_spec->flags |= TDrawSpec::MirrorX;
    }
    else
    {
        m_spec->flags &= ~TDrawSpec::MirrorX;
    }
}

qlRect qlCDrawSpecKV::GetSourceRect()
{
    return qlRect(m_spec->source);
}

// Copies only the rectangle from the other spec. A null binding, or one without an engine spec, is
// logged and changes nothing.
void qlCDrawSpecKV::SetSourceRect(std::shared_ptr<qlIDrawSpec> other)
{
    const TDrawSpec* source = other ? other->GetEngineDrawSpec() : nullptr;
    if (!source)
    {
        Log("qlCDrawSpecKV::SetSourceRect: no draw spec to copy from");
        return;
    }
    SetSourceRect(qlRect(source->source));
}

void qlCDrawSpecKV::SetSourceRect(std::uint16_t x, std::uint16_t y, std::uint16_t width, std::uint16_t height)
{
    // Turns a corner and a size into two corners: 10, 20, 30, 40 becomes left 10, top 20, right
    // 40, bottom 60. The sums are made as int, so they do not wrap at 16 bits.
    SetSourceRect(qlRect(x, y, x + width, y + height));
}

void qlCDrawSpecKV::SetSourceRect(qlRect rect)
{
    // This assignment replaces the whole flag word, a mirror set earlier included; SetMirror has
    // to follow when both are wanted.
    m_spec->flags = TDrawSpec::UseSourceRect;
    m_spec->source = rect.ToEngine();
}

void qlCDrawSpecKV::SetScale(float x, float y)
{
    m_spec->transform.m[0][0] = x;
    m_spec->transform.m[1][1] = y;
}

void qlCDrawSpecKV::SetColour(const qlCColourKV& colour)
{
    m_spec->red = colour.r;
    m_spec->green = colour.g;
    m_spec->blue = colour.b;
    // Alpha goes into two fields, and GetColour reads it back from this one, so both must be
    // written together.
    m_spec->reserved = colour.a;
    m_spec->alpha = colour.a;
}

qlCColourKV qlCDrawSpecKV::GetColour()
{
    return {m_spec->red, m_spec->green, m_spec->blue, m_spec->reserved};
}

} // namespace HV50
