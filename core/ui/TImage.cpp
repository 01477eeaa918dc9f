/*
 * Shows one texture as a window, with scale, alpha, mirroring and an optional quarter turn. Init
 * loads the texture and passes it to SetTexture, which sizes the window to the picture; OnDraw
 * later draws it with the values gathered by GetDrawSpec. Setters that affect coverage or
 * transparency also call UpdateOpaque, which keeps FlagOpaque in step with what the picture really
 * covers.
 */
#include "core/ui/TImage.h"

#include "core/base/Log.h"
#include "core/base/TStringFormatter.h"
#include "core/render/TRenderer2dScope.h"
#include "core/render/TTexture.h"
#include "core/render/TextureGetters.h"
#include "core/ui/TWindowManager.h"
#include "core/ui/TWindowStyle.h"

#include <cmath>
#include <limits>
#include <utility>

namespace HV50
{
namespace
{

constexpr std::int32_t HorizontalFlip = TDrawSpec::MirrorInPlace | TDrawSpec::MirrorX;
constexpr std::int32_t VerticalFlip = TDrawSpec::MirrorInPlace | TDrawSpec::MirrorY;
constexpr float QuarterTurn = 1.5707964f;

void Redraw()
{
    if (TWindowManager* manager = TWindowManager::Instance())
        manager->Invalidate();
}

// Adding a half and cutting off the fraction rounds sizes of zero or more: 2.5 gives 3, 2.4 gives
// 2.
int Rounded(float value)
{
    return static_cast<int>(value + 0.5f);
}

} // namespace

TImage::TImage(bool marker)
{
    if (marker)
        AddClassFlags(FlagClassMarker);
}

TImage::~TImage() = default;

const void* TImage::ClassId()
{
    static const char id = 0;
    return &id;
}

// The first option follows "?" and each one ends with a comma: "bg" with both becomes
// "bg?alpha,mipmap,", with mipmap alone "bg?mipmap,".
TString TImage::TextureName(const TString& image, bool alpha, bool mipmap)
{
    TString name = image;
    if (alpha)
        name += "?alpha,";
    if (mipmap)
        name += alpha ? "mipmap," : "?mipmap,";
    return name;
}

// The height ratio wins when it enlarges the picture; otherwise the width ratio is used. A 1024 by
// 768 picture on a 1920 by 1080 display gives about 1.41 from the height, not 1.875 from the
// width. A zero picture size counts as ratio 1.
float TImage::AutoScale(int displayWidth, int displayHeight, std::uint32_t width, std::uint32_t height)
{
    const float sx = width == 0 ? 1.0f : static_cast<float>(displayWidth) / static_cast<float>(width);
    const float sy = height == 0 ? 1.0f : static_cast<float>(displayHeight) / static_cast<float>(height);
    return sy > 1.0f ? sy : sx;
}

void TImage::Init(const TWindowStyle& style)
{
    const TString image = style.GetString("image", TString());
    const TString mask = style.GetString("mask", TString());
    float scale = static_cast<float>(style.GetNumber("scale", 1.0));
    const bool alpha = style.GetBool("alpha", false);
    const TString name = TextureName(image, alpha, style.GetBool("mipmap", false));
    if (style.GetBool("hflip", false))
        m_drawFlags |= HorizontalFlip;
    if (style.GetBool("vflip", false))
        m_drawFlags |= VerticalFlip;
    m_rotated = style.GetBool("rotate", false);

    std::shared_ptr<TTexture> texture;
    if (!image.IsEmpty())
        texture = mask.IsEmpty() ? HV50::GetTexture(name) : GetMaskedTexture(name, mask);
    // The size query waits for the load, so a picture that failed is known here.
    if (texture && texture->GetWidth() == 0)
    {
        Log(TStringFormatter::Format("TImage[%s]: the picture %s did not load", style.GetString("name", ""),
                                     name));
        texture.reset();
    }
    TWindowManager* manager = TWindowManager::Instance();
    TWindowManager::THost* host = manager ? manager->GetHost() : nullptr;
    if (texture && scale == 1.0f && style.GetBool("autoscale", false) && host)
    {
        int width = 0;
        int height = 0;
        host->GetDisplayMode(width, height);
        scale = AutoScale(width, height, texture->GetWidth(), texture->GetHeight());
    }
    SetTexture(texture, scale);
    // The base takes a size only where it is still 0: a size the description gives replaces
    // the picture's.
    const double unset = std::numeric_limits<double>::quiet_NaN();
    // NaN marks a missing key, so a given size of 0 still counts as given.
    const bool givenWidth = !std::isnan(style.GetNumber("w", unset));
    const bool givenHeight = !std::isnan(style.GetNumber("h", unset));
    if (givenWidth || givenHeight)
        SetSize(givenWidth ? 0 : GetWidth(), givenHeight ? 0 : GetHeight());
    TWindow::Init(style);
    // Repeated after the base Init, because the final size may differ from the one SetTexture
    // judged.
    UpdateOpaque();
}

// Replaces any size set before; without a texture the size stays. A 200 by 100 picture at scale
// 0.5 gives 100 by 50, or 50 by 100 when rotated.
void TImage::SizeToTexture()
{
    if (!m_texture)
        return;
    int width = Rounded(static_cast<float>(m_texture->GetWidth()) * m_scale);
    int height = Rounded(static_cast<float>(m_texture->GetHeight()) * m_scale);
    if (m_rotated)
        std::swap(width, height);
    SetSize(width, height);
}

void TImage::SetTexture(const std::shared_ptr<TTexture>& texture, float scale)
{
    m_texture = texture;
    m_scale = scale;
    SizeToTexture();
    UpdateOpaque();
    Redraw();
}

void TImage::SetAlpha(float alpha)
{
    m_alpha = alpha;
    UpdateOpaque();
    Redraw();
}

void TImage::SetDrawFlags(std::int32_t flags)
{
    m_drawFlags = flags;
    Redraw();
}

void TImage::SetRotated(bool rotated)
{
    if (rotated == m_rotated)
        return;
    m_rotated = rotated;
    SizeToTexture();
    UpdateOpaque();
    Redraw();
}

// The window is opaque when a texture without alpha, drawn at full alpha, covers it completely. A
// 100 by 50 picture in a 120 by 50 window leaves a strip uncovered, so the flag is cleared. Sizes
// are rounded as in SizeToTexture, so a window fitted to its picture counts as covered.
void TImage::UpdateOpaque()
{
    bool opaque = m_texture && m_alpha == 1.0f && !m_texture->HasAlpha();
    if (opaque)
    {
        int width = Rounded(static_cast<float>(m_texture->GetWidth()) * m_scale);
        int height = Rounded(static_cast<float>(m_texture->GetHeight()) * m_scale);
        if (m_rotated)
            std::swap(width, height);
        opaque = GetWidth() <= width && GetHeight() <= height;
    }
    const std::uint32_t flags = GetFlags();
    SetFlags(opaque ? flags | FlagOpaque : flags & ~static_cast<std::uint32_t>(FlagOpaque));
}

void TImage::OnDraw()
{
    if (!m_texture)
        return;
    // Must outlive the Draw call below; it ends when the function returns.
    const TRenderer2dScope scope;
    m_texture->Draw(GetDrawSpec());
}

TDrawSpec TImage::GetDrawSpec() const
{
    TDrawSpec spec;
    DrawSpecInit(spec, TVec2{0.0f, 0.0f}, m_alpha, m_scale, 0);
    spec.flags |= m_drawFlags | TDrawSpec::CustomPivot;
    spec.pivot = TVec2{0.0f, 0.0f};
    if (m_rotated && m_texture)
    {
        // The turn is made about the picture's bottom left corner, given in unscaled texture
        // pixels. With the corner pivot used for upright pictures, the turned picture would land
        // beside the window's area.
        spec.pivot = TVec2{0.0f, static_cast<float>(m_texture->GetHeight())};
        spec.transform.Rotate(QuarterTurn);
    }
    return spec;
}

} // namespace HV50
