/*
 * Turns marked-up text into laid-out lines and answers questions about them, such as the link
 * under a point, the extents and the scroll position that shows the end. The setters here store a
 * changed value and call Layout, which decodes the text, resets the markup to the base style and
 * refills the lines; an unchanged value returns early. Layout also splits the vertical position
 * into an unscaled anchor and a scaled offset, which the queries and the drawing code combine.
 */
#include "core/render/TTextGraphic.h"

#include "core/base/TUtf8.h"
#include "core/render/BuiltInFont.h"
#include "core/render/TFontCache.h"
#include "core/render/TTextLayout.h"

#include <algorithm>
#include <cmath>

namespace HV50
{
namespace
{

// The first line at or after a scroll position, never before the first line.
std::size_t FirstLineIndex(float firstVisibleLine)
{
    return firstVisibleLine > 0.0f ? static_cast<std::size_t>(std::floor(firstVisibleLine)) : 0;
}

} // namespace

std::unique_ptr<TTextGraphic> TTextGraphic::Create(const TString& text, int boxWidth, int boxHeight,
                                                   std::uint32_t flags, const TString& fontName, int fontSize,
                                                   const TColor& colour)
{
    return std::make_unique<TTextGraphic>(text, boxWidth, boxHeight, flags, fontName, fontSize, colour);
}

TTextGraphic::TTextGraphic(const TString& text, int boxWidth, int boxHeight, std::uint32_t flags,
                           const TString& fontName, int fontSize, const TColor& colour)
    : m_markup(std::make_unique<TTextMarkup>()), m_boxWidth(boxWidth), m_boxHeight(boxHeight),
      m_fontSize(std::clamp(fontSize, 0, TTextMarkup::MaxFontSize)), m_colour(colour), m_flags(flags)
{
    // The markup object must exist by now, since both setters can run Layout. For an empty text
    // SetText returns at once, so the layout made by SetFont is the one that stands.
    SetFont(fontName);
    SetText(text);
}

TTextGraphic::~TTextGraphic() = default;

void TTextGraphic::SetText(const TString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    Layout();
}

std::size_t TTextGraphic::HeldBytes() const
{
    // Vectors count by capacity, not by size, so memory kept from a longer text is included. The
    // markup object behind its pointer is left out.
    std::size_t bytes = sizeof(TTextGraphic) + static_cast<std::size_t>(m_text.ByteLength()) +
                        sizeof(TStringBuffer) + m_characters.capacity() * sizeof(char32_t) +
                        m_lines.capacity() * sizeof(m_lines[0]);
    // Each line shares one block with its pointer's count (make_shared).
    constexpr std::size_t lineBlockBytes = sizeof(TTextLine) + 2 * sizeof(void*);
    for (const std::shared_ptr<TTextLine>& line : m_lines)
        bytes += lineBlockBytes + line->runs.capacity() * sizeof(TTextRun);
    return bytes;
}

void TTextGraphic::SetColor(const TColor& colour)
{
    if (colour == m_colour)
        return;
    m_colour = colour;
    // The runs carry their own colours, built from the base style, so storing the colour alone
    // would leave the existing runs unchanged.
    Layout();
}

void TTextGraphic::SetFont(const TString& name)
{
    const TString face = name.IsEmpty() ? TString(kBuiltInFontName) : name;
    if (face == m_fontName)
        return;
    m_fontName = face;
    Layout();
}

void TTextGraphic::SetRotation(float degrees, int pivotX, int pivotY)
{
    const double radians = degrees * 3.141592653589793 / 180.0;
    float cosine = static_cast<float>(std::cos(radians));
    float sine = static_cast<float>(std::sin(radians));
    // Angles within about 0.006 degrees of a full turn become exactly none, so that DrawRun can
    // skip the turn by testing the sine against zero; 360 degrees would otherwise leave a tiny
    // nonzero sine.
    if (std::fabs(cosine - 1.0f) < 0.0001f && std::fabs(sine) < 0.0001f)
    {
        cosine = 1.0f;
        sine = 0.0f;
    }
    if (cosine == m_cosine && sine == m_sine && pivotX == m_pivotX && pivotY == m_pivotY)
        return;
    m_cosine = cosine;
    m_sine = sine;
    m_pivotX = pivotX;
    m_pivotY = pivotY;
    Layout();
}

// Characters and lines are rebuilt together because the runs hold indices into the characters. A
// box of 100 with a text height of 40 and FlagMiddle gives anchor 50 and offset -20, so the block
// spans 30 to 70 at scale 1 and 10 to 90 at scale 2.
void TTextGraphic::Layout()
{
    m_characters.clear();
    for (const char* at = m_text.c_str(); *at != '\0'; at += Utf8StepBytes(at))
        m_characters.push_back(Utf8Decode(at));

    m_lines.clear();
    m_markup->Reset(TTextStyle{m_fontName, m_fontSize, m_colour});
    TTextLayout layout(m_characters, *m_markup, TTextLayout::TBox{m_boxWidth, m_flags});
    m_textHeight = layout.Run(m_lines);
    // FlagMiddle wins when both vertical flags are set.
    if ((m_flags & FlagMiddle) != 0)
    {
        m_yAnchor = m_boxHeight / 2;
        m_yOffset = -static_cast<float>(m_textHeight) / 2.0f;
    }
    else if ((m_flags & FlagBottom) != 0)
    {
        m_yAnchor = m_boxHeight;
        m_yOffset = -static_cast<float>(m_textHeight);
    }
    else
    {
        m_yAnchor = 0;
        m_yOffset = 0.0f;
    }
}

int TTextGraphic::GetBottomStartLine(float scale) const
{
    float sum = 0.0f;
    for (std::size_t i = m_lines.size(); i-- > 0;)
    {
        sum += scale * static_cast<float>(m_lines[i]->height + m_lineSpacing);
        if (sum > static_cast<float>(m_boxHeight))
            return static_cast<int>(i + 1);
    }
    return 0;
}

TString TTextGraphic::GetLinkAt(const TPoint& point) const
{
    // Scale and rotation are not applied, so the point must be given in the unscaled, unturned
    // box.
    float y = static_cast<float>(m_yAnchor) + m_yOffset;
    for (std::size_t i = FirstLineIndex(m_firstVisibleLine); i < m_lines.size(); ++i)
    {
        const TTextLine& line = *m_lines[i];
        const float px = static_cast<float>(point.x);
        const float py = static_cast<float>(point.y);
        // The spacing above a line belongs to it, so the bands meet without gaps: with height 20
        // and spacing 4, one covers -4 up to 20 and the next 20 up to 44.
        if (y - static_cast<float>(m_lineSpacing) <= py && py < y + static_cast<float>(line.height))
        {
            for (const TTextRun& run : line.runs)
            {
                const float left = static_cast<float>(line.x + run.x0) + line.offset;
                const float right = static_cast<float>(line.x + run.x1) + line.offset;
                // The right edge is excluded, so a point on the border of two touching runs hits
                // the right-hand one.
                if (left <= px && px < right)
                    return run.linkId;
            }
        }
        y += static_cast<float>(m_lineSpacing + line.height);
    }
    return TString();
}

bool TTextGraphic::UpdateHoverLink(const TPoint* point)
{
    const TString link = point != nullptr ? GetLinkAt(*point) : TString();
    if (link == m_hoveredLink)
        return false;
    // No new layout is needed, because DrawRun compares link ids while drawing.
    m_hoveredLink = link;
    return true;
}

TRect TTextGraphic::GetExtents(float scale) const
{
    TRect extents;
    // Top and bottom cover the full text height whatever the scroll position. Left and right come
    // from the first visible line onwards, and keep the TRect defaults when no such line has runs.
    extents.top = m_yAnchor + static_cast<int>(scale * m_yOffset);
    extents.bottom =
        static_cast<int>(scale * static_cast<float>(m_textHeight) + static_cast<float>(extents.top));
    bool any = false;
    for (std::size_t i = FirstLineIndex(m_firstVisibleLine); i < m_lines.size(); ++i)
    {
        const TTextLine& line = *m_lines[i];
        if (line.runs.empty())
            continue;
        const float shift = static_cast<float>(line.x) + scale * line.offset;
        // Using the first and last run as outer edges relies on the runs being stored from left to
        // right.
        const int left = static_cast<int>(scale * static_cast<float>(line.runs.front().x0) + shift);
        const int right = static_cast<int>(scale * static_cast<float>(line.runs.back().x1) + shift);
        extents.left = any ? std::min(extents.left, left) : left;
        extents.right = any ? std::max(extents.right, right) : right;
        any = true;
    }
    return extents;
}

bool TTextGraphic::HasGlyph(char32_t codePoint, bool allowFallback) const
{
    TFontCache& cache = TFontCache::GetInstance();
    const std::shared_ptr<const TMiniVecFont> font = cache.GetFont(m_fontName);
    if (font != nullptr && font->FindGlyph(codePoint) >= 0)
        return true;
    // A font the cache does not supply falls through to the fallback even when allowFallback is
    // false.
    if (font != nullptr && !allowFallback)
        return false;
    const std::shared_ptr<const TMiniVecFont> fallback = cache.GetFont(TFontCache::FallbackFontName);
    return fallback != nullptr && fallback->FindGlyph(codePoint) >= 0;
}

} // namespace HV50
