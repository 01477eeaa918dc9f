/*
 * Picks one hardware address from the computer's network interfaces. The system's list is first
 * copied into plain records, and the choice is made on those records alone, so it works on any
 * list handed to it. A failed or empty listing ends as no address.
 */
#include "compat/NetworkAdapter.h"

#include <algorithm>
#include <cstring>
#include <ifaddrs.h>
#include <net/if.h>
#include <netpacket/packet.h>
#include <sys/socket.h>

namespace HV50
{

std::vector<TNetworkInterface> ListNetworkInterfaces()
{
    std::vector<TNetworkInterface> interfaces;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return interfaces;

    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next)
    {
        // The system lists an interface once per address it holds; only the AF_PACKET entries
        // carry the hardware address, and ifa_addr may be null.
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_PACKET)
            continue;
        sockaddr_ll link{};
        std::memcpy(&link, entry->ifa_addr, sizeof link);

        TNetworkInterface found;
        found.name = entry->ifa_name != nullptr ? entry->ifa_name : "";
        found.index = static_cast<unsigned>(link.sll_ifindex);
        found.loopback = (entry->ifa_flags & IFF_LOOPBACK) != 0;
        // A longer address is cut to the 8 bytes that fit; a shorter one keeps the zeros it was
        // initialized with.
        const std::size_t length = std::min<std::size_t>(link.sll_halen, found.address.size());
        std::copy_n(link.sll_addr, length, found.address.begin());
        interfaces.push_back(std::move(found));
    }
    freeifaddrs(list);
    return interfaces;
}

std::optional<THardwareAddress> SelectAdapterAddress(const std::vector<TNetworkInterface>& interfaces)
{
    const TNetworkInterface* best = nullptr;
    for (const TNetworkInterface& candidate : interfaces)
    {
        const bool allZero = std::all_of(candidate.address.begin(), candidate.address.end(),
                                         [](std::uint8_t byte) { return byte == 0; });
        if (candidate.loopback || allZero)
            continue;
        // The strict comparison keeps the earlier entry when two share an index.
        if (best == nullptr || candidate.index < best->index)
            best = &candidate;
    }
    if (best == nullptr)
        return std::nullopt;
    return best->address;
}

std::optional<THardwareAddress> GetFirstAdapterAddress()
{
    return SelectAdapterAddress(ListNetworkInterfaces());
}

} // namespace HV50
