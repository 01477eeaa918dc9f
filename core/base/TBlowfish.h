#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace HV50
{

// The Blowfish block cipher with its standard key schedule. Blocks are 8 bytes, read and written
// as two big-endian 32-bit words, left word first.
class TBlowfish
{
public:
    static constexpr std::size_t BlockSize = 8;

    // Runs the key schedule. The key bytes are taken cyclically, so any length works; an empty
    // key mixes nothing into the initial subkeys.
    TBlowfish(const std::uint8_t* key, std::size_t length);

    void EncryptBlock(std::uint8_t* block) const;
    void DecryptBlock(std::uint8_t* block) const;

private:
    std::uint32_t Round(std::uint32_t half) const;
    void Encipher(std::uint32_t& left, std::uint32_t& right) const;
    void Decipher(std::uint32_t& left, std::uint32_t& right) const;

    std::array<std::uint32_t, 18> m_p;
    std::array<std::array<std::uint32_t, 256>, 4> m_s;
};

} // namespace HV50
