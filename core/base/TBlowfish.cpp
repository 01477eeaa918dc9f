/*
 * Implements the Blowfish block cipher: the constructor mixes the key into copies of the initial
 * tables, and after that the tables are just read. EncryptBlock and DecryptBlock work in place on
 * eight bytes, split into two big-endian halves that go through sixteen rounds. Blocks are
 * independent of one another, so any chaining or padding is up to the caller.
 */
#include "core/base/TBlowfish.h"

#include "core/base/BlowfishPiTables.h"

#include <algorithm>
#include <utility>

namespace HV50
{

namespace
{

std::uint32_t ReadBigEndian(const std::uint8_t* bytes)
{
    return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 | std::uint32_t{bytes[2]} << 8 |
           std::uint32_t{bytes[3]};
}

void WriteBigEndian(std::uint32_t word, std::uint8_t* bytes)
{
    bytes[0] = static_cast<std::uint8_t>(word >> 24);
    bytes[1] = static_cast<std::uint8_t>(word >> 16);
    bytes[2] = static_cast<std::uint8_t>(word >> 8);
    bytes[3] = static_cast<std::uint8_t>(word);
}

} // namespace

TBlowfish::TBlowfish(const std::uint8_t* key, std::size_t length)
{
    std::copy(std::begin(kBlowfishInitialP), std::end(kBlowfishInitialP), m_p.begin());
    for (std::size_t box = 0; box < m_s.size(); ++box)
        std::copy(std::begin(kBlowfishInitialS[box]), std::end(kBlowfishInitialS[box]), m_s[box].begin());

    // An empty key skips the mixing, since the modulo below would divide by zero.
    if (length > 0)
    {
        std::size_t next = 0;
        for (std::uint32_t& subkey : m_p)
        {
            std::uint32_t word = 0;
            for (int i = 0; i < 4; ++i)
            {
                // The key position carries over from one subkey to the next, so the key repeats as
                // a ring: bytes A B C give the words ABCA, BCAB, CABC.
                word = word << 8 | key[next];
                next = (next + 1) % length;
            }
            subkey ^= word;
        }
    }

    // Each enciphering of the running block replaces the next two subkeys, then the S-box entries.
    std::uint32_t left = 0;
    std::uint32_t right = 0;
    for (std::size_t i = 0; i < m_p.size(); i += 2)
    {
        // Encipher already uses the entries replaced so far, so the order of these loops is part
        // of the key schedule.
        Encipher(left, right);
        m_p[i] = left;
        m_p[i + 1] = right;
    }
    for (auto& box : m_s)
    {
        for (std::size_t i = 0; i < box.size(); i += 2)
        {
            Encipher(left, right);
            box[i] = left;
            box[i + 1] = right;
        }
    }
}

std::uint32_t TBlowfish::Round(std::uint32_t half) const
{
    // Each byte of the half indexes its own box: 0x01020304 picks entries 1, 2, 3 and 4. The
    // additions wrap at 32 bits, as the cipher requires.
    return ((m_s[0][half >> 24] + m_s[1][(half >> 16) & 0xff]) ^ m_s[2][(half >> 8) & 0xff]) + m_s[3][half & 0xff];
}

void TBlowfish::Encipher(std::uint32_t& left, std::uint32_t& right) const
{
    for (std::size_t i = 0; i < 16; ++i)
    {
        left ^= m_p[i];
        right ^= Round(left);
        std::swap(left, right);
    }
    // Undoes the swap of the last round before the two remaining subkeys are applied.
    std::swap(left, right);
    right ^= m_p[16];
    left ^= m_p[17];
}

void TBlowfish::Decipher(std::uint32_t& left, std::uint32_t& right) const
{
    // Runs the same rounds with the subkeys reversed, 17 down to 2, leaving 1 and 0 for the end;
    // this undoes Encipher without inverting Round.
    for (std::size_t i = 17; i > 1; --i)
    {
        left ^= m_p[i];
        right ^= Round(left);
        std::swap(left, right);
    }
    std::swap(left, right);
    right ^= m_p[1];
    left ^= m_p[0];
}

void TBlowfish::EncryptBlock(std::uint8_t* block) const
{
    // Assembling the halves byte by byte gives the same result whatever the machine's byte order.
    std::uint32_t left = ReadBigEndian(block);
    std::uint32_t right = ReadBigEndian(block + 4);
    Encipher(left, right);
    WriteBigEndian(left, block);
    WriteBigEndian(right, block + 4);
}

void TBlowfish::DecryptBlock(std::uint8_t* block) const
{
    std::uint32_t left = ReadBigEndian(block);
    std::uint32_t right = ReadBigEndian(block + 4);
    Decipher(left, right);
    WriteBigEndian(left, block);
    WriteBigEndian(right, block + 4);
}

} // namespace HV50
