#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The packed XML container ("ZXML"), all integers little-endian:
//   0   4  magic "ZXML"
//   4   4  packed length N: bytes of the zlib stream
//   8   4  unpacked length U: bytes of the text it holds
//   12  N  zlib stream (RFC 1950) of the text
// Bytes after the stream are ignored.

namespace HV50
{

constexpr std::size_t kZxmlHeaderSize = 12;
// Engine data files are far smaller; a larger U is taken as a damaged or hostile header.
constexpr std::uint32_t kZxmlMaxUnpackedLength = 64u * 1024 * 1024;

// True when the data begins with the container's magic.
bool IsZxml(const void* data, std::size_t size);

// Unpacks a whole container into text. Fails, logging one line that names the source, when the
// header is cut short, the stream is shorter than N, U is over the limit, the stream is damaged
// or does not end, or it unpacks to more than U bytes. The text is left empty on failure.
bool UnpackZxml(const void* data, std::size_t size, std::string& text, const char* sourceName);

// Packs text into a container (zlib's default compression). False when the text is longer than
// the unpacker accepts.
bool PackZxml(std::string_view text, std::string& packed);

} // namespace HV50
