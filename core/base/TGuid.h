#pragma once

#include "core/base/TString.h"

#include <cstddef>
#include <cstdint>

namespace HV50
{

// A random (version 4) globally unique identifier: 16 bytes in the layout of a Windows GUID.
struct TGuid
{
    std::uint8_t bytes[16];
};

// Fills the record from the kernel's random source. Should that fail (logged), the clocks, the
// process and a count of the calls make it: never the same record twice, never a constant.
void CreateGuid(TGuid& guid);

// Where CreateGuid takes its bytes (FillSystemRandom); tests put a failing source in. Returns the
// source it replaces; null puts the system's back.
using TGuidRandomSource = bool (*)(void* buffer, std::size_t size);
TGuidRandomSource SetGuidRandomSource(TGuidRandomSource source);

// A new GUID as 32 lower-case hexadecimal digits: its four 32-bit little-endian words in memory
// order, each as "%08x".
TString CreateGuidString();

} // namespace HV50
