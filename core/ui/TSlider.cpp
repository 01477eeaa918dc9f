/*
 * Turns a value from 0 to 1 into the place of a thumb image on a rail of three textures, and mouse
 * drags back into that value. Init reads the style once and hands the pictures to the rail and the
 * thumb; the thumb is a child window, while OnDraw paints just the rail. A press on the thumb
 * starts a drag, whose moves go through SetValue, which places the thumb and tells the parent. A
 * press beside the thumb leaves the value alone and sends a page message, so paging is up to
 * whoever receives it.
 */
#include "core/ui/TSlider.h"

#include "compat/D3DTypes.h"
#include "core/render/T2dEffect.h"
#include "core/render/TRenderer.h"
#include "core/render/TRenderer2dScope.h"
#include "core/render/TTexture.h"
#include "core/render/TVertexArray.h"
#include "core/render/TextureGetters.h"
#include "core/ui/TImage.h"
#include "core/ui/TLuaFunction.h"
#include "core/ui/TMessage.h"
#include "core/ui/TWindowStyle.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace HV50
{
namespace
{

constexpr float RailDepth = 0.1f;

// Null counts as 0, so a missing rail piece drops out of the layout and drawing sums.
int TextureWidth(const std::shared_ptr<TTexture>& texture)
{
    return texture ? static_cast<int>(texture->GetWidth()) : 0;
}

int TextureHeight(const std::shared_ptr<TTexture>& texture)
{
    return texture ? static_cast<int>(texture->GetHeight()) : 0;
}

} // namespace

// The thumb exists from here on but becomes a child in SetThumbImages; until then HasThumb is
// false and the slider owns it.
TSlider::TSlider() : m_thumb(new TImage(true)) {}

TSlider::~TSlider()
{
    // Once attached the thumb goes with the children.
    if (!m_thumb->GetParent())
        delete m_thumb;
}

// The address of the static serves as the class's identity; its content is irrelevant.
const void* TSlider::ClassId()
{
    static const char id = 0;
    return &id;
}

void TSlider::Init(const TWindowStyle& style)
{
    // The base class takes the style at every call, the slider's own settings just at the first.
    TWindow::Init(style);
    if (m_initialised)
        return;
    m_initialised = true;
    // Without "hslider", 200 by 20 gives a horizontal slider; equal sides give a vertical one.
    const int width = style.GetPlacement("w", 0);
    const int height = style.GetPlacement("h", 0);
    // A present "hslider" decides by its truth, whatever its kind; without it the longer side does.
    m_horizontal = style.GetFunction("hslider") ? style.GetBool("hslider", false) : height < width;
    const TString railTop = style.GetString("railtop", TString());
    const TString railMiddle = style.GetString("railmid", TString());
    const TString railBottom = style.GetString("railbot", TString());
    const TString thumb = style.GetString("sliderimage", TString());
    const TString thumbRollover = style.GetString("sliderrollimage", TString());
    // Must be read before the images are set: SetThumbImages passes the scale to the thumb, and
    // UpdateLayout multiplies the rail widths by it.
    m_scale = static_cast<float>(style.GetNumber("scale", 1.0));
    m_yOffset = static_cast<int>(style.GetNumber("yoffset", 0.0));
    // The thumb is not attached yet on a fresh slider, so this just stores the clamped value.
    SetValue(static_cast<float>(style.GetNumber("value", 0.0)), true);
    auto load = [](const TString& name) { return name.IsEmpty() ? nullptr : GetTexture(name); };
    SetRailImages(load(railTop), load(railMiddle), load(railBottom));
    SetThumbImages(load(thumb), load(thumbRollover));
    // The position depends on the thumb's size, so it is worked out once the picture is set.
    UpdateThumbPosition();
    UpdateLayout();
}

bool TSlider::HasThumb() const
{
    return m_thumb->GetParent() == this;
}

void TSlider::SetValue(float value, bool quiet)
{
    m_value = std::clamp(value, 0.0f, 1.0f);
    if (!HasThumb())
        return;
    UpdateThumbPosition();
    // Sent even if the value is the same as before; callers that want silence pass quiet.
    if (!quiet)
        Notify(TMessage::kSliderValChanged);
}

void TSlider::SetRailImages(const std::shared_ptr<TTexture>& top, const std::shared_ptr<TTexture>& middle,
                            const std::shared_ptr<TTexture>& bottom)
{
    m_railTop = top;
    m_railMiddle = middle;
    m_railBottom = bottom;
    UpdateLayout();
}

void TSlider::SetThumbImages(const std::shared_ptr<TTexture>& normal,
                             const std::shared_ptr<TTexture>& rollover)
{
    m_thumbImage = normal;
    m_thumbRolloverImage = rollover;
    m_thumb->SetTexture(normal, m_scale);
    if (!m_thumb->GetParent())
        AddChild(m_thumb, true);
    UpdateLayout();
}

void TSlider::UpdateLayout()
{
    // The thickness is that of the widest part. Rail pieces 16 wide at scale 1 and a thumb 20
    // across with an offset of -4 give max(16, 4 + 20) = 24.
    int thickness = 0;
    for (const auto* piece : {&m_railTop, &m_railMiddle, &m_railBottom})
        if (*piece)
            thickness =
                std::max(thickness, static_cast<int>(m_scale * static_cast<float>(TextureWidth(*piece))));
    if (HasThumb())
        thickness = std::max(thickness, std::abs(m_yOffset) +
                                            (m_horizontal ? m_thumb->GetHeight() : m_thumb->GetWidth()));
    m_thickness = thickness;
    // Just the side across the rail is replaced; the length stays as it was.
    if (m_horizontal)
        SetSize(GetWidth(), thickness);
    else
        SetSize(thickness, GetHeight());
}

void TSlider::UpdateThumbPosition()
{
    // The thumb travels the rail's length less its own: at value 0.25, a rail of 200 and a thumb
    // of 20 put it at 0.25 * 180 = 45.
    if (m_horizontal)
        m_thumb->SetPosition(static_cast<int>(m_value * static_cast<float>(GetWidth() - m_thumb->GetWidth())),
                             m_yOffset);
    else
        m_thumb->SetPosition(
            m_yOffset, static_cast<int>(m_value * static_cast<float>(GetHeight() - m_thumb->GetHeight())));
}

void TSlider::Notify(int type)
{
    // The message starts at the parent, not here, and carries the slider's name to tell its
    // sender. Without a parent nothing is sent.
    if (TWindow* parent = GetParent())
        parent->BubbleMessage(new TMessage(type, GetName()));
}

int TSlider::DrawPiece(const std::shared_ptr<TTexture>& piece, int offset, int length)
{
    // A missing piece takes no room: the next one starts at the same offset.
    if (!piece)
        return 0;
    const int across = TextureWidth(piece);
    float left, top, width, height;
    if (m_horizontal)
    {
        left = static_cast<float>(offset);
        top = static_cast<float>((GetHeight() - across) / 2);
        width = static_cast<float>(length);
        height = static_cast<float>(across);
    }
    else
    {
        left = static_cast<float>((GetWidth() - across) / 2);
        top = static_cast<float>(offset);
        width = static_cast<float>(across);
        height = static_cast<float>(length);
    }
    // White, with the alpha in the top byte: 0.5 gives 127.5, rounded to 128, so 0x80ffffff.
    const std::uint32_t colour =
        static_cast<std::uint32_t>(std::lround(m_railAlpha * 255.0f)) << 24 | 0xffffff;
    // The picture's u axis runs across the rail, its v axis along it.
    const float corners[6][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 0}, {1, 1}, {0, 1}};
    TVertexColorUv vertices[6];
    for (int i = 0; i < 6; ++i)
    {
        // A horizontal rail swaps the axes, so the picture's top edge lies at the left end. The
        // swap also reverses the triangles' winding compared with a vertical rail.
        const float across01 = corners[i][0];
        const float along01 = corners[i][1];
        vertices[i].x = m_horizontal ? left + along01 * width : left + across01 * width;
        vertices[i].y = m_horizontal ? top + across01 * height : top + along01 * height;
        vertices[i].z = RailDepth;
        vertices[i].colour = colour;
        vertices[i].u = across01;
        vertices[i].v = along01;
    }
    TRenderer& renderer = TRenderer::GetInstance();
    renderer.GetDefault2dEffect()->SetTexture(piece);
    renderer.DrawVertices(D3DPT_TRIANGLELIST, TVertexArray::CreateColorUv2d(vertices, 6));
    return length;
}

void TSlider::OnDraw()
{
    const TRenderer2dScope scope;
    TRenderer& renderer = TRenderer::GetInstance();
    const std::shared_ptr<T2dEffect> effect = renderer.GetDefault2dEffect();
    // DrawPiece uses the effect without a check of its own, so drawing must end here if there is
    // none.
    if (!effect)
        return;
    effect->SetBlendMode(0);
    effect->SetCullMode(1);
    const int along = m_horizontal ? GetWidth() : GetHeight();
    // Texture heights are lengths along the rail in both orientations.
    const int topLength = TextureHeight(m_railTop);
    const int bottomLength = TextureHeight(m_railBottom);
    int offset = DrawPiece(m_railTop, 0, topLength);
    // The middle is stretched over what the ends leave: 200 - 16 - 16 = 168. Ends longer than the
    // rail leave 0, not a negative length.
    offset += DrawPiece(m_railMiddle, offset, std::max(0, along - topLength - bottomLength));
    DrawPiece(m_railBottom, offset, bottomLength);
}

bool TSlider::IsInThumb(const TPoint& point) const
{
    // Right and bottom edges are outside: a thumb at 45 with width 20 covers 45 to 64.
    const TRect& rect = m_thumb->GetRect();
    return point.x >= rect.left && point.y >= rect.top && point.x < rect.right && point.y < rect.bottom;
}

void TSlider::ShowThumb(bool rollover)
{
    const std::shared_ptr<TTexture>& picture =
        rollover && m_thumbRolloverImage ? m_thumbRolloverImage : m_thumbImage;
    // Runs on every mouse move, so the texture is set just when it changes.
    if (m_thumb->GetTexture() != picture)
        m_thumb->SetTexture(picture, m_scale);
}

bool TSlider::OnMouseDown(const TPoint& point)
{
    if (!HasThumb())
        return false;
    if (IsInThumb(point))
    {
        // The grabbed spot within the thumb; OnMouseMove subtracts it so that the thumb does not
        // jump to the pointer.
        m_anchor = m_thumb->ParentToLocal(point);
        SetMouseTracking(true);
        m_dragging = 1;
        return true;
    }
    const TRect& thumb = m_thumb->GetRect();
    const bool before = m_horizontal ? point.x < thumb.left : point.y < thumb.top;
    Notify(before ? TMessage::kSliderPageUp : TMessage::kSliderPageDown);
    return true;
}

bool TSlider::OnMouseMove(const TPoint& point)
{
    ShowThumb(IsInThumb(point) || m_dragging);
    const TRect client = GetClientRect();
    const bool inside =
        point.x >= client.left && point.y >= client.top && point.x < client.right && point.y < client.bottom;
    // A drag goes on outside the slider, so tracking must stay on until the button is released.
    if (inside || m_dragging)
    {
        SetMouseTracking(true);
    }
    else
    {
        SetMouseTracking(false);
        ShowThumb(false);
    }
    if (!m_dragging)
        return false;
    // In float, and 0 when the thumb fills the rail.
    const int room = m_horizontal ? GetWidth() - m_thumb->GetWidth() : GetHeight() - m_thumb->GetHeight();
    // Where the thumb's near edge should go, the reverse of UpdateThumbPosition. Rail 200, thumb
    // 20, grabbed at 5, pointer at 95: 90 / 180 = 0.5.
    const int moved = m_horizontal ? point.x - m_anchor.x : point.y - m_anchor.y;
    float t = room > 0 ? static_cast<float>(moved) / static_cast<float>(room) : 0.0f;
    t = std::min(t, 1.0f);
    if (!(t > 0.0f))
        t = 0.0f;
    SetValue(t, false);
    return true;
}

bool TSlider::OnMouseUp(const TPoint& point)
{
    // A release after a page press ends no drag, so it is left unhandled and sends no message.
    if (!m_dragging)
        return false;
    m_dragging = 0;
    ShowThumb(IsInThumb(point));
    const TRect client = GetClientRect();
    // Released outside, the slider drops the tracking and rollover picture that the drag had kept.
    if (point.x < client.left || point.y < client.top || point.x >= client.right || point.y >= client.bottom)
    {
        SetMouseTracking(false);
        ShowThumb(false);
    }
    Notify(TMessage::kSliderMouseUp);
    m_anchor = TPoint{0, 0};
    return true;
}

bool TSlider::OnMouseLeave()
{
    // Mid-drag, leaving changes nothing; OnMouseUp does the cleaning up.
    if (m_dragging)
        return true;
    ShowThumb(false);
    SetMouseTracking(false);
    return true;
}

} // namespace HV50
