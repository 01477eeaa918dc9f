/*
 * Percent-encodes text byte by byte for form bodies and URL queries.
 */
#include "core/net/UrlEncode.h"

#include <string>

namespace HV50
{

namespace
{

bool IsUnreserved(unsigned char byte)
{
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
           byte == '-' || byte == '.' || byte == '_' || byte == '~';
}

} // namespace

TString UrlEncode(const TString& text)
{
    static constexpr char kHexDigits[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(static_cast<size_t>(text.ByteLength()));
    for (const char* at = text.c_str(); *at; ++at)
    {
        // Unsigned, so that the shift below cannot give a negative index for bytes above 0x7F:
        // 0xC3 gives the digits C and 3, written "%C3", and a space, 0x20, gives "%20".
        const unsigned char byte = static_cast<unsigned char>(*at);
        if (IsUnreserved(byte))
        {
            encoded += static_cast<char>(byte);
            continue;
        }
        encoded += '%';
        encoded += kHexDigits[byte >> 4];
        encoded += kHexDigits[byte & 0x0F];
    }
    return TString(encoded.c_str(), static_cast<int>(encoded.size()));
}

} // namespace HV50
