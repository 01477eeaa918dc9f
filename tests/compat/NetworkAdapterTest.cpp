/*
 * Checks how an adapter's hardware address is chosen and how the interfaces are listed. The choice
 * is tested on made-up lists, so it does not depend on the machine; the list is compared with what
 * the kernel publishes, and that test is skipped where the kernel's folder is absent.
 */
#include "compat/NetworkAdapter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace HV50
{
namespace
{

const THardwareAddress kZero{};
// Six address bytes come first and the last two stay zero; comparisons cover the padding too.
const THardwareAddress kFirst{0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0, 0};
const THardwareAddress kSecond{0x02, 0xfc, 0x00, 0x00, 0x00, 0x01, 0, 0};

struct SelectionCase
{
    const char* what;
    std::vector<TNetworkInterface> interfaces;
    std::optional<THardwareAddress> expected;
};

TEST(NetworkAdapter, SelectsLowestIndexedRealAdapter)
{
    // In the last case index 3 beats 7 and 9 although it stands second in the list, so neither the
    // first nor the last entry wins by its place.
    const SelectionCase cases[] = {
        {"no interfaces", {}, std::nullopt},
        {"loopback only", {{"lo", 1, true, kFirst}}, std::nullopt},
        {"zero address only", {{"tun0", 2, false, kZero}}, std::nullopt},
        {"loopback and zero addresses are skipped",
         {{"lo", 1, true, kFirst}, {"tun0", 2, false, kZero}, {"eth0", 5, false, kSecond}},
         kSecond},
        {"lowest index wins whatever the order",
         {{"eth1", 7, false, kFirst}, {"eth0", 3, false, kSecond}, {"eth2", 9, false, kFirst}},
         kSecond},
    };
    for (const SelectionCase& c : cases)
        EXPECT_EQ(SelectAdapterAddress(c.interfaces), c.expected) << c.what;
}

// The system's own view of each interface, as the kernel publishes it under /sys.
THardwareAddress ReadSysAddress(const std::filesystem::path& folder)
{
    std::ifstream file(folder / "address");
    std::string text;
    std::getline(file, text);
    // Starts as zeros, so six parts read from the text leave the padding zero and the result
    // equals a listed address. An empty text gives no parts and so the zero address.
    THardwareAddress address{};
    std::istringstream parts(text);
    std::string part;
    for (std::size_t i = 0; i < address.size() && std::getline(parts, part, ':'); ++i)
        address[i] = static_cast<std::uint8_t>(std::stoul(part, nullptr, 16));
    return address;
}

TEST(NetworkAdapter, ListAgreesWithSystemInterfaceTable)
{
    const std::filesystem::path sysNet = "/sys/class/net";
    if (!std::filesystem::exists(sysNet))
        GTEST_SKIP() << "no /sys/class/net on this machine";

    const std::vector<TNetworkInterface> interfaces = ListNetworkInterfaces();
    // Without this an empty list would pass, as the loop below would check nothing.
    ASSERT_FALSE(interfaces.empty());
    for (const TNetworkInterface& item : interfaces)
    {
        const std::filesystem::path folder = sysNet / item.name;
        ASSERT_TRUE(std::filesystem::exists(folder)) << item.name;
        unsigned index = 0;
        // If the file cannot be read the index stays 0 and the comparison below decides.
        std::ifstream(folder / "ifindex") >> index;
        EXPECT_EQ(item.index, index) << item.name;
        EXPECT_EQ(item.address, ReadSysAddress(folder)) << item.name;
        EXPECT_EQ(item.loopback, item.name == "lo") << item.name;
    }
}

} // namespace
} // namespace HV50
