#pragma once

#include "core/base/TString.h"

#include <cstdint>

namespace HV50
{

// One argument of the typed formatter: its value and the type it came with.
struct TFormatArg
{
    enum class Type : uint8_t
    {
        Int,
        Unsigned,
        Long,
        UnsignedLong,
        Bool,
        Float,
        String,
        Text,
        Pointer
    };

    TFormatArg(int value) : type(Type::Int), integer(value) {}
    TFormatArg(unsigned value) : type(Type::Unsigned), integer(value) {}
    TFormatArg(long value) : type(Type::Long), integer(value) {}
    TFormatArg(unsigned long value) : type(Type::UnsignedLong), unsignedInteger(value) {}
    TFormatArg(bool value) : type(Type::Bool), integer(value ? 1 : 0) {}
    TFormatArg(double value) : type(Type::Float), real(value) {}
    TFormatArg(const TString& value) : type(Type::String), string(&value) {}
    TFormatArg(const char* value) : type(Type::Text), text(value) {}
    TFormatArg(const void* value) : type(Type::Pointer), pointer(value) {}

    Type type;
    union
    {
        long integer;
        unsigned long unsignedInteger;
        double real;
        const TString* string;
        const char* text;
        const void* pointer;
    };
};

// Builds text from a printf-style format and typed arguments without trusting the format to match
// them: each conversion converts its argument by the argument's own type ("%s" of an int prints
// its digits, "%d" of a TString parses it). "%1%" to "%9%" (and "%0%") name an argument by number;
// other conversions take the arguments in turn, and a number with no argument takes the first.
// Each conversion is rebuilt from its flags, width and precision (both capped) with a length
// modifier chosen from the value's real type; "*" and "n" conversions produce nothing.
class TStringFormatter
{
public:
    enum Kind
    {
        Text = 0,     // s and every positional marker
        Char = 1,     // c
        Integer = 2,  // d i o u x X p n
        Real = 3,     // e E f g G
        LongReal = 4, // e E f g G after L
    };

    // Formats with up to five arguments; with none, only "%%" collapses to "%".
    template <class... Args> static TString Format(const TString& format, const Args&... args)
    {
        static_assert(sizeof...(Args) <= 5, "the formatter takes at most five arguments");
        if constexpr (sizeof...(Args) == 0)
            return FormatArgs(format, nullptr, 0);
        else
        {
            const TFormatArg list[] = {TFormatArg(args)...};
            return FormatArgs(format, list, static_cast<int>(sizeof...(Args)));
        }
    }
    static TString FormatArgs(const TString& format, const TFormatArg* args, int count);

    // Moves to the next conversion of format, appending the literal text before it to the output;
    // false (after appending the rest of the format) when there is none.
    bool NextArgument(const TString& format);

    // The current conversion applied to one value.
    TString Convert(const TFormatArg& arg) const;
    TString ConvertIntArg(int value) const;
    TString FormatWithUnsignedArg(unsigned value) const;
    TString FormatWithLongArg(long value) const;
    TString FormatWithUnsignedLongArg(unsigned long value) const;
    TString ConvertBoolArg(bool value) const;
    TString FormatFloatValue(double value) const;
    TString ConvertStringArg(const TString& value) const;
    TString ConvertTextArg(const char* value) const;
    TString ConvertPointerArg(const void* value) const;

    int ArgumentNumber() const { return m_argumentNumber; }
    const TString& Spec() const { return m_spec; }
    Kind GetKind() const { return m_kind; }
    const TString& Output() const { return m_output; }

private:
    struct TIntegerValue
    {
        bool isSigned;
        int64_t signedValue;
        uint64_t unsignedValue;
    };

    void AppendLiteral(const TString& format, int from, int to);
    TString ConvertInteger(TIntegerValue value, double real) const;
    TString FormatText(const TString& value) const;

    int m_scanPos = 0;
    int m_specStart = 0;
    int m_specEnd = -1;
    int m_argumentNumber = 0;
    int m_nextNumber = 1;
    TString m_spec;
    TString m_output;
    Kind m_kind = Text;
};

// "%8x" of value.
TString FormatHex8(unsigned value);
// "%d" of value.
TString FormatInt(int value);

} // namespace HV50
