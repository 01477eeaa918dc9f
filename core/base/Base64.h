#pragma once

#include <cstdint>

namespace HV50
{

// Base64 text in the standard alphabet ("A"-"Z", "a"-"z", "0"-"9", "+", "/") with "=" padding.

// Characters that encoding n bytes writes: 4 for every started group of 3.
constexpr int Base64EncodedSize(int byteCount)
{
    return byteCount > 0 ? (byteCount + 2) / 3 * 4 : 0;
}

// Room a decode of n characters needs: 3 bytes for every started group of 4.
constexpr int Base64DecodedCapacity(int charCount)
{
    return charCount > 0 ? (charCount + 3) / 4 * 3 : 0;
}

// Encodes length bytes into Base64EncodedSize(length) characters (no NUL is written); a last
// group of 1 or 2 bytes ends in "==" or "=". Returns the characters written.
int Base64Encode(char* output, const std::uint8_t* input, int length);

// Decodes length characters, read as if "=" filled them up to a multiple of 4. Every "=" that
// ends a group takes one data byte off that group; the data bytes are written back to back, at
// most Base64DecodedCapacity(length) of them. Characters outside the alphabet count as "A".
// Returns the data bytes written.
int Base64Decode(std::uint8_t* output, const char* input, int length);

} // namespace HV50
