/*
 * Lays marked-up text out as lines of styled runs. Run calls BuildLine until m_pos reaches the end
 * of the text; BuildLine alternates StartRun and ReadRun until one of them ends the line, and
 * FinishLine then works out height, baseline and alignment. The pen moves in quarter pixels, while
 * a run's x0 and x1 are whole pixels. Tags change the shared markup state as they are read, so a
 * break candidate carries a copy of it: text after the break is read again from that state.
 */
#include "core/render/TTextLayout.h"

#include "core/render/TFontCache.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace HV50
{
namespace
{

constexpr char32_t SoftHyphen = 0xAD;

// Rounds halves away from zero, kept inside the int range.
int Nearest(double value)
{
    // Converting a double outside the int range is undefined, so the clamp has to come before the
    // cast.
    return static_cast<int>(
        std::clamp(std::round(value), static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

int QuarterToPixels(double pen)
{
    return Nearest(pen) / 4;
}

} // namespace

// Text and markup are held by reference and must outlive the layout; the box is copied.
TTextLayout::TTextLayout(const std::u32string& text, TTextMarkup& markup, const TBox& box)
    : m_text(text), m_markup(markup), m_box(box),
      m_fallback(TFontCache::GetInstance().GetFont(TFontCache::FallbackFontName))
{
}

// Empty text gives no lines and a height of 0. A newline at the very end closes its line without
// opening another.
int TTextLayout::Run(std::vector<std::shared_ptr<TTextLine>>& lines)
{
    int total = 0;
    while (m_pos < m_text.size())
    {
        BuildLine();
        total += m_line.height;
        lines.push_back(std::make_shared<TTextLine>(std::move(m_line)));
    }
    return total;
}

void TTextLayout::BuildLine()
{
    // Also replaces the line that Run moved out. The markup and m_alignOverride are left alone, so
    // styles and alignment opened on one line carry into the next.
    m_line = TTextLine();
    m_trackAfterRun.clear();
    m_pen = m_carry = m_firstGlyphShift = 0.0;
    m_firstGlyphPending = true;
    m_italicState = m_fallbackOn = m_alignmentTagSeen = false;
    m_pad = 0;
    m_space.active = m_hyphen.active = false;
    bool lineEnded = false;
    while (!lineEnded && m_pos < m_text.size())
    {
        StartRun();
        lineEnded = ReadRun();
    }
    FinishLine();
}

void TTextLayout::StartRun()
{
    const TTextStyle& style = m_markup.CurrentStyle();
    std::shared_ptr<const TMiniVecFont> face = TFontCache::GetInstance().GetFont(style.face);
    m_run = TTextRun();
    if (m_fallbackOn)
    {
        // The style's own font is kept beside the fallback so that ReadRun can tell when to switch
        // back.
        m_run.font = m_fallback;
        m_run.primaryFont = std::move(face);
    }
    else
        m_run.font = std::move(face);
    const float ascent = m_run.font ? m_run.font->GetAscent() : 0.0f;
    const float descent = m_run.font ? m_run.font->GetDescent() : 0.0f;
    m_run.size = style.size;
    // Makes ascent plus descent fill InkShare of the size; the margin term of the baseline works
    // out to 4 * size * TopMargin quarter pixels. Without a font, or with empty metrics, scale
    // stays 0 and glyph advances add nothing to the pen.
    if (ascent + descent > 0.0f)
    {
        m_run.scale = 4.0f * static_cast<float>(style.size) * TMiniVecFont::InkShare / (ascent + descent);
        m_run.baseline = static_cast<int>(
            (ascent + TMiniVecFont::TopMargin * (ascent + descent) / TMiniVecFont::InkShare) * m_run.scale);
    }
    m_run.colour = style.colour;
    m_run.bold = m_markup.bold;
    m_run.italic = m_markup.italic;
    m_run.underline = m_markup.underline;
    m_run.linkId = m_markup.linkId;
    m_run.linkColour = m_markup.linkColour;
    m_run.outlineSize = m_markup.outlineSize;
    m_run.outlineColour = m_markup.outlineColour;
    m_run.track = m_markup.track;
    m_run.styleLevel = m_markup.styleLevel;
    m_run.first = static_cast<int>(m_pos);
    m_run.last = m_run.first - 1;
    m_run.x0 = QuarterToPixels(m_pen);
    m_runHasContent = false;
    // A change of slant adds a gap: a third of the ascent when leaving italics, a third of the
    // descent when entering. The state is false at the line start, so a line that opens in italics
    // gets the gap too. x0 is already taken, so the gap lies inside this run.
    if (m_run.italic != m_italicState)
    {
        m_pen += m_run.scale / 3.0 * (m_italicState ? ascent : descent);
        m_italicState = m_run.italic;
    }
}

// A false result means the line goes on: BuildLine starts another run at m_pos, after a tag, a
// font switch or a soft hyphen.
bool TTextLayout::ReadRun()
{
    while (m_pos < m_text.size())
    {
        if (m_text[m_pos] == '<')
        {
            std::u32string tag;
            const int length = TTextMarkup::ReadTag(m_text, m_pos, tag);
            if (length > 0)
            {
                m_pos += static_cast<std::size_t>(length);
                // The run copied its style in StartRun, so applying the tag first does not alter
                // it. FinishRun, however, records the tracking in force after the tag.
                const TTextMarkup::TTagResult result = m_markup.Apply(tag);
                m_pad += result.pad;
                m_alignmentTagSeen = m_alignmentTagSeen || result.alignment;
                m_run.tab = result.tab;
                m_run.cursor = result.tag == TTextMarkup::TTag::Cursor;
                // These tags count as content, so two br tags in a row give two lines of full font
                // height. An alignment tag with nothing before it leaves an empty run of size 0.
                m_runHasContent = m_runHasContent || m_run.cursor || result.tag == TTextMarkup::TTag::Br ||
                                  result.tag == TTextMarkup::TTag::EndP;
                FinishRun();
                // Set after FinishRun so that x1 still tells where the text stopped. The position
                // is absolute: pos 50 puts the pen at 200 quarter pixels, even if that is further
                // left.
                if (result.tab != 0)
                    m_pen = result.tab;
                return result.endsLine;
            }
        }

        const std::size_t charStart = m_pos;
        if (m_text[m_pos] == '\n')
        {
            m_runHasContent = true;
            ++m_pos;
            FinishRun();
            return true;
        }
        // A backslash makes the next character ordinary text, so an escaped '<' starts no tag.
        // charStart stays on the backslash, so moving the character to the next line reads the
        // escape again.
        const bool escaped = m_text[m_pos] == '\\' && m_pos + 1 < m_text.size();
        const std::size_t charIndex = escaped ? m_pos + 1 : m_pos;
        const char32_t c = m_text[charIndex];

        // Glyph choice: back to the style's font as soon as it has the character again, over to
        // the fallback font when only that one has it.
        int glyph = m_run.font ? m_run.font->FindGlyph(c) : -1;
        const bool switchBack = m_fallbackOn && m_run.primaryFont && m_run.primaryFont->FindGlyph(c) >= 0;
        const bool switchToFallback =
            glyph < 0 && m_run.font != m_fallback && m_fallback && m_fallback->FindGlyph(c) >= 0;
        if (switchBack || switchToFallback)
        {
            // m_pos has not moved, so the next run reads this same character with the other font.
            m_fallbackOn = switchToFallback;
            FinishRun();
            return false;
        }
        m_runHasContent = true;
        m_pos = charIndex + 1;
        m_run.last = static_cast<int>(charIndex);
        if (glyph < 0)
            continue; // neither font has it
        if (c == ' ')
        {
            // The pen is kept from before the space, so a break here leaves the space out of the
            // width. Dropping the hyphen means an active hyphen is later than any recorded space,
            // which is why it is tried first below.
            m_space = {true, charIndex, m_pen, 0, m_markup};
            m_hyphen.active = false;
        }

        // Advance, with the part of a glyph reaching past its advance carried to the next one.
        const double penBefore = m_pen;
        const double carryBefore = m_carry;
        const double scale = m_run.scale;
        double advance = m_run.font->GetAdvance(glyph);
        // Adds two outline widths in glyph units, since the sum is scaled later: an outline of 2
        // adds 16 quarter pixels, or 4 pixels.
        if (m_run.track == 1 && scale > 0.0)
            advance += 8.0 * m_run.outlineSize / scale;
        const double extent = m_run.font->GetRightExtent(glyph);
        m_pen += m_carry;
        // With advance 10, extent 12 and scale 1, the pen moves 12 and carries -2, so the next
        // glyph starts from 10 while a line ending here still has room for the overhang.
        if (extent > advance)
        {
            m_pen += extent * scale;
            m_carry = (advance - extent) * scale;
        }
        else
        {
            m_pen += advance * scale;
            m_carry = 0.0;
        }
        const bool firstOnLine = m_firstGlyphPending;
        if (m_firstGlyphPending)
        {
            // Cancels the first glyph's left bearing and leaves one pixel before it: a bearing of
            // 3 at scale 2 shifts by -2 quarter pixels.
            m_firstGlyphShift = 4.0 - m_run.font->GetLeftBearing(glyph) * scale;
            m_pen += m_firstGlyphShift;
            m_firstGlyphPending = false;
        }

        // Flag 16 turns wrapping off. Otherwise one pixel must stay free on the right: a box of
        // 100 holds a pen below 396.5 quarter pixels. The long long keeps width * 4 from
        // overflowing.
        const bool fits =
            (m_box.flags & 16) != 0 || static_cast<long long>(m_box.width) * 4 >= Nearest(m_pen + 4.0);
        if (fits)
        {
            if (c == SoftHyphen)
            {
                // Invisible unless the line breaks here.
                const double width = std::max(advance, extent) * scale;
                m_pen -= width;
                m_carry = carryBefore;
                m_run.last = static_cast<int>(charStart) - 1;
                // Must come before the candidate is stored, because runIndex refers to the run
                // pushed here.
                FinishRun();
                m_hyphen = {true, charIndex, m_pen + width, m_line.runs.size() - 1, m_markup};
                return false;
            }
            continue;
        }

        // A space that overflows is itself the candidate by now, so the line ends just before it.
        // One at pen 0 is no break, as it would leave the line empty.
        if (m_hyphen.active)
            BreakAtHyphen();
        else if (m_space.active && m_space.pen != 0.0)
            BreakAtSpace();
        else
        {
            // Keeping it makes m_pos advance, so Run finishes even when the box is narrower than a
            // glyph.
            if (!firstOnLine) // the first character of a line always stays on it
            {
                m_pen = penBefore;
                m_pos = charStart;
                m_run.last = static_cast<int>(charStart) - 1;
            }
            FinishRun();
        }
        return true;
    }
    FinishRun();
    return true;
}

// Adds one entry each to the runs and to m_trackAfterRun; FinishLine indexes both together, so
// whatever cuts one must cut the other. A run without content gets size 0 and so adds nothing to
// the line height.
void TTextLayout::FinishRun()
{
    m_run.x1 = QuarterToPixels(m_pen);
    if (!m_runHasContent)
    {
        m_run.size = 0;
        m_run.baseline = 0;
    }
    m_line.runs.push_back(std::move(m_run));
    m_trackAfterRun.push_back(m_markup.track == 1);
}

void TTextLayout::BreakAtHyphen()
{
    // Drops the runs finished after the hyphen; the run being read was not pushed yet and is
    // simply abandoned. The pad and the alignment flag need no restoring, because the tags that
    // set them end the line.
    m_line.runs.resize(m_hyphen.runIndex + 1);
    m_trackAfterRun.resize(m_hyphen.runIndex + 1);
    m_pen = m_hyphen.pen;
    TTextRun& run = m_line.runs.back();
    run.last = static_cast<int>(m_hyphen.pos);
    run.x1 = QuarterToPixels(m_pen);
    m_markup = m_hyphen.markup;
    m_pos = m_hyphen.pos + 1;
}

// The space ends up on neither line. If "ab " is followed by a b tag at 3 to 5 and "cd" from 6
// overflows, the space at 2 lies in an earlier run: that run is cut to end at 1, and reading
// resumes at 3 with bold off again.
void TTextLayout::BreakAtSpace()
{
    m_pen = m_space.pen;
    m_markup = m_space.markup;
    m_pos = m_space.pos + 1;
    const int spaceIndex = static_cast<int>(m_space.pos);
    if (m_run.first <= spaceIndex)
    {
        m_run.last = spaceIndex - 1;
        FinishRun();
        return;
    }
    std::size_t kept = m_line.runs.size();
    while (kept > 0 && m_line.runs[kept - 1].first > spaceIndex)
        --kept;
    m_line.runs.resize(kept);
    m_trackAfterRun.resize(kept);
    if (kept > 0)
    {
        m_line.runs.back().last = spaceIndex - 1;
        m_line.runs.back().x1 = QuarterToPixels(m_pen);
    }
}

void TTextLayout::FinishLine()
{
    for (std::size_t i = 0; i < m_line.runs.size(); ++i)
    {
        const TTextRun& run = m_line.runs[i];
        m_line.height = std::max(m_line.height, run.size);
        m_line.baseline = std::max(m_line.baseline, run.baseline);
        if (m_trackAfterRun[i])
            m_line.outlineExtra = std::max(m_line.outlineExtra, run.outlineSize);
    }
    // The outline counts above and below: size 20, pad 4 and a wide outline of 2 give 28 pixels.
    m_line.height += m_pad + static_cast<int>(2.0f * m_line.outlineExtra);

    const int width = QuarterToPixels(m_pen);
    const int alignment = m_alignOverride >= 0     ? m_alignOverride
                          : (m_box.flags & 1) != 0 ? 1
                          : (m_box.flags & 2) != 0 ? 2
                                                   : 0;
    // A box of 200 with 50 pixels of centred text gets x 100 and offset -25, before the first
    // glyph's shift is added.
    if (alignment == 1)
    {
        m_line.x = m_box.width / 2;
        m_line.offset = -static_cast<float>(width) / 2.0f;
    }
    else if (alignment == 2)
    {
        m_line.x = m_box.width - 1;
        m_line.offset = -static_cast<float>(width);
    }
    m_line.offset += static_cast<float>(m_firstGlyphShift / 4.0 + 0.5);
    // An alignment tag takes effect on the line after the one it ends. A value of -1 hands the
    // choice back to the box flags.
    if (m_alignmentTagSeen)
        m_alignOverride = m_markup.CurrentAlignment();
}

} // namespace HV50
