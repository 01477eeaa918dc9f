#pragma once

#include "compat/NetworkAdapter.h"
#include "core/base/TString.h"

#include <optional>

namespace HV50
{

// This computer's 16-character id, made from the first network adapter's hardware address.
// Without an adapter it is made from a fresh GUID, and so differs on every run.
TString GetComputerId();

// The same, from a given adapter address or, when there is none, from a fresh GUID.
TString GetComputerId(const std::optional<THardwareAddress>& adapterAddress);

// The id of 8 address bytes: bytes 6 and 7 are replaced by bytes 3 and 4, then each byte is
// XORed with the next (the last with the first) into a pair of characters: "@" to "_" from the
// low 5 bits, then "B" plus the pair's index plus the high 3 bits.
TString ComputerIdFromAddress(const THardwareAddress& address);

} // namespace HV50
