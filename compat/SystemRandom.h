#pragma once

#include <cstddef>

namespace HV50
{

// Fills the buffer with bytes from the kernel's random source (getrandom). Returns false when
// the source fails; the buffer's contents are then unspecified.
bool FillSystemRandom(void* buffer, std::size_t size);

} // namespace HV50
