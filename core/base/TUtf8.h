#pragma once

#include <cstdint>

// UTF-8 stepping, counting, decoding and encoding over NUL-terminated text. Every walk stops at
// the NUL, also inside a truncated multi-byte sequence, so malformed text never reads past its end.

namespace HV50
{

// Bytes of a character from its lead byte; a stray continuation byte counts as one character.
inline int Utf8LeadLength(unsigned char lead)
{
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

// Bytes of the character at text, cut short at a NUL; 0 at the end of the text.
inline int Utf8StepBytes(const char* text)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    if (bytes[0] == 0)
        return 0;
    const int length = Utf8LeadLength(bytes[0]);
    for (int i = 1; i < length; ++i)
    {
        if (bytes[i] == 0)
            return i;
    }
    return length;
}

// Number of characters before the NUL.
int Utf8CountChars(const char* text);

// Bytes taken by the next count characters, stopping early at the NUL.
int Utf8CharBytes(const char* text, int count);

// Code point of the character at text: 0 at the end, for a stray continuation byte, or when an
// expected continuation byte is missing.
char32_t Utf8Decode(const char* text);

// Writes 1 to 4 bytes (no NUL) and returns their count; 0 for U+FEFF, U+FFFE, U+FFFF and
// anything above U+10FFFF.
int Utf8Encode(char32_t codePoint, char* out);

} // namespace HV50
