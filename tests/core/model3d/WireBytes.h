/*
 * Builds protobuf wire-format bytes as strings, which tests join with + and wrap with Nested.
 */
#pragma once

#include <cstdint>
#include <string>

namespace HV50
{

// Hand-made wire-format bytes, for inputs the message classes would never write.
struct WireBytes
{
    // Writes seven bits at a time, lowest first, with the top bit set while more follow: 300
    // becomes AC 02. Zero still gives one byte.
    static std::string Varint(std::uint64_t value)
    {
        std::string bytes;
        do
        {
            const auto low = static_cast<char>(value & 0x7F);
            value >>= 7;
            bytes += static_cast<char>(low | (value ? 0x80 : 0));
        } while (value);
        return bytes;
    }
    // Field 1 with wire type 2 gives 1 << 3 | 2 = 0x0A.
    static std::string Tag(int field, int wireType)
    {
        return Varint(static_cast<std::uint64_t>(field << 3 | wireType));
    }
    static std::string VarintField(int field, std::uint64_t value) { return Tag(field, 0) + Varint(value); }
    static std::string Nested(int field, const std::string& payload)
    {
        return Tag(field, 2) + Varint(payload.size()) + payload;
    }
    static std::string FloatField(int field, float value)
    {
        std::string bytes = Tag(field, 5);
        // Copies the host's byte order, which matches the wire format on little-endian machines.
        bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
        return bytes;
    }
    // A Vec3 with all three components.
    static std::string Vec3(float x, float y, float z)
    {
        return FloatField(1, x) + FloatField(2, y) + FloatField(3, z);
    }
};

} // namespace HV50
