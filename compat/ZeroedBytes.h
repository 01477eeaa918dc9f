#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>

namespace HV50
{

// A block of bytes that reads as zero until written. It comes from calloc, which hands out fresh
// pages from the system without clearing them: a large picture that is never written (or is
// written once, later) costs no pass over its memory here.
class ZeroedBytes
{
public:
    ZeroedBytes() = default;
    explicit ZeroedBytes(std::size_t size)
        : m_bytes(static_cast<std::uint8_t*>(std::calloc(size == 0 ? 1 : size, 1))), m_size(m_bytes ? size : 0)
    {
        if (!m_bytes)
            throw std::bad_alloc();
    }

    std::uint8_t* data() { return m_bytes.get(); }
    const std::uint8_t* data() const { return m_bytes.get(); }
    std::size_t size() const { return m_size; }

private:
    struct Free
    {
        void operator()(std::uint8_t* bytes) const { std::free(bytes); }
    };
    std::unique_ptr<std::uint8_t, Free> m_bytes;
    std::size_t m_size = 0;
};

} // namespace HV50
