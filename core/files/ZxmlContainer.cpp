/*
 * Packs text into the ZXML container and unpacks it again. The container is the four magic bytes,
 * the packed and the unpacked length as 32-bit little-endian numbers, and a zlib stream.
 * UnpackZxml checks both lengths before Inflate does any work, and both directions keep to the
 * same size limit. A failed unpack leaves the text empty and logs the reason; a failed pack only
 * returns false.
 */
#include "core/files/ZxmlContainer.h"

#include "core/base/Log.h"
#include "core/base/TStringFormatter.h"

#include <algorithm>
#include <cstring>
#include <zlib.h>

namespace HV50
{

namespace
{

constexpr char kMagic[4] = {'Z', 'X', 'M', 'L'};

// Works byte by byte, so neither alignment nor the host's byte order matters: the bytes 10 01 00
// 00 (hex) give 16 + 256 = 272.
std::uint32_t ReadUint32(const unsigned char* bytes)
{
    return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 |
           std::uint32_t(bytes[3]) << 24;
}

void AppendUint32(std::string& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

// Drops any partly unpacked text, so a caller that ignores the result does not see half a
// document.
bool Fail(std::string& text, const char* sourceName, const char* reason)
{
    text.clear();
    Log(TStringFormatter::Format("UnpackZxml: %s: %s", sourceName ? sourceName : "", reason));
    return false;
}

// Inflates the whole stream, growing the text as it comes so that a false U never makes a large
// allocation by itself.
bool Inflate(const unsigned char* stream, std::uint32_t streamLength, std::uint32_t unpackedLength,
             std::string& text, const char* sourceName)
{
    // The zeroed fields make zlib use its own default allocator.
    z_stream inflater{};
    if (inflateInit(&inflater) != Z_OK)
        return Fail(text, sourceName, "zlib cannot start");
    inflater.next_in = const_cast<unsigned char*>(stream);
    inflater.avail_in = streamLength;

    constexpr std::size_t kChunk = 64 * 1024;
    int result = Z_OK;
    while (result == Z_OK)
    {
        // The text is empty on entry, so its size is the count of bytes unpacked so far.
        const std::size_t produced = text.size();
        // One byte past U, so that a stream longer than U shows instead of being cut short.
        const std::size_t room = std::min<std::size_t>(kChunk, std::size_t(unpackedLength) + 1 - produced);
        // With U = 70000 the rounds offer 65536 and then 4465 bytes. No room left means that U + 1
        // bytes came out, which the length test below reports.
        if (room == 0)
            break;
        text.resize(produced + room);
        // Set anew in each round, because the resize may have moved the buffer.
        inflater.next_out = reinterpret_cast<unsigned char*>(text.data() + produced);
        inflater.avail_out = static_cast<uInt>(room);
        result = inflate(&inflater, Z_NO_FLUSH);
        // Cuts off the part of the room zlib did not fill.
        text.resize(produced + room - inflater.avail_out);
        if (result == Z_BUF_ERROR && inflater.avail_in == 0)
            break; // the input ran out before the stream's end
    }
    // Released ahead of the checks, so that every return below has freed zlib's state.
    inflateEnd(&inflater);

    // Must precede the result test: an overlong stream leaves the loop with Z_OK and would
    // otherwise be reported as damaged.
    if (text.size() > unpackedLength)
        return Fail(text, sourceName, "the stream unpacks to more than the stated length");
    if (result != Z_STREAM_END)
        return Fail(text, sourceName, "the stream is damaged or cut short");
    return true;
}

} // namespace

bool IsZxml(const void* data, std::size_t size)
{
    // The size test keeps memcmp from reading past shorter data. Only the magic is looked at;
    // UnpackZxml checks the rest of the header.
    return size >= sizeof(kMagic) && std::memcmp(data, kMagic, sizeof(kMagic)) == 0;
}

bool UnpackZxml(const void* data, std::size_t size, std::string& text, const char* sourceName)
{
    text.clear();
    const auto* bytes = static_cast<const unsigned char*>(data);
    if (!IsZxml(data, size) || size < kZxmlHeaderSize)
        return Fail(text, sourceName, "the header is cut short");
    const std::uint32_t packedLength = ReadUint32(bytes + 4);
    const std::uint32_t unpackedLength = ReadUint32(bytes + 8);
    // The subtraction cannot wrap, as the size was compared with the header's above. Bytes behind
    // the stated stream are ignored.
    if (packedLength > size - kZxmlHeaderSize)
        return Fail(text, sourceName, "the stream is shorter than the header states");
    if (unpackedLength > kZxmlMaxUnpackedLength)
        return Fail(text, sourceName, "the stated unpacked length is too large");
    return Inflate(bytes + kZxmlHeaderSize, packedLength, unpackedLength, text, sourceName);
}

bool PackZxml(std::string_view text, std::string& packed)
{
    // The text must not be a view of packed, whose content is gone from here on.
    packed.clear();
    if (text.size() > kZxmlMaxUnpackedLength)
        return false;
    // The worst-case size, so compress has room enough; it then replaces streamLength with the
    // true length, and only that many bytes are appended below.
    uLongf streamLength = compressBound(static_cast<uLong>(text.size()));
    std::string stream(streamLength, '\0');
    if (compress(reinterpret_cast<Bytef*>(stream.data()), &streamLength,
                 reinterpret_cast<const Bytef*>(text.data()), static_cast<uLong>(text.size())) != Z_OK)
        return false;
    packed.assign(kMagic, sizeof(kMagic));
    AppendUint32(packed, static_cast<std::uint32_t>(streamLength));
    AppendUint32(packed, static_cast<std::uint32_t>(text.size()));
    packed.append(stream.data(), streamLength);
    return true;
}

} // namespace HV50
