#pragma once

#include "core/render/TMiniVecFont.h"
#include "core/render/TTextLine.h"
#include "core/render/TTextMarkup.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace HV50
{

// One layout of a text graphic's characters: markup parsed as it is met, lines broken at the box
// width (at the last space or soft hyphen when there is one), runs measured in quarter pixels
// with the glyph tables of the font cache. Missing characters come from the fallback font.
class TTextLayout
{
public:
    struct TBox
    {
        int width = 0;           // pixels
        std::uint32_t flags = 0; // TTextGraphic flags: alignment and no wrap
    };

    // The markup state must be reset by the caller; the layout changes it as the text says.
    TTextLayout(const std::u32string& text, TTextMarkup& markup, const TBox& box);

    // Breaks the whole text into lines; answers the sum of their heights in pixels.
    int Run(std::vector<std::shared_ptr<TTextLine>>& lines);

private:
    // A place where the line may break, with what to restore when it does.
    struct TBreakCandidate
    {
        bool active = false;
        std::size_t pos = 0; // the space or the soft hyphen
        double pen = 0.0;    // before the space, after the hyphen
        std::size_t runIndex = 0;
        TTextMarkup markup;
    };

    void BuildLine();
    void StartRun();
    // Reads up to the end of the run; true when the line ended too.
    bool ReadRun();
    bool ReadTagAt();
    void FinishRun();
    void FinishLine();
    void BreakAtHyphen();
    void BreakAtSpace();

    const std::u32string& m_text;
    TTextMarkup& m_markup;
    TBox m_box;
    std::shared_ptr<const TMiniVecFont> m_fallback;
    std::size_t m_pos = 0;
    int m_alignOverride = -1;

    // The line being built.
    TTextLine m_line;
    std::vector<bool> m_trackAfterRun; // wide tracking in force when each run ended
    double m_pen = 0.0;                // quarter pixels
    double m_carry = 0.0;
    double m_firstGlyphShift = 0.0;
    bool m_firstGlyphPending = true;
    bool m_italicState = false;
    bool m_fallbackOn = false;
    bool m_alignmentTagSeen = false;
    int m_pad = 0;
    TBreakCandidate m_space;
    TBreakCandidate m_hyphen;

    // The run being read.
    TTextRun m_run;
    bool m_runHasContent = false;
};

} // namespace HV50
