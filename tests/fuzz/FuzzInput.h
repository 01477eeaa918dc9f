#pragma once
// Splits a fuzzer's input into typed values, front to back. Past the end every value is zero or
// empty, so a short input still drives a whole run.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

namespace HV50
{

class FuzzInput
{
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    template <typename T> T Integral()
    {
        static_assert(std::is_integral_v<T>);
        T value = 0;
        const std::size_t n = Take(sizeof(T));
        std::memcpy(&value, m_data + m_offset - n, n);
        return value;
    }

    // A value in [low, high], both included.
    template <typename T> T IntegralInRange(T low, T high)
    {
        using U = std::make_unsigned_t<T>;
        const U span = static_cast<U>(static_cast<U>(high) - static_cast<U>(low));
        const U raw = Integral<U>();
        return static_cast<T>(static_cast<U>(low) + (span == static_cast<U>(-1) ? raw : raw % (span + 1)));
    }

    bool Bool() { return (Integral<std::uint8_t>() & 1) != 0; }

    // Any bit pattern, infinities and NaN included.
    double Double()
    {
        const std::uint64_t bits = Integral<std::uint64_t>();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    // A length byte, then up to that many bytes (at most maxLength).
    std::string String(std::size_t maxLength)
    {
        const std::size_t wanted = Integral<std::uint8_t>() | (std::size_t{Integral<std::uint8_t>()} << 8);
        const std::size_t n = Take(wanted % (maxLength + 1));
        return std::string(reinterpret_cast<const char*>(m_data + m_offset - n), n);
    }

    std::string Rest()
    {
        const std::size_t n = Take(m_size - m_offset);
        return std::string(reinterpret_cast<const char*>(m_data + m_offset - n), n);
    }

private:
    // Advances by up to n bytes and answers how many there were.
    std::size_t Take(std::size_t n)
    {
        n = std::min(n, m_size - m_offset);
        m_offset += n;
        return n;
    }

    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_offset = 0;
};

} // namespace HV50
