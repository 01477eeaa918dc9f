#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace HV50
{

// A link-layer (hardware) address, zero-padded to 8 bytes; an Ethernet address fills the first 6.
using THardwareAddress = std::array<std::uint8_t, 8>;

struct TNetworkInterface
{
    std::string name;
    unsigned index = 0;
    bool loopback = false;
    THardwareAddress address{};
};

// Every interface that reports a link-layer address (getifaddrs), in the order the system lists them.
std::vector<TNetworkInterface> ListNetworkInterfaces();

// The address of the interface with the lowest index that is not a loopback interface and whose
// address is not all zeros; none when no interface qualifies.
std::optional<THardwareAddress> SelectAdapterAddress(const std::vector<TNetworkInterface>& interfaces);

// SelectAdapterAddress over this computer's interfaces.
std::optional<THardwareAddress> GetFirstAdapterAddress();

} // namespace HV50
