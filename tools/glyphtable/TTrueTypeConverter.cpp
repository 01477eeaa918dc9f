/*
 * Turns glyphs of a font read through FreeType into glyphs for the table writer. Open has to
 * succeed first. Convert then loads a glyph into the face's single slot, lets FreeType walk its
 * contours through the TContourWalk callbacks, which scale and flip the points into a
 * TOutlineBuilder, and adds advance and ink box. Blank makes a glyph without drawing for a code
 * point. Advance and the outline code read the slot that LoadGlyph last filled, so loading comes
 * before both.
 */
#include "tools/glyphtable/TTrueTypeConverter.h"

#include "tools/glyphtable/TOutlineBuilder.h"

#include <cmath>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BBOX_H
#include FT_OUTLINE_H

namespace HV50
{

namespace
{

// Doubles keep the midpoints of halved curves unrounded until Emit converts them.
struct TPoint2
{
    double x = 0.0;
    double y = 0.0;
};

// Unicode's default-ignorable code points: format controls, joiners, variation selectors and
// fillers, drawn as nothing.
bool IsInvisibleFormat(std::uint32_t c)
{
    // Both ends of a pair are included, so a single code point stands as two equal values.
    constexpr std::uint32_t ranges[][2] = {
        {0x00AD, 0x00AD}, {0x034F, 0x034F}, {0x061C, 0x061C}, {0x115F, 0x1160},   {0x17B4, 0x17B5},
        {0x180B, 0x180F}, {0x200B, 0x200F}, {0x202A, 0x202E}, {0x2060, 0x206F},   {0x3164, 0x3164},
        {0xFE00, 0xFE0F}, {0xFEFF, 0xFEFF}, {0xFFA0, 0xFFA0}, {0xFFF0, 0xFFF8},   {0x1BCA0, 0x1BCA3},
        {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF},
    };
    for (const auto& [first, last] : ranges)
    {
        if (c >= first && c <= last)
            return true;
    }
    return false;
}

TPoint2 Mid(const TPoint2& a, const TPoint2& b)
{
    return {(a.x + b.x) / 2, (a.y + b.y) / 2};
}

// The walk over one glyph's contours, in font units with y up.
class TContourWalk
{
public:
    // The scale leads from font units to table units, while em stays in font units as the
    // yardstick for splitting curves. The builder is held by reference and must outlive the walk.
    TContourWalk(TOutlineBuilder& builder, double scale, double em)
        : m_builder(builder), m_scale(scale), m_em(em)
    {
    }

    // FreeType hands the walk back through the user pointer. A nonzero result from a callback
    // stops the decomposition.
    static int OnMove(const FT_Vector* to, void* user)
    {
        return static_cast<TContourWalk*>(user)->Move(Point(to));
    }
    static int OnLine(const FT_Vector* to, void* user)
    {
        return static_cast<TContourWalk*>(user)->Line(Point(to));
    }
    static int OnConic(const FT_Vector* control, const FT_Vector* to, void* user)
    {
        return static_cast<TContourWalk*>(user)->Conic(Point(control), Point(to), 0);
    }
    static int OnCubic(const FT_Vector*, const FT_Vector*, const FT_Vector*, void* user)
    {
        static_cast<TContourWalk*>(user)->m_failure = "cubic curves (not a TrueType outline)";
        return 1;
    }

    // Closes the contour being drawn; false when a point did not fit the table's range.
    bool Close()
    {
        // The closing line is drawn only when the contour does not already end at its start.
        // Before the first contour m_open is false and there is nothing to close.
        if (m_open && (m_current.x != m_start.x || m_current.y != m_start.y))
            Line(m_start);
        m_open = false;
        return m_failure.empty();
    }
    const std::string& GetFailure() const { return m_failure; }

private:
    static TPoint2 Point(const FT_Vector* v)
    {
        return {static_cast<double>(v->x), static_cast<double>(v->y)};
    }

    int Move(const TPoint2& to)
    {
        // A new contour closes the one before it. The last contour has no successor, which is why
        // Convert calls Close itself.
        if (!Close())
            return 1;
        if (!Emit(4, {&to}))
            return 1;
        m_builder.MoveTo(m_x[0], m_y[0]);
        // The position is kept in unrounded font units, so rounding errors do not add up along the
        // contour.
        m_start = m_current = to;
        m_open = true;
        return 0;
    }

    int Line(const TPoint2& to)
    {
        if (!Emit(5, {&to}))
            return 1;
        m_builder.LineTo(m_x[0], m_y[0]);
        m_current = to;
        return 0;
    }

    // A curve whose control point lies far from its chord is halved: the rasteriser draws each
    // curve command as three straight segments.
    int Conic(const TPoint2& control, const TPoint2& to, int depth)
    {
        const TPoint2 chordMid = Mid(m_current, to);
        // Halving cuts the control point's distance to a quarter. With an em of 2048 the limit is
        // 64: a distance of 200 splits once and leaves two curves at 50. The depth limit holds one
        // curve to at most 16 commands.
        if (depth < 4 && std::hypot(control.x - chordMid.x, control.y - chordMid.y) > m_em / 32)
        {
            const TPoint2 left = Mid(m_current, control);
            const TPoint2 right = Mid(control, to);
            const TPoint2 middle = Mid(left, right);
            // The left half must be drawn first, because it moves m_current to the middle, where
            // the right half starts.
            return Conic(left, middle, depth + 1) != 0 ? 1 : Conic(right, to, depth + 1);
        }
        if (!Emit(6, {&control, &to}))
            return 1;
        m_builder.CurveTo(m_x[0], m_y[0], m_x[1], m_y[1]);
        m_current = to;
        return 0;
    }

    // Converts the points into table units in m_x, m_y.
    bool Emit(int command, std::initializer_list<const TPoint2*> points)
    {
        // The two output arrays hold two entries, so a command may pass no more than two points.
        int i = 0;
        for (const TPoint2* p : points)
        {
            const double x = std::round(p->x * m_scale);
            const double y = std::round(-p->y * m_scale);
            // Checked while still a double, since converting a value outside the 16-bit range
            // would not give a usable number. The limit is symmetric, so -32768 is refused too.
            if (std::abs(x) > 32767 || std::abs(y) > 32767)
            {
                m_failure =
                    "a point of command " + std::to_string(command) + " lies outside the 16-bit range";
                return false;
            }
            m_x[i] = static_cast<std::int16_t>(x);
            m_y[i] = static_cast<std::int16_t>(y);
            ++i;
        }
        return true;
    }

    TOutlineBuilder& m_builder;
    double m_scale;
    double m_em;
    TPoint2 m_start;
    TPoint2 m_current;
    bool m_open = false;
    std::int16_t m_x[2] = {};
    std::int16_t m_y[2] = {};
    // Empty until a step fails; Close and Convert read it to tell a failure of the walk from one
    // inside FreeType.
    std::string m_failure;
};

} // namespace

// The face belongs to the library, so it is released first.
TTrueTypeConverter::~TTrueTypeConverter()
{
    if (m_face != nullptr)
        FT_Done_Face(static_cast<FT_Face>(m_face));
    if (m_library != nullptr)
        FT_Done_FreeType(static_cast<FT_Library>(m_library));
}

bool TTrueTypeConverter::Open(const std::string& fontPath)
{
    FT_Library library = nullptr;
    // The library is started once and kept, so opening another font replaces only the face.
    if (m_library == nullptr)
    {
        if (FT_Init_FreeType(&library) != 0)
            return Fail("FreeType does not start");
        m_library = library;
    }
    if (m_face != nullptr)
    {
        FT_Done_Face(static_cast<FT_Face>(m_face));
        // Cleared at once, so that if the new font cannot be read, Convert and Blank report that
        // no font is open instead of using a released face.
        m_face = nullptr;
    }
    FT_Face face = nullptr;
    if (FT_New_Face(static_cast<FT_Library>(m_library), fontPath.c_str(), 0, &face) != 0)
        return Fail("cannot read the font " + fontPath);
    // Stored before the checks below, so a face they refuse is still released by the next Open or
    // the destructor.
    m_face = face;
    // The em size is the divisor of the scale and must not be zero.
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0)
        return Fail(fontPath + " has no scalable outlines");
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0)
        return Fail(fontPath + " has no Unicode character map");
    return true;
}

TTrueTypeConverter::Result TTrueTypeConverter::Convert(std::uint32_t codePoint,
                                                       TGlyphTableWriter::TGlyph& glyph)
{
    const auto face = static_cast<FT_Face>(m_face);
    if (face == nullptr)
    {
        Fail("no font open");
        return Result::Failed;
    }
    const FT_UInt index = FT_Get_Char_Index(face, codePoint);
    // Index 0 is FreeType's answer for a character the font lacks. It is a result of its own and
    // sets no error text.
    if (index == 0)
        return Result::Missing;
    if (!LoadGlyph(index, codePoint))
        return Result::Failed;

    const double scale = TableUnitsPerEm / face->units_per_EM;
    TOutlineBuilder builder;
    FT_Outline& outline = face->glyph->outline;
    // A glyph without contours, such as a space, skips the walk; its program is the end command
    // alone.
    if (outline.n_contours > 0)
    {
        builder.SetFillA(1);
        TContourWalk walk(builder, scale, face->units_per_EM);
        FT_Outline_Funcs funcs{};
        funcs.move_to = &TContourWalk::OnMove;
        funcs.line_to = &TContourWalk::OnLine;
        funcs.conic_to = &TContourWalk::OnConic;
        funcs.cubic_to = &TContourWalk::OnCubic;
        // The message falls back to a general one when FreeType itself failed and the walk
        // recorded no reason.
        if (FT_Outline_Decompose(&outline, &funcs, &walk) != 0 || !walk.Close())
        {
            Fail("code point " + std::to_string(codePoint) + ": " +
                 (walk.GetFailure().empty() ? std::string("FreeType cannot walk the outline")
                                            : walk.GetFailure()));
            return Result::Failed;
        }
    }
    std::int16_t advance = 0;
    if (!Advance(codePoint, advance))
        return Result::Failed;

    // The ink box of the curves themselves, not of their control points; every point already
    // fitted the 16-bit range, so the box does too.
    FT_BBox box{};
    if (outline.n_contours > 0)
        FT_Outline_Get_BBox(&outline, &box);
    // The caller's glyph is first touched here, so a missing or failed conversion leaves it as it
    // was.
    glyph = {};
    glyph.codePoint = codePoint;
    // Minimums round down and maximums up, so the box never cuts into the ink.
    glyph.xMin = static_cast<std::int16_t>(std::floor(static_cast<double>(box.xMin) * scale));
    glyph.xMax = static_cast<std::int16_t>(std::ceil(static_cast<double>(box.xMax) * scale));
    // Flipping y swaps the two ends. At a scale of 0.5, a font yMax of 1401 becomes a top of -701,
    // and a yMin of -301 a bottom of 151.
    glyph.yMin = static_cast<std::int16_t>(std::floor(-static_cast<double>(box.yMax) * scale));
    glyph.yMax = static_cast<std::int16_t>(std::ceil(-static_cast<double>(box.yMin) * scale));
    glyph.advance = advance;
    glyph.outline = builder.End();
    return Result::Converted;
}

bool TTrueTypeConverter::Blank(std::uint32_t codePoint, TGlyphTableWriter::TGlyph& glyph)
{
    if (m_face == nullptr)
        return Fail("no font open");
    std::int16_t advance = 0;
    // Invisible format characters get a zero advance without loading anything. Other code points
    // borrow the advance of glyph 0, the font's missing-character glyph, but not its outline.
    if (!IsInvisibleFormat(codePoint) && (!LoadGlyph(0, codePoint) || !Advance(codePoint, advance)))
        return false;
    glyph = {};
    glyph.codePoint = codePoint;
    glyph.advance = advance;
    glyph.outline = TOutlineBuilder().End();
    return true;
}

bool TTrueTypeConverter::LoadGlyph(unsigned glyphIndex, std::uint32_t codePoint)
{
    const auto face = static_cast<FT_Face>(m_face);
    // Without scaling, the slot holds plain font units, which the scale from units_per_EM expects.
    if (FT_Load_Glyph(face, glyphIndex, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
        face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return Fail("cannot load the outline of code point " + std::to_string(codePoint));
    return true;
}

bool TTrueTypeConverter::Advance(std::uint32_t codePoint, std::int16_t& advance)
{
    const auto face = static_cast<FT_Face>(m_face);
    const double scale = TableUnitsPerEm / face->units_per_EM;
    // The advance comes from whichever glyph was loaded last; codePoint serves only the error
    // message.
    const double scaled = std::round(static_cast<double>(face->glyph->metrics.horiAdvance) * scale);
    if (scaled > 32767)
        return Fail("code point " + std::to_string(codePoint) +
                    ": the advance lies outside the 16-bit range");
    advance = static_cast<std::int16_t>(scaled);
    return true;
}

bool TTrueTypeConverter::Fail(std::string message)
{
    m_error = std::move(message);
    return false;
}

} // namespace HV50
