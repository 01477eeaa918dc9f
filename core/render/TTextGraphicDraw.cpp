/*
 * Draws the laid-out lines through the shared vector-font rasteriser. Draw fills a TDrawContext
 * with the origin and scales and passes it line by line to DrawLine, which calls DrawRun twice per
 * run, first for the outline and then for the fill. Pen position and italic state carry from run
 * to run and start afresh on each line, while penLineY moves down over the whole call. The
 * rotation is set once per Draw; colours, strokes and italics are set per run, and cursors and
 * underlines go through DrawBar.
 */
#include "core/render/TKvMiniVecDraw.h"
#include "core/render/TRenderer.h"
#include "core/render/TTextGraphic.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

namespace HV50
{
namespace
{

// Outline stroke and the bold stroke of the rasteriser's palette.
constexpr int TextColourEntry = 1;
// Pass 0 uses this entry for the bold width inside the outline; in pass 1 the outline entry
// carries the bold stroke instead.
constexpr int BoldStrokeEntry = 254;
constexpr int OutlineStrokeEntry = 255;
// A run of size 40 at scale 1 gets a bold stroke 0.5 wide.
constexpr float BoldWidthPerPixel = 0.0125f;
constexpr int UnitsPerGlyphUnit = 128;

// Clamped before the cast, because converting a double outside the int range is undefined. Halves
// round away from zero.
int NearestInt(double value)
{
    return static_cast<int>(
        std::clamp(std::round(value), static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

int TruncatedInt(double value)
{
    return static_cast<int>(std::clamp(value, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

// 3 glyph units become 384. The result must fit the two bytes DrawBar writes per coordinate, so
// from 256 units up it stays at 32767.
std::int16_t OutlineCoordinate(double glyphUnits)
{
    return static_cast<std::int16_t>(
        std::clamp(std::round(glyphUnits * UnitsPerGlyphUnit), -32768.0, 32767.0));
}

} // namespace

struct TTextGraphic::TDrawContext
{
    std::uint32_t clipBottom = 0;
    float alpha = 1.0f;
    float scale = 1.0f;
    std::shared_ptr<TTexture> target;
    float penLineY = 0.0f; // unscaled pixels: top of the current line
    bool hosted = false;
    float hostScale = 1.0f;
    // The drawing scale, multiplied by hostScale when hosted.
    float glyphScale = 1.0f;
    bool italicState = false;
    float penX = 0.0f, penY = 0.0f; // quarter pixels within the line, rotated with the text
    float originX = 0.0f, originY = 0.0f;
    TKvMiniVecDraw* rasteriser = nullptr;
};

// The scale test is written so that a NaN returns early too.
void TTextGraphic::Draw(const float* position, std::uint32_t clipBottom, float scale, float alpha,
                        const std::shared_ptr<TTexture>& target)
{
    // Nothing is visible at scale 0, and the layout cannot be scaled back from it.
    if (position == nullptr || !(scale > 0.0f))
        return;
    TDrawContext context;
    context.clipBottom = clipBottom;
    context.alpha = alpha;
    context.scale = scale;
    context.target = target;
    context.glyphScale = scale;
    context.originX = position[0];
    context.originY = position[1];
    // With a target texture the position is used as given; view offset, viewport corner and host
    // scale apply only to the screen.
    if (!target)
    {
        TRenderer& renderer = TRenderer::GetInstance();
        const TViewPlacement& placement = renderer.GetDeviceView().GetPlacement();
        if (renderer.IsDrawingToBackBuffer())
        {
            context.originX += static_cast<float>(placement.offset.x);
            context.originY += static_cast<float>(placement.offset.y);
        }
        const TRect viewport = renderer.GetViewport();
        context.originX += static_cast<float>(viewport.left);
        context.originY += static_cast<float>(viewport.top);
        if (placement.hosted)
        {
            context.hosted = true;
            context.hostScale = placement.scale;
            context.glyphScale = scale * placement.scale;
        }
    }
    TKvMiniVecDraw& rasteriser = TKvMiniVecDraw::GetInstance();
    context.rasteriser = &rasteriser;
    rasteriser.SetRotation(m_cosine, m_sine);

    // Unscaled, so that the anchor stays where it is after scaling.
    context.penLineY = m_yOffset + static_cast<float>(m_yAnchor) / scale;
    const int first = static_cast<int>(m_firstVisibleLine);
    context.penLineY -= static_cast<float>(m_fontSize) * (m_firstVisibleLine - static_cast<float>(first));
    for (std::size_t i = static_cast<std::size_t>(std::max(first, 0)); i < m_lines.size(); ++i)
        DrawLine(context, *m_lines[i]);
    rasteriser.Finish();
}

void TTextGraphic::DrawLine(TDrawContext& context, const TTextLine& line) const
{
    context.penX = context.penY = 0.0f;
    context.italicState = false;
    for (const TTextRun& run : line.runs)
    {
        // Measured from the drawing position with the graphic's own font size, not the line's
        // height. penLineY is constant inside this loop, so a line is drawn or left out as a
        // whole. A double holds each 32-bit clip value exactly.
        const float bottom = context.scale * (context.penLineY + static_cast<float>(m_fontSize));
        if (bottom < 0.0f || static_cast<double>(bottom) > static_cast<double>(context.clipBottom))
            break;
        const float penX = context.penX, penY = context.penY;
        const bool italicState = context.italicState;
        DrawRun(context, line, run, 0);
        // Both passes must start from the same pen and italic state, or the fill would land beside
        // its outline. What pass 1 leaves is where the next run starts.
        context.penX = penX;
        context.penY = penY;
        context.italicState = italicState;
        DrawRun(context, line, run, 1);
    }
    // Runs for clipped lines as well, so later lines keep their places.
    context.penLineY += static_cast<float>(m_lineSpacing + line.height);
}

void TTextGraphic::DrawRun(TDrawContext& context, const TTextLine& line, const TTextRun& run, int pass) const
{
    // Pass 0 strokes the outline around the glyphs; pass 1 fills them.
    if (pass == 0 && !(run.outlineSize > 0.0f))
        return;
    TKvMiniVecDraw& rasteriser = *context.rasteriser;
    // Zero opacity in pass 0 hides the text colour, so only the outline colour shows.
    const float textOpacity = pass == 0 ? 0.0f : context.alpha;
    const bool wide = run.track == 1;
    rasteriser.SetItalic(run.italic);
    // The baseline counts quarter pixels, hence the factor 4.
    const int baseline = line.baseline + (wide ? static_cast<int>(4.0f * line.outlineExtra) : 0);

    // Without the NotEmpty test, runs that have no link would match an empty hovered id and take
    // the link colour.
    const TColor& textColour =
        m_hoveredLink.NotEmpty() && m_hoveredLink == run.linkId ? run.linkColour : run.colour;
    float strokes[2] = {0.0f, 0.0f};
    if (pass == 0)
    {
        strokes[0] = run.outlineSize;
        rasteriser.SetColour(OutlineStrokeEntry, run.outlineColour, context.alpha);
    }
    // For size 40, scale 1 and outline 2 the bold width is 0.5. Pass 0 then strokes 2.5 and 0.5,
    // which widens the outline by the bold width, and pass 1 strokes 0.5 in the text colour.
    if (run.bold)
    {
        const float boldWidth = static_cast<float>(run.size) * context.scale * BoldWidthPerPixel;
        if (pass == 0)
        {
            strokes[1] = boldWidth;
            strokes[0] = run.outlineSize + boldWidth;
            rasteriser.SetColour(BoldStrokeEntry, textColour, textOpacity);
        }
        else
        {
            strokes[0] = boldWidth;
            rasteriser.SetColour(OutlineStrokeEntry, textColour, textOpacity);
        }
    }
    if (context.hosted)
    {
        strokes[0] *= context.hostScale;
        strokes[1] *= context.hostScale;
    }
    rasteriser.SetStrokes(strokes[0], strokes[1]);
    rasteriser.SetColour(TextColourEntry, textColour, textOpacity);

    // The run's origin: the line's anchor, turned about the pivot, at the drawing position.
    float x = context.scale * line.offset + static_cast<float>(line.x);
    // Multiplying here undoes the division of the anchor in Draw: anchor 50 and offset -20 at
    // scale 2 give penLineY 5, and a baseline of 60 quarter pixels gives (15 + 5) * 2 = 40.
    float y = (static_cast<float>(baseline) / 4.0f + context.penLineY) * context.scale;
    // At 90 degrees about pivot (0, 0), the point (10, 0) goes to (0, 10). A half turn gets in
    // here too, as its computed sine is tiny but not zero.
    if (m_sine != 0.0f)
    {
        const float dx = x - static_cast<float>(m_pivotX), dy = y - static_cast<float>(m_pivotY);
        x = static_cast<float>(m_pivotX) + dx * m_cosine - dy * m_sine;
        y = static_cast<float>(m_pivotY) + dx * m_sine + dy * m_cosine;
    }
    // Only the origin is rounded to a whole pixel; the run's place relative to it keeps its
    // fraction. At host scale 1.5 an origin of 11 becomes 17, and an x of 4 adds 6.
    if (context.hosted)
    {
        x = static_cast<float>(TruncatedInt(context.hostScale * context.originX + 0.5f)) +
            context.hostScale * x;
        y = static_cast<float>(TruncatedInt(context.hostScale * context.originY + 0.5f)) +
            context.hostScale * y;
    }
    else
    {
        x += context.originX;
        y += context.originY;
    }
    rasteriser.Begin(x, y, context.target);

    const TMiniVecFont* font = run.font.get();
    const float ascent = font ? font->GetAscent() : 0.0f;
    const float descent = font ? font->GetDescent() : 0.0f;
    // Entering italics moves the pen along the baseline by a third of the descent, leaving them by
    // a third of the ascent. Each line starts upright, so an italic first run moves as well.
    if (run.italic != context.italicState)
    {
        const float move = run.scale * context.scale / 3.0f * (context.italicState ? ascent : descent);
        context.penX += move * m_cosine;
        context.penY += move * m_sine;
        context.italicState = run.italic;
    }
    const float underlineX = context.penX, underlineY = context.penY;

    const float glyphScale = run.scale * context.glyphScale;
    double advanceSum = 0.0;
    // run.last is inclusive. The limit keeps the index inside the decoded text.
    const int last = std::min(run.last, static_cast<int>(m_characters.size()) - 1);
    for (int i = run.first; font != nullptr && i <= last; ++i)
    {
        // A backslash is skipped and the character after it drawn, so two in a row show one. A
        // backslash that ends the run draws nothing.
        if (m_characters[static_cast<std::size_t>(i)] == '\\' && ++i > last)
            break;
        const int glyph = font->FindGlyph(m_characters[static_cast<std::size_t>(i)]);
        // A character without a glyph takes no room.
        if (glyph < 0)
            continue;
        rasteriser.SetScale(glyphScale, glyphScale * font->GetFitFactor(glyph));
        const float space =
            wide && run.outlineSize > 0.0f ? 4.0f * run.outlineSize * context.glyphScale : 0.0f;
        context.penX += space * m_cosine;
        context.penY += space * m_sine;
        // Only the passed values become whole numbers; the pen keeps its fraction, so rounding
        // errors do not add up along the line.
        rasteriser.DrawGlyph(*font, glyph, NearestInt(context.penX), TruncatedInt(context.penY));
        const float step = font->GetAdvance(glyph) * glyphScale + space;
        context.penX += step * m_cosine;
        context.penY += step * m_sine;
        advanceSum += font->GetAdvance(glyph);
        // The sum is in glyph units, so the space before and after the glyph is divided by
        // run.scale. With outline 2, run scale 0.5 and drawing scale 1 this adds 32, which the
        // underline scales back to 16, twice the space of 8.
        if (wide && run.scale > 0.0f)
            advanceSum += 8.0 * run.outlineSize / run.scale;
    }

    // Sets the pen instead of adding to it, so the tab counts from the line start. Coming after
    // the glyphs, it decides where the next run begins.
    if (run.tab != 0)
    {
        // Tabs are layout positions, so they scale like the rest of the layout.
        context.penX = m_cosine * static_cast<float>(run.tab) * context.glyphScale;
        context.penY = m_sine * static_cast<float>(run.tab) * context.glyphScale;
    }
    if (run.cursor)
    {
        // The width stays the same at each font size, while the height follows the font from
        // ascent to descent.
        rasteriser.SetScale(1.0f, glyphScale);
        DrawBar(rasteriser, 0, OutlineCoordinate(-ascent), OutlineCoordinate(3.0), OutlineCoordinate(descent),
                NearestInt(context.penX), TruncatedInt(context.penY));
    }
    if (run.underline && advanceSum > 0.0)
    {
        // The bar is 1 unit wide, so the x scale is its length: an advance sum of 30 at glyph
        // scale 0.5 gives 15. The y scale of 1 keeps its thickness independent of the font size.
        rasteriser.SetScale(static_cast<float>(glyphScale * advanceSum), 1.0f);
        // Cleared so that the bar is neither thickened nor slanted; the next run sets both again.
        rasteriser.SetStrokes(0.0f, 0.0f);
        rasteriser.SetItalic(false);
        DrawBar(rasteriser, 0, OutlineCoordinate(8.0), OutlineCoordinate(1.0), OutlineCoordinate(11.0),
                NearestInt(underlineX), TruncatedInt(underlineY));
    }
}

void TTextGraphic::DrawBar(TKvMiniVecDraw& rasteriser, int x0, int y0, int x1, int y1, int penX, int penY)
{
    // Exactly filled: 2 bytes for the fill, five commands of 5 bytes and 1 closing byte make 28.
    // Another command needs a larger array, since the index is not checked.
    std::array<std::uint8_t, 28> program{};
    std::size_t at = 0;
    // Coordinates are stored low byte first, so 384 becomes 0x80, 0x01.
    const auto command = [&](std::uint8_t code, int x, int y)
    {
        program[at++] = code;
        program[at++] = static_cast<std::uint8_t>(x & 0xFF);
        program[at++] = static_cast<std::uint8_t>(x >> 8 & 0xFF);
        program[at++] = static_cast<std::uint8_t>(y & 0xFF);
        program[at++] = static_cast<std::uint8_t>(y >> 8 & 0xFF);
    };
    program[at++] = 2; // fill A with the text colour
    program[at++] = TextColourEntry;
    command(4, x0, y0);
    command(5, x1, y0);
    command(5, x1, y1);
    command(5, x0, y1);
    // Returns to the first corner, which closes the rectangle.
    command(5, x0, y0);
    program[at++] = 8;
    rasteriser.DrawOutline(program.data(), penX, penY);
}

} // namespace HV50
