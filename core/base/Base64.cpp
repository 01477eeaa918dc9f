/*
 * Converts between bytes and Base64 text by way of 24-bit groups, each holding 3 bytes or 4
 * characters. Both directions write to a buffer the caller has sized and return the count written.
 */
#include "core/base/Base64.h"

#include <algorithm>

namespace HV50
{

namespace
{

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::uint32_t SixBitsOf(char c)
{
    if (c >= 'A' && c <= 'Z')
        return static_cast<std::uint32_t>(c - 'A');
    if (c >= 'a' && c <= 'z')
        return static_cast<std::uint32_t>(c - 'a' + 26);
    if (c >= '0' && c <= '9')
        return static_cast<std::uint32_t>(c - '0' + 52);
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    // "=" also lands here, so padding adds zero bits and the characters before it keep their
    // positions.
    return 0;
}

} // namespace

int Base64Encode(char* output, const std::uint8_t* input, int length)
{
    int written = 0;
    for (int start = 0; start < length; start += 3)
    {
        const int present = std::min(3, length - start);
        // The first byte goes on top and absent bytes stay zero: the single byte 0x4D gives
        // 0x4D0000, whose sextets 19 and 16 make "TQ==".
        std::uint32_t group = std::uint32_t{input[start]} << 16;
        if (present > 1)
            group |= std::uint32_t{input[start + 1]} << 8;
        if (present > 2)
            group |= input[start + 2];

        output[written++] = kAlphabet[group >> 18 & 63];
        output[written++] = kAlphabet[group >> 12 & 63];
        output[written++] = present > 1 ? kAlphabet[group >> 6 & 63] : '=';
        output[written++] = present > 2 ? kAlphabet[group & 63] : '=';
    }
    return written;
}

int Base64Decode(std::uint8_t* output, const char* input, int length)
{
    int written = 0;
    for (int start = 0; start < length; start += 4)
    {
        char group[4] = {'=', '=', '=', '='};
        // A short last group keeps its "=" filling, so "TQ" decodes like "TQ==".
        std::copy_n(input + start, std::min(4, length - start), group);

        int padding = 0;
        while (padding < 4 && group[3 - padding] == '=')
            ++padding;
        // "TQ==" has padding 2 and yields one byte; "====" would give -1 without the clamp.
        const int dataBytes = std::max(0, 3 - padding);

        std::uint32_t bits = 0;
        for (char c : group)
            bits = bits << 6 | SixBitsOf(c);
        for (int i = 0; i < dataBytes; ++i)
            output[written++] = static_cast<std::uint8_t>(bits >> (16 - 8 * i));
    }
    return written;
}

} // namespace HV50
