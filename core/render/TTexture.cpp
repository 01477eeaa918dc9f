/*
 * Finds the image file behind a texture name and works out the quad that a sprite covers. DrawAt
 * packs position, scale and angle into a draw spec and passes it to Draw; GetQuad turns such a
 * spec into four transformed corners and a pair of texture coordinates. One flag shared by the
 * whole process changes how GetQuad mirrors.
 */
#include "core/render/TTexture.h"

#include "core/base/Settings.h"
#include "core/files/VirtualPaths.h"
#include "core/render/TDrawSpec.h"
#include "core/render/TRendererState.h"

#include <atomic>
#include <utility>

namespace HV50
{

namespace
{

// Only ever switched on, and it then applies to every texture; atomic so that threads may read it
// while another sets it.
std::atomic<bool> g_fixDrawSprite{false};

const char* const ImageExtensions[] = {".pvr", ".jpg", ".png", ".jp2"};

bool EndsWith(const TString& text, const char* suffix)
{
    const TString ending(suffix);
    const int length = text.Length();
    // The length test comes first so that the start passed to Substr cannot be negative.
    return length >= ending.Length() && text.Substr(length - ending.Length()) == ending;
}

} // namespace

const void* TTexture::ClassId()
{
    // Only the address matters: it is unique to this class, and IsKindOf compares it before asking
    // the base class.
    static const char id = 0;
    return &id;
}

bool TTexture::IsKindOf(const void* classId) const
{
    return classId == ClassId() || TAsset::IsKindOf(classId);
}

void TTexture::EnableFixDrawSprite()
{
    g_fixDrawSprite.store(true);
}

bool TTexture::IsFixDrawSpriteEnabled()
{
    return g_fixDrawSprite.load();
}

// Whatever follows a '?' is set aside for the file lookup and put back on the result: if only
// a.jpg exists, "a?x" gives "a.jpg?x". An existing file with another extension gives an empty
// name, as does finding nothing.
TString TTexture::ResolveFileName(const TString& name)
{
    const int question = name.FindChar('?');
    const TString base = question < 0 ? name : name.Substr(0, question);
    const TString tail = question < 0 ? TString() : name.Substr(question);
    if (FileExists(base))
    {
        for (const char* extension : ImageExtensions)
            if (EndsWith(base, extension))
                return name;
        return TString();
    }
    for (const char* extension : ImageExtensions)
    {
        const TString file = base + extension;
        if (FileExists(file))
            return file + tail;
    }
    return TString();
}

void TTexture::DrawAt(float x, float y, float alpha, float scale, float angle, std::int32_t flags)
{
    // Nothing is drawn before a renderer state is published or outside its 2D phase.
    const TRendererState* state = TRendererState::GetPublished();
    if (state == nullptr || !state->in2d)
        return;
    TDrawSpec spec;
    DrawSpecInit(spec, TVec2(x, y), alpha, scale, flags);
    if (GetSettingBool("fixdrawsprite"))
        spec.blendOverride = 0;
    spec.transform.Rotate(angle);
    Draw(spec);
}

void TTexture::GetQuad(const TDrawSpec& spec, TVec2 corners[4], TVec2 uv[2]) const
{
    const std::int32_t flags = spec.flags;
    TRect rect;
    float w = 0.0f;
    float h = 0.0f;
    if (flags & TDrawSpec::UseSourceRect)
    {
        rect = spec.source;
        w = static_cast<float>(rect.right - rect.left);
        h = static_cast<float>(rect.bottom - rect.top);
        // A rotated source lies on its side in the texture: a rectangle 30 wide and 10 high is
        // drawn 10 wide and 30 high.
        if (flags & TDrawSpec::Rotated)
            std::swap(w, h);
    }
    else
    {
        rect = TRect(0, 0, static_cast<std::int32_t>(GetWidth()), static_cast<std::int32_t>(GetHeight()));
        w = static_cast<float>(rect.right);
        h = static_cast<float>(rect.bottom);
    }

    // Places the pivot, or the centre by default, at the origin, where the transform acts.
    const TVec2 o = (flags & TDrawSpec::CustomPivot) ? -spec.pivot : TVec2(-w / 2.0f, -h / 2.0f);
    if (flags & TDrawSpec::Rotated)
    {
        // The same four corners, but starting one further round, so the image is turned upright.
        corners[0] = o + TVec2(w, 0.0f);
        corners[1] = o + TVec2(w, h);
        corners[2] = o + TVec2(0.0f, h);
        corners[3] = o;
    }
    else
    {
        corners[0] = o;
        corners[1] = o + TVec2(w, 0.0f);
        corners[2] = o + TVec2(w, h);
        corners[3] = o + TVec2(0.0f, h);
    }

    if (!(flags & TDrawSpec::MirrorInPlace) && !IsFixDrawSpriteEnabled())
    {
        // Negating mirrors about the pivot, so a quad from 0 to 10 moves to -10 to 0. The swap in
        // the other branch exchanges opposite corners and keeps it at 0 to 10.
        for (int i = 0; i < 4; ++i)
        {
            if (flags & TDrawSpec::MirrorY)
                corners[i].y = -corners[i].y;
            if (flags & TDrawSpec::MirrorX)
                corners[i].x = -corners[i].x;
        }
    }
    else
    {
        if (flags & TDrawSpec::MirrorY)
        {
            std::swap(corners[0].y, corners[2].y);
            std::swap(corners[1].y, corners[3].y);
        }
        if (flags & TDrawSpec::MirrorX)
        {
            std::swap(corners[0].x, corners[2].x);
            std::swap(corners[1].x, corners[3].x);
        }
    }

    // Comes after mirroring, so the flip follows the sprite's own axes and not the screen's.
    for (int i = 0; i < 4; ++i)
        TransformPoint2D(corners[i], corners[i], spec.transform);

    // A null uv asks for the corners alone.
    if (uv == nullptr)
        return;
    const float width = static_cast<float>(GetWidth());
    const float height = static_cast<float>(GetHeight());
    // A texture without pixels maps everything to its origin rather than dividing by zero.
    const auto fraction = [](std::int32_t value, float size) { return size > 0.0f ? value / size : 0.0f; };
    // Texture coordinates are fractions of the full size: 64 to 128 in a texture 256 wide gives
    // 0.25 to 0.5. Mirroring and rotation leave them alone, since the corners carry both.
    uv[0] = TVec2(fraction(rect.left, width), fraction(rect.top, height));
    uv[1] = TVec2(fraction(rect.right, width), fraction(rect.bottom, height));
}

} // namespace HV50
