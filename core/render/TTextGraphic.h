#pragma once

#include "core/base/TColor.h"
#include "core/base/TPoint.h"
#include "core/base/TRect.h"
#include "core/base/TString.h"
#include "core/render/TTextLine.h"
#include "core/render/TTextMarkup.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace HV50
{

class TKvMiniVecDraw;
class TTexture;

// Marked-up UTF-8 text laid out in a box as lines of styled runs and drawn with the vector-font
// rasteriser. Horizontal layout counts quarter pixels. Markup: br (pad), /p, a (id, color), /a,
// b, i, u and their ends, cursor, center, left, right and their ends, font (size, color, face),
// /font, outline (color, track, size), /outline, tab (pos); a backslash makes the next character
// literal, a newline ends the line, a space may break it, a soft hyphen shows only where the line
// breaks at it. Every setter that changes what is shown lays the text out again.
class TTextGraphic
{
public:
    enum : std::uint32_t
    {
        FlagCentre = 1,
        FlagRight = 2,
        FlagMiddle = 4, // centre the block vertically
        FlagBottom = 8,
        FlagNoWrap = 16,
    };

    static std::unique_ptr<TTextGraphic> Create(const TString& text, int boxWidth, int boxHeight,
                                                std::uint32_t flags, const TString& fontName, int fontSize,
                                                const TColor& colour);
    TTextGraphic(const TString& text, int boxWidth, int boxHeight, std::uint32_t flags,
                 const TString& fontName, int fontSize, const TColor& colour);
    virtual ~TTextGraphic();
    TTextGraphic(const TTextGraphic&) = delete;
    TTextGraphic& operator=(const TTextGraphic&) = delete;

    // Draws the lines from the first visible one at a position (two floats, pixels) on the screen
    // or into a target texture. Lines whose bottom after scaling passes clipBottom are left out;
    // alpha is the overall opacity. A negative scale draws nothing.
    virtual void Draw(const float* position, std::uint32_t clipBottom, float scale, float alpha,
                      const std::shared_ptr<TTexture>& target);

    void SetText(const TString& text);
    void SetColor(const TColor& colour);
    // An empty name means the built-in font.
    void SetFont(const TString& name);
    void SetRotation(float degrees, int pivotX, int pivotY);
    void SetLineSpacing(int pixels) { m_lineSpacing = pixels; }

    // The scroll position: the first line drawn and hit-tested; a fraction shifts drawing up by
    // that part of the font size.
    void SetFirstVisibleLine(float line) { m_firstVisibleLine = line; }
    float GetFirstVisibleLine() const { return m_firstVisibleLine; }

    int GetLineCount() const { return static_cast<int>(m_lines.size()); }
    const std::vector<std::shared_ptr<TTextLine>>& GetLines() const { return m_lines; }
    int GetTextHeight() const { return m_textHeight; }
    int GetYAnchor() const { return m_yAnchor; }
    float GetYOffset() const { return m_yOffset; }
    const TString& GetText() const { return m_text; }
    const TString& GetHoveredLink() const { return m_hoveredLink; }
    // What the graphic holds for its text: the object, the text, its decoded characters and the
    // laid-out lines with their runs.
    std::size_t HeldBytes() const;
    float GetCosine() const { return m_cosine; }
    float GetSine() const { return m_sine; }

    // The scroll position that shows the end of the text at a scale; 0 when everything fits.
    int GetBottomStartLine(float scale) const;
    // The link id of the run under a point in box pixels; empty when none.
    TString GetLinkAt(const TPoint& point) const;
    // Hovers the link under the point (none without a point); true when that changed it.
    bool UpdateHoverLink(const TPoint* point);
    // The bounding rectangle of the visible text at a scale.
    TRect GetExtents(float scale) const;
    // Whether the default font, or with allowFallback the fallback font, has the character.
    bool HasGlyph(char32_t codePoint, bool allowFallback) const;

private:
    struct TDrawContext;

    void Layout();
    void DrawLine(TDrawContext& context, const TTextLine& line) const;
    void DrawRun(TDrawContext& context, const TTextLine& line, const TTextRun& run, int pass) const;
    // A filled rectangle in 1/128 glyph units as an outline program.
    static void DrawBar(TKvMiniVecDraw& rasteriser, int x0, int y0, int x1, int y1, int penX, int penY);

    TString m_text;
    std::u32string m_characters; // the text decoded, indexed by the runs
    std::unique_ptr<TTextMarkup> m_markup;
    int m_yAnchor = 0;
    int m_textHeight = 0;
    int m_boxWidth = 0, m_boxHeight = 0;
    float m_cosine = 1.0f, m_sine = 0.0f;
    int m_pivotX = 0, m_pivotY = 0;
    int m_lineSpacing = 0;
    std::vector<std::shared_ptr<TTextLine>> m_lines;
    TString m_fontName;
    int m_fontSize = 0;
    TColor m_colour;
    float m_firstVisibleLine = 0.0f;
    float m_yOffset = 0.0f;
    TString m_hoveredLink;
    std::uint32_t m_flags = 0;
};

} // namespace HV50
