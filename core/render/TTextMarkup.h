#pragma once

#include "core/base/TColor.h"
#include "core/render/TTextStyle.h"

#include <array>
#include <string>

namespace HV50
{

// The parser state of text markup, kept by a text graphic and reset at the start of every
// layout. Tags look like HTML: "<font size='20' color='#ff0000'>", "<br pad=\"4\">"; their text
// comes from data and players, so every read is bounded by the text and by the tag length.
class TTextMarkup
{
public:
    static constexpr int StackSize = 32;
    static constexpr int MaxTagLength = 128;
    // Font sizes are kept within this many pixels so that layout arithmetic stays in range.
    static constexpr int MaxFontSize = 1024;

    // Tag names in the order they are tried; a name matches as a prefix of the tag's name.
    enum class TTag
    {
        Unknown,
        Br,
        EndP,
        A,
        EndA,
        B,
        EndB,
        I,
        EndI,
        U,
        EndU,
        Cursor,
        Center,
        EndCenter,
        Left,
        EndLeft,
        Right,
        EndRight,
        Font,
        EndFont,
        Outline,
        EndOutline,
        Tab
    };

    // What an applied tag asks of the layout.
    struct TTagResult
    {
        TTag tag = TTag::Unknown;
        bool endsLine = false;
        bool alignment = false; // a tag that pushes or pops an alignment
        int pad = 0;            // pixels added to the ended line's height (br)
        int tab = 0;            // quarter pixels (tab)
    };

    // Clears the state; style entry 0 becomes the given default.
    void Reset(const TTextStyle& defaultStyle);

    // Collects the tag that starts with the '<' at text[pos]: spaces outside quotes dropped,
    // lower case except for values after '=', at most MaxTagLength characters. Answers how many
    // characters of the text it took, or 0 when the text ends before the tag closes (the '<' is
    // then ordinary text).
    static int ReadTag(const std::u32string& text, std::size_t pos, std::u32string& tag);
    // The quoted value of the first occurrence of name in the tag; false when it has no quotes.
    static bool GetAttribute(const std::u32string& tag, const char* name, std::u32string& value);
    static TTag Identify(const std::u32string& tag);
    // A leading decimal integer, limited to +-1,000,000; 0 when there is none.
    static int ParseNumber(const std::u32string& value);
    // Hexadecimal digits after an optional '#', keeping the low 32 bits.
    static std::uint32_t ParseHex(const std::u32string& value);

    // Changes the state as the tag says.
    TTagResult Apply(const std::u32string& tag);

    // The style in force: deeper levels than the stack holds read its last entry.
    const TTextStyle& CurrentStyle() const { return styles[Clamped(styleLevel)]; }
    // The alignment on top of the stack: -1 none (the graphic's flags), 0 left, 1 centre, 2 right.
    int CurrentAlignment() const { return alignments[Clamped(alignLevel)]; }

    std::array<TTextStyle, StackSize> styles;
    int styleLevel = 0;
    bool bold = false, italic = false, underline = false;
    std::array<int, StackSize> alignments{};
    int alignLevel = 0;
    TString linkId;
    TColor linkColour;
    float outlineSize = 0.0f;
    TColor outlineColour;
    int track = 0; // 1 wide, 0 narrow

private:
    static int Clamped(int level) { return level < StackSize ? level : StackSize - 1; }
    void PushStyle(const std::u32string& tag);
    void PushAlignment(int alignment);
    void PopAlignment();
    void ApplyOutline(const std::u32string& tag);
};

} // namespace HV50
