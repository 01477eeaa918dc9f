#include "core/model3d/Q3dFileParser.h"

#include <google/protobuf/io/coded_stream.h>

namespace HV50
{

namespace
{

enum WireType
{
    Varint = 0,
    Fixed64 = 1,
    LengthDelimited = 2,
    Fixed32 = 5,
};

bool ReadVarint(const std::uint8_t*& at, const std::uint8_t* end, std::uint64_t& value)
{
    value = 0;
    for (int shift = 0; shift < 64 && at < end; shift += 7)
    {
        const std::uint8_t byte = *at++;
        value |= std::uint64_t(byte & 0x7f) << shift;
        if ((byte & 0x80) == 0)
            return true;
    }
    return false;
}

// Counts the length-delimited fields from at to end, and inside each of them (as deep as depth
// allows) the ones its bytes hold as far as they read as fields. Each byte is read once.
std::size_t CountRecords(const std::uint8_t* at, const std::uint8_t* end, int depth)
{
    std::size_t count = 0;
    while (at < end)
    {
        std::uint64_t tag = 0;
        std::uint64_t value = 0;
        if (!ReadVarint(at, end, tag) || (tag >> 3) == 0)
            return count;
        switch (tag & 7)
        {
        case Varint:
            if (!ReadVarint(at, end, value))
                return count;
            break;
        case Fixed64:
            if (end - at < 8)
                return count;
            at += 8;
            break;
        case Fixed32:
            if (end - at < 4)
                return count;
            at += 4;
            break;
        case LengthDelimited:
            if (!ReadVarint(at, end, value) || value > std::uint64_t(end - at))
                return count;
            ++count;
            if (depth > 0)
                count += CountRecords(at, at + value, depth - 1);
            at += value;
            break;
        default:
            return count;
        }
    }
    return count;
}

} // namespace

bool Q3dRecordsFitSize(const std::uint8_t* data, std::size_t size)
{
    const std::size_t records = CountRecords(data, data + size, MaxQ3dNesting);
    return records <= (size * Q3dMemoryPerFileByte + Q3dMemoryAllowance) / Q3dRecordMemoryBytes;
}

bool ParseQ3dFile(const std::uint8_t* data, std::size_t size, HvProtoBuf::Q3dFile& file)
{
    file.Clear();
    if (size > MaxQ3dFileBytes || !Q3dRecordsFitSize(data, size))
        return false;
    google::protobuf::io::CodedInputStream input(data, static_cast<int>(size));
    input.SetRecursionLimit(MaxQ3dNesting);
    input.SetTotalBytesLimit(static_cast<int>(MaxQ3dFileBytes));
    // A stray group-end tag stops the parse early yet reports success: the whole input must
    // have been consumed as well.
    return file.ParseFromCodedStream(&input) && input.ConsumedEntireMessage();
}

} // namespace HV50
