/*
 * Turns a printf-style format and typed values into text in one walk over the format. FormatArgs
 * drives it: NextArgument copies literal text to the output and records the next conversion in the
 * object, then Convert renders the chosen value from that record. The per-type converters branch
 * on m_kind and, apart from some character and empty cases, end in ConvertInteger, PrintReal or
 * FormatText. Those parse m_spec and call printf with a format built here, so the caller's format
 * never reaches printf itself. Convert therefore depends on a preceding NextArgument that returned
 * true.
 */
#include "core/base/TStringFormatter.h"

#include "core/base/TUtf8.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace HV50
{

namespace
{

// Formats come from data too, so a width or precision never asks for more than this.
constexpr int kMaxWidth = 1024;
// The 'c' conversions compare the full value with this before narrowing to char32_t; narrowed
// first, 0x100000041 would pass as 0x41, the letter A.
constexpr char32_t kMaxCodePoint = 0x10FFFF;

// Flags, width and precision of one conversion; everything else between "%" and the conversion
// character (length modifiers, "w", stray characters) is dropped.
struct TConversion
{
    bool minus = false;
    bool plus = false;
    bool space = false;
    bool hash = false;
    bool zero = false;
    bool star = false;
    int width = -1;
    // -1 means not given, which differs from 0: "%.0s" prints no text, "%s" prints it whole.
    int precision = -1;
    char conversion = 's';
};

// Expects "%" first and the conversion character last, as NextArgument stores them. "%-08.3f"
// gives minus, zero, width 8, precision 3 and conversion 'f'.
TConversion ParseConversion(const TString& spec)
{
    TConversion result;
    const char* text = spec.c_str();
    const size_t length = std::strlen(text);
    if (length < 2)
        return result;
    result.conversion = text[length - 1];
    bool inWidth = false;
    bool inPrecision = false;
    for (size_t i = 1; i + 1 < length; ++i)
    {
        const char c = text[i];
        // A 0 before any width digit is the zero flag and falls through to the flag tests: in
        // "%010d" the first 0 sets the flag and the rest reads as width 10.
        if (c >= '0' && c <= '9' && (inWidth || inPrecision || c != '0'))
        {
            inWidth = !inPrecision;
            int& field = inPrecision ? result.precision : result.width;
            // The max turns the unset -1 into 0 before the first digit is added. Capping at each
            // digit also prevents overflow: "99999" runs 9, 99, 999, 1024, 1024.
            field = std::min(std::max(field, 0) * 10 + (c - '0'), kMaxWidth);
        }
        else if (c == '.')
        {
            inPrecision = true;
            result.precision = 0;
        }
        else if (c == '*')
            result.star = true;
        else if (!inWidth && !inPrecision)
        {
            result.minus |= c == '-';
            result.plus |= c == '+';
            result.space |= c == ' ';
            result.hash |= c == '#';
            result.zero |= c == '0';
        }
    }
    return result;
}

// A printf format for one conversion, keeping only the flags that conversion defines.
void BuildFormat(const TConversion& c, const char* allowedFlags, const char* lengthModifier, char conversion,
                 char (&out)[48])
{
    // The longest result fits easily in 48 bytes: "%", five flags, "1024", ".1024", "ll", the
    // conversion and the NUL make 19.
    char* p = out;
    *p++ = '%';
    // Walking the allowed list, not the spec, writes a flag at most once and drops those the
    // conversion does not take.
    for (const char* flag = allowedFlags; *flag; ++flag)
    {
        const bool on = (*flag == '-' && c.minus) || (*flag == '+' && c.plus) || (*flag == ' ' && c.space) ||
                        (*flag == '#' && c.hash) || (*flag == '0' && c.zero);
        if (on)
            *p++ = *flag;
    }
    if (c.width >= 0)
        p += std::snprintf(p, 8, "%d", c.width);
    if (c.precision >= 0)
        p += std::snprintf(p, 8, ".%d", c.precision);
    p += std::snprintf(p, 4, "%s", lengthModifier);
    *p++ = conversion;
    *p = '\0';
}

TString CodePointText(bool inRange, char32_t codePoint)
{
    return inRange ? TString(codePoint) : TString();
}

TString PrintReal(const TConversion& c, double value, bool longForm)
{
    char format[48];
    // The "L" and the long double cast below must go together: printf reads its argument by the
    // format, so a plain double under "%Lf" is undefined.
    BuildFormat(c, "-+ #0", longForm ? "L" : "", c.conversion, format);
    if (longForm)
        return TString::Printf(format, static_cast<long double>(value));
    return TString::Printf(format, value);
}

int TruncateToInt(double value)
{
    // NaN would pass through clamp, and converting it to int is undefined. Other values saturate
    // or lose their fraction: 3e9 gives 2147483647, -2.7 gives -2.
    if (std::isnan(value))
        return 0;
    return static_cast<int>(std::clamp(value, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

} // namespace

// --- Formatting pass ------------------------------------------------------------------------

TString TStringFormatter::FormatArgs(const TString& sharedFormat, const TFormatArg* args, int count)
{
    // A copy of its own, so a format constant used by several threads is read through the
    // string's sharing rules.
    const TString format(sharedFormat);
    // Scan position, argument counter and output live in this object, so it serves a single pass
    // over one format.
    TStringFormatter state;
    while (state.NextArgument(format))
    {
        if (count == 0)
        {
            // Nothing to convert: the conversion stays as it was written.
            state.m_output += format.Substr(state.m_specStart, state.m_specEnd - state.m_specStart + 1);
            continue;
        }
        const int number = state.m_argumentNumber;
        // Numbers start at 1, so number 2 is args[1]. Numbers 0 and 1, and those past count, use
        // args[0]: with two arguments "%3%" prints the first.
        state.m_output += state.Convert(number >= 2 && number <= count ? args[number - 1] : args[0]);
    }
    return state.m_output;
}

// Sets m_spec, m_kind, m_argumentNumber and the spec's bounds, m_specEnd being its last character.
// Do not call it again after false: the tail would be appended twice.
bool TStringFormatter::NextArgument(const TString& format)
{
    static const TString kConversionChars("cdieEfgGosuxXpn");
    int search = m_scanPos;
    for (int percent = format.FindChar('%', 0, search); percent >= 0;
         percent = format.FindChar('%', 0, search))
    {
        const char32_t next = format.CharAt(percent + 1);
        if (next == '%')
        {
            // m_scanPos stays put, so the "%%" remains in the pending literal for AppendLiteral to
            // collapse. In "a%%b%d" the search resumes at 3, finds the conversion at 4, and the
            // literal is "a%%b".
            search = percent + 2;
            continue;
        }
        // The closing '%' tells the marker "%1%" from a width, as in "%5d".
        if (TString::IsDigitAscii(next) && format.CharAt(percent + 2) == '%')
        {
            m_argumentNumber = static_cast<int>(next - '0');
            m_spec = "%s";
            m_kind = Text;
            m_specEnd = percent + 2;
        }
        else
        {
            // Whatever lies before the next conversion letter joins the spec, so a literal percent
            // must be doubled: "50% done" reads "% d" as a conversion.
            const int end = format.FindOneOf(kConversionChars, percent);
            if (end < 0)
                break;
            m_spec = format.Substr(percent, end - percent + 1);
            m_specEnd = end;
            m_argumentNumber = -1;
            switch (format.CharAt(end))
            {
            case 's':
                m_kind = Text;
                break;
            case 'c':
                m_kind = Char;
                break;
            case 'e':
            case 'E':
            case 'f':
            case 'g':
            case 'G':
                m_kind = (end > percent + 1 && format.CharAt(end - 1) == 'L') ? LongReal : Real;
                break;
            default:
                m_kind = Integer;
                break;
            }
        }
        m_specStart = percent;
        AppendLiteral(format, m_scanPos, percent);
        // Numbered markers leave the counter alone: in "%2% %s" the "%s" still takes argument 1.
        if (m_argumentNumber < 0)
            m_argumentNumber = m_nextNumber++;
        m_scanPos = m_specEnd + 1;
        return true;
    }
    // m_specEnd starts at -1, so a format without conversions is appended from 0. A percent with
    // no conversion letter after it is kept here as text.
    AppendLiteral(format, m_specEnd + 1, format.Length());
    return false;
}

void TStringFormatter::AppendLiteral(const TString& format, int from, int to)
{
    static const TString kDoublePercent("%%");
    static const TString kPercent("%");
    if (to <= from)
        return;
    TString literal = format.Substr(from, to - from);
    // Runs on the literal before it joins the output, so a "%%" inside an argument's text stays as
    // it is.
    literal.Replace(kDoublePercent, kPercent, TStringFlags::All);
    m_output += literal;
}

// --- Conversions ----------------------------------------------------------------------------

TString TStringFormatter::Convert(const TFormatArg& arg) const
{
    switch (arg.type)
    {
    case TFormatArg::Type::Int:
        return ConvertIntArg(static_cast<int>(arg.integer));
    case TFormatArg::Type::Unsigned:
        return FormatWithUnsignedArg(static_cast<unsigned>(arg.integer));
    case TFormatArg::Type::Long:
        return FormatWithLongArg(arg.integer);
    case TFormatArg::Type::UnsignedLong:
        return FormatWithUnsignedLongArg(arg.unsignedInteger);
    case TFormatArg::Type::Bool:
        return ConvertBoolArg(arg.integer != 0);
    case TFormatArg::Type::Float:
        return FormatFloatValue(arg.real);
    case TFormatArg::Type::String:
        return ConvertStringArg(*arg.string);
    case TFormatArg::Type::Text:
        return ConvertTextArg(arg.text);
    case TFormatArg::Type::Pointer:
        return ConvertPointerArg(arg.pointer);
    }
    return TString();
}

// The number comes in signed, unsigned and double form. isSigned picks the form for 'c', 's', 'd'
// and 'i'; 'o', 'u', 'x', 'X' and 'p' take the unsigned one.
TString TStringFormatter::ConvertInteger(TIntegerValue value, double real) const
{
    const TConversion c = ParseConversion(m_spec);
    // With "*" printf would read a width or precision from an argument that is not passed.
    if (c.star)
        return TString();
    char format[48];
    switch (m_kind)
    {
    case Char:
        if (value.isSigned)
            return CodePointText(value.signedValue > 0 && value.signedValue <= kMaxCodePoint,
                                 static_cast<char32_t>(value.signedValue));
        return CodePointText(value.unsignedValue <= kMaxCodePoint,
                             static_cast<char32_t>(value.unsignedValue));
    case Real:
    case LongReal:
        return PrintReal(c, real, m_kind == LongReal);
    case Text:
        // The digits are then treated as text, so "%.2s" of 12345 prints 12.
        return FormatText(
            value.isSigned ? TString::Printf("%lld", static_cast<long long>(value.signedValue))
                           : TString::Printf("%llu", static_cast<unsigned long long>(value.unsignedValue)));
    case Integer:
        break;
    }
    switch (c.conversion)
    {
    case 'd':
    case 'i':
        if (value.isSigned)
        {
            BuildFormat(c, "-+ 0", "ll", 'd', format);
            return TString::Printf(format, static_cast<long long>(value.signedValue));
        }
        // Printing with 'u' keeps an unsigned 4000000000 from showing as negative under "%d".
        BuildFormat(c, "-0", "ll", 'u', format);
        return TString::Printf(format, static_cast<unsigned long long>(value.unsignedValue));
    case 'o':
    case 'u':
    case 'x':
    case 'X':
        BuildFormat(c, c.conversion == 'u' ? "-0" : "-0#", "ll", c.conversion, format);
        return TString::Printf(format, static_cast<unsigned long long>(value.unsignedValue));
    case 'p':
        BuildFormat(c, "-", "", 'p', format);
        return TString::Printf(format, reinterpret_cast<void*>(static_cast<uintptr_t>(value.unsignedValue)));
    default: // 'n' would store through its argument: it produces nothing
        return TString();
    }
}

TString TStringFormatter::FormatText(const TString& value) const
{
    const TConversion c = ParseConversion(m_spec);
    if (c.star)
        return TString();
    // Precision counts bytes as printf does, but never cuts a character in two.
    const char* text = value.c_str();
    const auto available = static_cast<size_t>(value.ByteLength());
    size_t cut = available;
    if (c.precision >= 0 && static_cast<size_t>(c.precision) < available)
    {
        cut = 0;
        // Adds whole characters while they fit. With precision 4 and characters of 1, 2 and 2
        // bytes, cut goes to 1, then 3, and stops because 5 exceeds 4.
        for (int step = Utf8StepBytes(text); step > 0 && cut + step <= static_cast<size_t>(c.precision);
             step = Utf8StepBytes(text + cut))
            cut += static_cast<size_t>(step);
    }
    if (c.width <= 0 && cut == available)
        return value;
    // printf takes a negative "*" width as left alignment, so the unset -1 must become 0.
    const int width = std::max(c.width, 0);
    const int bytes = static_cast<int>(std::min<size_t>(cut, INT_MAX));
    return c.minus ? TString::Printf("%-*.*s", width, bytes, text)
                   : TString::Printf("%*.*s", width, bytes, text);
}

TString TStringFormatter::ConvertIntArg(int value) const
{
    // The cast keeps the unsigned form at int's width: -1 under "%x" prints ffffffff, not sixteen
    // f's.
    return ConvertInteger({true, value, static_cast<unsigned>(value)}, value);
}

TString TStringFormatter::FormatWithUnsignedArg(unsigned value) const
{
    return ConvertInteger({false, value, value}, value);
}

TString TStringFormatter::FormatWithLongArg(long value) const
{
    // The double form is exact up to 2^53 in magnitude; a larger long may print rounded under
    // "%f".
    return ConvertInteger({true, value, static_cast<unsigned long>(value)}, static_cast<double>(value));
}

TString TStringFormatter::FormatWithUnsignedLongArg(unsigned long value) const
{
    return ConvertInteger({false, static_cast<int64_t>(value), value}, static_cast<double>(value));
}

TString TStringFormatter::ConvertBoolArg(bool value) const
{
    // Kinds other than Char and Text see 1 or 0, so true prints 1.0 under "%.1f".
    if (m_kind == Char)
        return TString(value ? "T" : "F");
    if (m_kind == Text)
        return FormatText(value ? "[true]" : "[false]");
    return ConvertIntArg(value ? 1 : 0);
}

TString TStringFormatter::FormatFloatValue(double value) const
{
    switch (m_kind)
    {
    case Char:
    {
        // Only a value in range may be converted: converting one past char32_t is undefined.
        const bool inRange = value >= 1.0 && value < kMaxCodePoint + 1.0;
        return CodePointText(inRange, inRange ? static_cast<char32_t>(value) : U'\0');
    }
    case Integer:
        // Passes through int even for 'u' and 'x', so 3e9 under "%u" prints 2147483647.
        return ConvertIntArg(TruncateToInt(value));
    case Text:
        // Six decimals are written first, then the spec's precision cuts by length: 1.5 gives
        // 1.500000 under "%s" and 1.5 under "%.3s".
        return FormatText(TString::Printf("%f", value));
    default:
    {
        const TConversion c = ParseConversion(m_spec);
        return c.star ? TString() : PrintReal(c, value, m_kind == LongReal);
    }
    }
}

TString TStringFormatter::ConvertStringArg(const TString& value) const
{
    switch (m_kind)
    {
    case Char:
        return TString(value.CharAt(0));
    case Integer:
        return ConvertIntArg(value.ToInt(0));
    case Text:
        return FormatText(value);
    default:
        // ToFloat returns a float, so about seven significant digits survive; ConvertTextArg uses
        // strtod and keeps double precision.
        return FormatFloatValue(value.ToFloat(0));
    }
}

TString TStringFormatter::ConvertTextArg(const char* value) const
{
    // Null becomes empty text, which strtol and strtod below read as 0.
    const char* text = value ? value : "";
    switch (m_kind)
    {
    case Char:
        return TString(Utf8Decode(text));
    case Integer:
        return FormatWithLongArg(std::strtol(text, nullptr, 10));
    case Text:
        return FormatText(text);
    default:
        return FormatFloatValue(std::strtod(text, nullptr));
    }
}

TString TStringFormatter::ConvertPointerArg(const void* value) const
{
    const auto address = reinterpret_cast<uintptr_t>(value);
    switch (m_kind)
    {
    case Char:
        return TString("#");
    case Text:
        return FormatText(value ? TString::Printf("[%lx]", static_cast<unsigned long>(address))
                                : TString("[null]"));
    default:
        // The address counts as an unsigned integer, so "%d" prints it in decimal without a sign.
        return ConvertInteger({false, static_cast<int64_t>(address), address}, static_cast<double>(address));
    }
}

// --- Entry points ---------------------------------------------------------------------------

TString TString::operator%(const TString& value) const
{
    return TStringFormatter::Format(*this, value);
}

TString TString::operator%(const char* value) const
{
    return TStringFormatter::Format(*this, value);
}

TString TString::operator%(int value) const
{
    // A char or short promotes to int and lands here, so 'A' prints 65 under "%s" and the letter
    // under "%c".
    return TStringFormatter::Format(*this, value);
}

TString TString::operator%(unsigned value) const
{
    return TStringFormatter::Format(*this, value);
}

TString TString::operator%(long value) const
{
    return TStringFormatter::Format(*this, value);
}

TString TString::operator%(unsigned long value) const
{
    return TStringFormatter::Format(*this, value);
}

TString TString::operator%(bool value) const
{
    return TStringFormatter::Format(*this, value);
}

TString TString::operator%(double value) const
{
    return TStringFormatter::Format(*this, value);
}

TString TString::operator%(const void* value) const
{
    // Without this overload an object pointer would convert to bool and print [true].
    return TStringFormatter::Format(*this, value);
}

TString FormatHex8(unsigned value)
{
    // Pads with spaces, not zeros: 0xBEEF gives four spaces and then beef.
    return TString::Printf("%8x", value);
}

TString FormatInt(int value)
{
    return TString::Printf("%d", value);
}

} // namespace HV50
