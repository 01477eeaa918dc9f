/*
 * Keeps the state that text tags change and applies one tag at a time to it. ReadTag cuts a tag
 * out of the text in a normalised form, Identify matches its name, and Apply updates the state and
 * reports what the layout has to do, such as ending the line. Styles and alignments are stacks
 * whose level goes on counting past the last entry. Reset has to run before the first tag, since
 * it fills the bottom entry of both.
 */
#include "core/render/TTextMarkup.h"

#include <algorithm>

namespace HV50
{
namespace
{

// Because names match as prefixes, a longer name must stand before a shorter one that begins it:
// with "b" ahead of "br", a br tag would turn on bold.
struct TTagName
{
    const char* name;
    TTextMarkup::TTag tag;
};

// Tried in this order; the first prefix that matches wins ("bold" is a b tag).
constexpr TTagName TagNames[] = {
    {"br", TTextMarkup::TTag::Br},
    {"/p", TTextMarkup::TTag::EndP},
    {"a", TTextMarkup::TTag::A},
    {"/a", TTextMarkup::TTag::EndA},
    {"b", TTextMarkup::TTag::B},
    {"/b", TTextMarkup::TTag::EndB},
    {"i", TTextMarkup::TTag::I},
    {"/i", TTextMarkup::TTag::EndI},
    {"u", TTextMarkup::TTag::U},
    {"/u", TTextMarkup::TTag::EndU},
    {"cursor", TTextMarkup::TTag::Cursor},
    {"center", TTextMarkup::TTag::Center},
    {"/center", TTextMarkup::TTag::EndCenter},
    {"left", TTextMarkup::TTag::Left},
    {"/left", TTextMarkup::TTag::EndLeft},
    {"right", TTextMarkup::TTag::Right},
    {"/right", TTextMarkup::TTag::EndRight},
    {"font", TTextMarkup::TTag::Font},
    {"/font", TTextMarkup::TTag::EndFont},
    {"outline", TTextMarkup::TTag::Outline},
    {"/outline", TTextMarkup::TTag::EndOutline},
    {"tab", TTextMarkup::TTag::Tab},
};

// Small enough that a tab position times 4 still fits an int.
constexpr int NumberLimit = 1000000;

// A position past the end answers false for a non-empty prefix, so Identify can start at 1 without
// checking the tag's length.
bool StartsWithAt(const std::u32string& text, std::size_t pos, const char* prefix)
{
    for (; *prefix != '\0'; ++prefix, ++pos)
        if (pos >= text.size() || text[pos] != static_cast<char32_t>(*prefix))
            return false;
    return true;
}

std::size_t FindAscii(const std::u32string& text, const char* needle)
{
    for (std::size_t pos = 0; pos < text.size(); ++pos)
        if (StartsWithAt(text, pos, needle))
            return pos;
    return std::u32string::npos;
}

TString ToTString(const std::u32string& text)
{
    TString out;
    for (const char32_t c : text)
        out.AppendChar(c);
    return out;
}

// Takes 0xRRGGBB and ignores higher bits: 0xFF8000 gives 255, 128, 0.
TColor OpaqueColour(std::uint32_t rgb)
{
    TColor colour;
    colour.SetBytes(static_cast<int>(rgb >> 16 & 0xFF), static_cast<int>(rgb >> 8 & 0xFF),
                    static_cast<int>(rgb & 0xFF), 255);
    return colour;
}

} // namespace

// Only the bottom entries are written; a push fills a higher one before it can be read. The -1
// means that no tag has chosen an alignment, so the graphic's flags decide.
void TTextMarkup::Reset(const TTextStyle& defaultStyle)
{
    styleLevel = 0;
    styles[0] = defaultStyle;
    bold = italic = underline = false;
    alignments[0] = -1;
    alignLevel = 0;
    linkId = TString();
    linkColour = TColor();
    outlineSize = 0.0f;
    outlineColour = TColor();
    track = 0;
}

// The answer counts characters of the text, dropped spaces included, because the caller skips by
// it. FONT Face="Arial" in angle brackets is stored as fontface="Arial" with its brackets, 18
// characters, while the answer is 19.
int TTextMarkup::ReadTag(const std::u32string& text, std::size_t pos, std::u32string& tag)
{
    tag.clear();
    bool inQuotes = false;
    bool asTyped = false; // a value after '=' keeps its case up to the next space
    for (std::size_t i = pos; i < text.size(); ++i)
    {
        const char32_t c = text[i];
        if (c == ' ')
        {
            asTyped = false;
            if (!inQuotes)
                continue;
        }
        if (c == '"' || c == '\'')
            inQuotes = !inQuotes;
        tag.push_back(asTyped ? c : TString::ToLowerAscii(c));
        if (c == '=')
            asTyped = true;
        // A '>' closes the tag even inside quotes. At the length limit the tag ends without one,
        // and what was read so far still counts as taken.
        if (c == '>' || tag.size() == MaxTagLength)
            return static_cast<int>(i - pos + 1);
    }
    tag.clear();
    return 0;
}

// Searches by position, not by syntax: the value is the first quoted text after the place where
// the name occurs. With size='20'color='#ff0000', the name color finds the quote before the '#'.
// Double quotes are tried before single ones. When the answer is false, value is left as it was.
bool TTextMarkup::GetAttribute(const std::u32string& tag, const char* name, std::u32string& value)
{
    const std::size_t at = FindAscii(tag, name);
    if (at == std::u32string::npos)
        return false;
    std::size_t open = tag.find(U'"', at);
    if (open == std::u32string::npos)
        open = tag.find(U'\'', at);
    if (open == std::u32string::npos)
        return false;
    std::size_t close = tag.find(U'"', open + 1);
    if (close == std::u32string::npos)
        close = tag.find(U'\'', open + 1);
    if (close == std::u32string::npos)
        return false;
    value = tag.substr(open + 1, close - open - 1);
    return true;
}

TTextMarkup::TTag TTextMarkup::Identify(const std::u32string& tag)
{
    // Index 0 holds the '<', so names are compared from 1.
    for (const TTagName& entry : TagNames)
        if (StartsWithAt(tag, 1, entry.name))
            return entry.tag;
    return TTag::Unknown;
}

// Stops at the first character that is not a digit, so "12px" gives 12.
int TTextMarkup::ParseNumber(const std::u32string& value)
{
    std::size_t pos = 0;
    const bool negative = !value.empty() && value[0] == '-';
    if (!value.empty() && (value[0] == '-' || value[0] == '+'))
        pos = 1;
    long long number = 0;
    // Limiting at each step keeps the product in range however many digits follow; once at the
    // limit, further digits leave it there.
    for (; pos < value.size() && value[pos] >= '0' && value[pos] <= '9'; ++pos)
        number = std::min<long long>(number * 10 + (value[pos] - '0'), NumberLimit);
    return static_cast<int>(negative ? -number : number);
}

// Stops at the first character that is not a hexadecimal digit: "#ff8000" gives 0xFF8000 and
// "12zz" gives 0x12. With no digits the result is 0.
std::uint32_t TTextMarkup::ParseHex(const std::u32string& value)
{
    std::uint32_t number = 0;
    for (std::size_t pos = !value.empty() && value[0] == '#' ? 1 : 0; pos < value.size(); ++pos)
    {
        const char32_t c = TString::ToLowerAscii(value[pos]);
        const int digit = c >= '0' && c <= '9'   ? static_cast<int>(c - '0')
                          : c >= 'a' && c <= 'f' ? static_cast<int>(c - 'a' + 10)
                                                 : -1;
        if (digit < 0)
            break;
        number = number << 4 | static_cast<std::uint32_t>(digit);
    }
    return number;
}

TTextMarkup::TTagResult TTextMarkup::Apply(const std::u32string& tag)
{
    TTagResult result;
    result.tag = Identify(tag);
    std::u32string value;
    switch (result.tag)
    {
    case TTag::Br:
        result.endsLine = true;
        if (GetAttribute(tag, "pad", value))
            result.pad = ParseNumber(value);
        break;
    case TTag::EndP:
        result.endsLine = true;
        break;
    case TTag::A:
        if (GetAttribute(tag, "id", value))
            linkId = ToTString(value);
        // Without a colour of its own, a link takes the text colour in force at this tag. A font
        // tag inside the link does not change it afterwards.
        linkColour =
            GetAttribute(tag, "color", value) ? OpaqueColour(ParseHex(value)) : CurrentStyle().colour;
        break;
    case TTag::EndA:
        linkId = TString();
        linkColour = CurrentStyle().colour;
        break;
    case TTag::B:
        // Bold, italic and underline are flags, not stacks: one closing tag ends them however many
        // were opened.
        bold = true;
        break;
    case TTag::EndB:
        bold = false;
        break;
    case TTag::I:
        italic = true;
        break;
    case TTag::EndI:
        italic = false;
        break;
    case TTag::U:
        underline = true;
        break;
    case TTag::EndU:
        underline = false;
        break;
    case TTag::Center:
        PushAlignment(1);
        break;
    case TTag::Left:
        PushAlignment(0);
        break;
    case TTag::Right:
        PushAlignment(2);
        break;
    case TTag::EndCenter:
    case TTag::EndLeft:
    case TTag::EndRight:
        // Any of the three closing tags removes the top entry, whichever kind opened it.
        PopAlignment();
        break;
    case TTag::Font:
        PushStyle(tag);
        break;
    case TTag::EndFont:
        // A surplus closing tag stops at level 0, the default style.
        styleLevel = std::max(styleLevel - 1, 0);
        break;
    case TTag::Outline:
        ApplyOutline(tag);
        break;
    case TTag::EndOutline:
        track = 0;
        outlineSize = 0.0f;
        outlineColour = TColor();
        break;
    case TTag::Tab:
        if (GetAttribute(tag, "pos", value))
            result.tab = ParseNumber(value) * 4;
        break;
    case TTag::Cursor:
    case TTag::Unknown:
        break;
    }
    // Relies on the alignment tags standing together in TTag, from Center to EndRight; an
    // enumerator added between them would count as an alignment and end the line.
    result.alignment = result.tag >= TTag::Center && result.tag <= TTag::EndRight;
    result.endsLine = result.endsLine || result.alignment;
    return result;
}

// The new entry starts as a copy of the current style, so attributes the tag leaves out are
// inherited. Levels 1 to 31 have their own entry; a 32nd nested font tag is only counted, and its
// text keeps the style of entry 31.
void TTextMarkup::PushStyle(const std::u32string& tag)
{
    const TTextStyle current = CurrentStyle();
    ++styleLevel;
    if (styleLevel >= StackSize)
        return; // counted so that closing tags stay matched; text uses the last entry
    TTextStyle& style = styles[styleLevel];
    style = current;
    std::u32string value;
    if (GetAttribute(tag, "size", value))
        style.size = std::clamp(ParseNumber(value), 0, MaxFontSize);
    if (GetAttribute(tag, "color", value))
    {
        const std::uint32_t number = ParseHex(value);
        // "ff000080" gives red with alpha 128 / 255, about one half.
        if (value.size() == 8) // RRGGBBAA
        {
            style.colour = OpaqueColour(number >> 8);
            style.colour.a = static_cast<float>(number & 0xFF) / 255.0f;
        }
        else
            style.colour = OpaqueColour(number);
    }
    if (GetAttribute(tag, "face", value))
        style.face = ToTString(value);
}

void TTextMarkup::PushAlignment(int alignment)
{
    // Counted past the stack size like styles, so closing tags still match.
    ++alignLevel;
    if (alignLevel < StackSize)
        alignments[alignLevel] = alignment;
}

void TTextMarkup::PopAlignment()
{
    // At level 0 the alignment is -1 again, and the graphic's flags decide.
    alignLevel = std::max(alignLevel - 1, 0);
}

// A missing colour keeps the one already set, while a missing size falls back to 2. Without a
// track attribute tracking becomes narrow; a value that is neither wide nor narrow leaves it
// unchanged.
void TTextMarkup::ApplyOutline(const std::u32string& tag)
{
    std::u32string value;
    if (GetAttribute(tag, "color", value))
        outlineColour = OpaqueColour(ParseHex(value));
    if (!GetAttribute(tag, "track", value))
        track = 0;
    else if (value == U"wide")
        track = 1;
    else if (value == U"narrow")
        track = 0;
    outlineSize = GetAttribute(tag, "size", value) ? static_cast<float>(ParseNumber(value)) : 2.0f;
}

} // namespace HV50
