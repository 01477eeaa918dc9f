#pragma once

#include "core/base/TString.h"

#include <cstdint>

namespace HV50
{

// A random (version 4) globally unique identifier: 16 bytes in the layout of a Windows GUID.
struct TGuid
{
    std::uint8_t bytes[16];
};

// Fills the record from the kernel's random source. Should that fail (logged), the record is
// left zero apart from its version bits.
void CreateGuid(TGuid& guid);

// A new GUID as 32 lower-case hexadecimal digits: its four 32-bit little-endian words in memory
// order, each as "%08x".
TString CreateGuidString();

} // namespace HV50
