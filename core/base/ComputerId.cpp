/*
 * Derives a text id from 8 address bytes, taken from the network adapter or, failing that, from
 * the first 8 bytes of a new GUID.
 */
#include "core/base/ComputerId.h"

#include "core/base/TGuid.h"

#include <algorithm>

namespace HV50
{

TString GetComputerId()
{
    return GetComputerId(GetFirstAdapterAddress());
}

TString GetComputerId(const std::optional<THardwareAddress>& adapterAddress)
{
    if (adapterAddress)
        return ComputerIdFromAddress(*adapterAddress);

    TGuid guid;
    CreateGuid(guid);
    THardwareAddress address{};
    std::copy_n(guid.bytes, address.size(), address.begin());
    return ComputerIdFromAddress(address);
}

TString ComputerIdFromAddress(const THardwareAddress& address)
{
    THardwareAddress b = address;
    b[6] = b[3];
    b[7] = b[4];

    TString id;
    for (std::size_t i = 0; i < b.size(); ++i)
    {
        // For i = 0, x = 0xFF gives "_" (31 + 64) and "I" (7 + 0 + 66). The results go to id, so
        // b[0] is still unchanged when the last byte wraps round to it.
        const unsigned x = b[(i + 1) % b.size()] ^ b[i];
        id.AppendChar(static_cast<char32_t>((x & 31) + 64));
        id.AppendChar(static_cast<char32_t>((x >> 5) + i + 66));
    }
    return id;
}

} // namespace HV50
