#pragma once

#include "core/base/TString.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace HV50
{

// Reads the little-endian fields of a binary animation file held in memory. Numbers past the
// end read as 0; strings and tags must fit in the bytes left.
class TAnmCursor
{
public:
    explicit TAnmCursor(std::vector<unsigned char> bytes) : m_bytes(std::move(bytes)) {}

    std::int32_t ReadInt();
    float ReadFloat();
    // True when the next four bytes are the tag; they are consumed either way.
    bool ReadTag(const char* tag);
    // A 32-bit length and that many bytes; a length of 0 or less is the empty string. False
    // when the length runs past the end (nothing consumed beyond the length).
    bool ReadString(TString& text);
    std::size_t Left() const { return m_bytes.size() - m_position; }

private:
    std::vector<unsigned char> m_bytes;
    std::size_t m_position = 0;
};

} // namespace HV50
