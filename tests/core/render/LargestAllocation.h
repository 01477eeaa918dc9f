#pragma once

#include <cstddef>
#include <functional>
#include <optional>

namespace HV50
{

// The largest single allocation made while work runs, on any thread; empty when the build has no
// allocator hooks to watch with (builds without AddressSanitizer).
std::optional<size_t> LargestAllocationDuring(const std::function<void()>& work);

} // namespace HV50
