/*
 * Checks a printf-like formatter in which the argument's own type, not the conversion letter,
 * decides how a value is read. Cases pair a format with its expected text and cover reused and
 * numbered arguments, stray percent signs, pointers, mismatched conversions and capped widths.
 * Another test drives the underlying scanner step by step, where one object carries its position
 * and the literal text from call to call.
 */
#include "core/base/TStringFormatter.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace HV50
{
namespace
{

// Copies the result into a std::string before the temporary TString is destroyed, so the pointer
// from c_str() does not outlive its text.
template <class... Args> std::string Format(const char* format, const Args&... args)
{
    return TStringFormatter::Format(format, args...).c_str();
}

std::string Hex(const void* pointer)
{
    char text[32];
    std::snprintf(text, sizeof text, "%lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(pointer)));
    return text;
}

TEST(TStringFormatterTest, ConvertsEachArgumentByItsOwnType)
{
    // One argument serves several conversions in turn. Width follows the argument: -1 under %x
    // gives 8 digits as an int and 16 as a long. Text under a numeric conversion is parsed, so
    // "12abc" gives 12 for %d. A text precision counts bytes but does not split a character: with
    // a two-byte letter first, %.1s gives nothing and %.2s gives the letter.
    const struct
    {
        std::string actual;
        std::string expected;
    } cases[] = {
        {Format("%d items (%%)", 5), "5 items (%)"},
        {Format("%5.1f", TString("2.3")), "  2.3"},
        {Format("[%-4s]", 7), "[7   ]"},
        {Format("[%-4s]", 7u), "[7   ]"},
        {Format("%c|%s|%d|%.1f", true), "T|[true]|1|1.0"},
        {Format("%c|%s", false), "F|[false]"},
        {Format("%d and %d", 3), "3 and 3"},
        {Format("%s and %s", TString("a"), TString("b")), "a and b"},
        {Format("@%d:%ld,%ld", 0, 8L, 100L), "@0:8,100"},
        {Format("@%d:%ld,%ld", 0, 8, 100), "@0:8,100"},
        {Format("%s|%s|%s|%s", 1, "two", 3.5, 4ul), "1|two|3.500000|4"},
        {Format("%c%c%c", 0x48, TString("\xC3\xA9t\xC3\xA9"), "\xE2\x82\xAC!"), "H\xC3\xA9\xE2\x82\xAC"},
        {Format("%x|%X|%o|%u", 255), "ff|FF|377|255"},
        {Format("%x", -1), "ffffffff"},
        {Format("%x", -1L), "ffffffffffffffff"},
        {Format("%d", 4294967295u), "4294967295"},
        {Format("%+05d|%#x|%#d|% d", 42), "+0042|0x2a|42| 42"},
        {Format("%d|%.2f|%s", TString("12abc")), "12|12.00|12abc"},
        {Format("%d|%.2f|%s", "-3.14159"), "-3|-3.14|-3.14159"},
        {Format("%d|%c|%s", 2.9), "2|\x02|2.900000"},
        {Format("%Lf|%e|%G", 1500), "1500.000000|1.500000e+03|1500"},
        {Format("%5s|%-5s|", "ab", TString("cd")), "   ab|cd   |"},
        {Format("%.2s|%.1s|%.3s", "\xC3\xA9"
                                  "a"),
         "\xC3\xA9||\xC3\xA9"
         "a"},
        {Format("%s", 18446744073709551615ul), "18446744073709551615"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.actual, c.expected);
}

TEST(TStringFormatterTest, PositionalMarkersAndArgumentSelection)
{
    EXPECT_EQ(Format("%2% before %1%", "a", "b"), "b before a");
    // With two arguments, the numbers 0 and 3 both come out as the first one.
    EXPECT_EQ(Format("%0%/%1%/%3%", "x", "y"), "x/x/x");
    EXPECT_EQ(Format("%5%%4%%3%%2%%1%", 1, 2, 3, 4, 5), "54321");
    EXPECT_EQ(Format("%s %s %s", "only"), "only only only");
    EXPECT_EQ(Format("%s %s %s", "a", "b"), "a b a");
    // A numbered marker does not use up a turn, so the first %s after it still takes "a".
    EXPECT_EQ(Format("%2%: %s %s", "a", "b"), "b: a b");
}

TEST(TStringFormatterTest, PercentSignsWithoutAConversion)
{
    EXPECT_EQ(Format("100%", 1), "100%");
    EXPECT_EQ(Format("a%%", 1), "a%");
    EXPECT_EQ(Format("%%%d%%%%", 1), "%1%%");
    EXPECT_EQ(Format("plain"), "plain");
    // Without arguments a double percent still shrinks to one, while conversions and markers stay
    // as written.
    EXPECT_EQ(Format("50%% done %d %1%"), "50% done %d %1%");
    EXPECT_EQ(Format("", 1), "");
}

TEST(TStringFormatterTest, PointersPrintAsAddresses)
{
    int object = 0;
    const void* pointer = &object;
    const std::string decimal = std::to_string(reinterpret_cast<uintptr_t>(pointer));
    EXPECT_EQ(Format("&%lu,%lu", pointer, 597u), std::string("&").append(decimal).append(",597"));
    // The letter selects the form of a pointer: decimal for %lu, bracketed hexadecimal for %s and
    // a plain # for %c.
    EXPECT_EQ(Format("%s|%c", pointer), std::string("[").append(Hex(pointer)).append("]|#"));
    EXPECT_EQ(Format("%s", static_cast<const void*>(nullptr)), "[null]");
    EXPECT_EQ(Format("%s", &object), std::string("[").append(Hex(pointer)).append("]"));
}

// Formats come from data: a conversion that does not fit its argument, asks for a missing one or
// would write through it must still give a plain result.
TEST(TStringFormatterTest, IllTypedConversionsAreRebuiltSafely)
{
    // Length modifiers do not narrow the value: %hhd prints 300, not 44. A star or %n yields
    // nothing, and zero padding on text turns into blanks. Doubles beyond the int range are
    // clamped for %d and dropped for %c, because converting them directly is undefined behaviour
    // in C++.
    const struct
    {
        std::string actual;
        std::string expected;
    } cases[] = {
        {Format("%ld %lu %lld %hd %hhd %zd %jd", 300), "300 300 300 300 300 300 300"},
        {Format("%lu %ld", 7u), "7 7"},
        {Format("%ls|%ws|%S", "wide"), "wide|wide|%S"},
        {Format("%*d|%.*f|%n|%*s|%-*c", 5), "||||"},
        {Format("%05s|%+s|%#c", "x"), "    x|x|x"},
        {Format("%s", static_cast<const char*>(nullptr)), ""},
        {Format("%d|%.1f|%c", static_cast<const char*>(nullptr)), "0|0.0|"},
        {Format("%c|%c|%c", -1), "||"},
        {Format("%c", 0x110000), ""},
        {Format("%c", 0xFEFF), ""},
        {Format("%c|%d", std::nan("")), "|0"},
        {Format("%d", 1e300), "2147483647"},
        {Format("%d", -1e300), "-2147483648"},
        {Format("%c", 1e300), ""},
        {Format("%c|%c|%c", -2.0008e303), "||"}, // found by fuzzing: no conversion out of range
        {Format("%c", -std::numeric_limits<double>::infinity()), ""},
        {Format("%c", 4294967296.5), ""},
        {Format("%d", TString("99999999999")), "2147483647"},
        {Format("%q%d", 4), "4"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.actual, c.expected);

    // The text that %p gives for a null pointer depends on the C library, so the expected value is
    // printed by it too.
    EXPECT_EQ(Format("%p", 0), Format("%s", TString::Printf("%p", static_cast<void*>(nullptr))));
}

TEST(TStringFormatterTest, WidthAndPrecisionAreCapped)
{
    const std::string wide = Format("%99999999d", 1);
    EXPECT_EQ(wide.size(), 1024u);
    EXPECT_EQ(wide.back(), '1');
    const std::string precise = Format("%.99999f", 1.0);
    // The precision stops at 1024 digits, and "1." in front makes 1026. In the next width,
    // 2147483648 is one more than a 32-bit int can hold and must still end at the cap.
    EXPECT_EQ(precise.size(), 1026u);
    EXPECT_EQ(precise.substr(0, 3), "1.0");
    EXPECT_EQ(Format("%2147483648s", "x").size(), 1024u);
}

TEST(TStringFormatterTest, NextArgumentStepsThroughConversions)
{
    // The object remembers where it stopped, so each call needs the same format. Output() gathers
    // just the literal text, because this test appends no converted values.
    TStringFormatter state;
    const TString format("a%-5.2fb%3%c%Lg%%d%");
    ASSERT_TRUE(state.NextArgument(format));
    EXPECT_STREQ(state.Spec().c_str(), "%-5.2f");
    EXPECT_EQ(state.GetKind(), TStringFormatter::Real);
    EXPECT_EQ(state.ArgumentNumber(), 1);
    EXPECT_STREQ(state.Output().c_str(), "a");

    ASSERT_TRUE(state.NextArgument(format));
    EXPECT_STREQ(state.Spec().c_str(), "%s");
    EXPECT_EQ(state.GetKind(), TStringFormatter::Text);
    EXPECT_EQ(state.ArgumentNumber(), 3);
    EXPECT_STREQ(state.Output().c_str(), "ab");

    ASSERT_TRUE(state.NextArgument(format));
    EXPECT_STREQ(state.Spec().c_str(), "%Lg");
    EXPECT_EQ(state.GetKind(), TStringFormatter::LongReal);
    // The marker %3% before this was not counted, so the second ordinary conversion gets argument
    // 2.
    EXPECT_EQ(state.ArgumentNumber(), 2);

    // The last call finds no conversion but still copies the tail: the double percent becomes one,
    // and the lone percent at the end is kept.
    EXPECT_FALSE(state.NextArgument(format));
    EXPECT_STREQ(state.Output().c_str(), "abc%d%");
}

TEST(TStringFormatterTest, PercentOperatorTakesOneArgumentOfAnyType)
{
    const TString format("<%s>");
    EXPECT_STREQ((format % 5).c_str(), "<5>");
    EXPECT_STREQ((format % 5u).c_str(), "<5>");
    EXPECT_STREQ((format % -5L).c_str(), "<-5>");
    EXPECT_STREQ((format % 5ul).c_str(), "<5>");
    EXPECT_STREQ((format % true).c_str(), "<[true]>");
    EXPECT_STREQ((format % 0.5f).c_str(), "<0.500000>");
    EXPECT_STREQ((format % "text").c_str(), "<text>");
    EXPECT_STREQ((format % TString("str")).c_str(), "<str>");
    EXPECT_STREQ((format % static_cast<const void*>(nullptr)).c_str(), "<[null]>");
    EXPECT_STREQ((TString("%c") % 'c').c_str(), "c");
    EXPECT_STREQ(FormatHex8(0xBEEF).c_str(), "    beef");
    EXPECT_STREQ(FormatInt(-12).c_str(), "-12");
}

} // namespace
} // namespace HV50
