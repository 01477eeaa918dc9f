/*
 * Walks UTF-8 text one character at a time and converts single characters to and from code points.
 * Counting and measuring both advance by Utf8StepBytes, so they agree on where characters start,
 * even in malformed text.
 */
#include "core/base/TUtf8.h"

namespace HV50
{

int Utf8CountChars(const char* text)
{
    int count = 0;
    // A sequence cut short by the NUL still counts as one character: 'a', 0xC3, NUL gives 2.
    for (int step = Utf8StepBytes(text); step > 0; step = Utf8StepBytes(text))
    {
        text += step;
        ++count;
    }
    return count;
}

int Utf8CharBytes(const char* text, int count)
{
    // A count of zero or less gives 0. For "aéb" and count 2 the steps are 1 and 2, so the result
    // is 3.
    int bytes = 0;
    for (int i = 0; i < count; ++i)
    {
        const int step = Utf8StepBytes(text + bytes);
        if (step == 0)
            break;
        bytes += step;
    }
    return bytes;
}

char32_t Utf8Decode(const char* text)
{
    // Subtracting these removes the length marks of the lead byte and the 0x80 of each
    // continuation byte in one go.
    static constexpr char32_t kOffsets[4] = {0, 0x3080, 0xE2080, 0x3C82080};

    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    if (bytes[0] >= 0x80 && bytes[0] < 0xC0)
        return 0;
    const int length = Utf8LeadLength(bytes[0]);
    char32_t value = bytes[0];
    for (int i = 1; i < length; ++i)
    {
        // The NUL has its high bit clear too, so this test also ends the loop before it can read
        // past the text.
        if ((bytes[i] & 0x80) == 0)
            return 0;
        value = (value << 6) + bytes[i];
    }
    // For é (0xC3 0xA9) value is 0x30C0 + 0xA9 = 0x3169, and less 0x3080 that is 0xE9.
    return value - kOffsets[length - 1];
}

int Utf8Encode(char32_t codePoint, char* out)
{
    if (codePoint < 0x80)
    {
        out[0] = static_cast<char>(codePoint);
        return 1;
    }
    if (codePoint < 0x800)
    {
        out[0] = static_cast<char>(0xC0 | (codePoint >> 6));
        out[1] = static_cast<char>(0x80 | (codePoint & 0x3F));
        return 2;
    }
    if (codePoint <= 0xFFFF)
    {
        if (codePoint == 0xFEFF || codePoint >= 0xFFFE)
            return 0;
        // U+20AC gives 0xE2 0x82 0xAC.
        out[0] = static_cast<char>(0xE0 | (codePoint >> 12));
        out[1] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (codePoint & 0x3F));
        return 3;
    }
    if (codePoint <= 0x10FFFF)
    {
        out[0] = static_cast<char>(0xF0 | (codePoint >> 18));
        out[1] = static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out[2] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out[3] = static_cast<char>(0x80 | (codePoint & 0x3F));
        return 4;
    }
    return 0;
}

} // namespace HV50
