/*
 * Checks the computer id derived from a network adapter's hardware address, and the guids made
 * from a random source. An id has 16 characters and depends on the first six address bytes;
 * without an adapter a new one comes out each time. The guid tests look at the printed form and at
 * what happens when the random source fails, which they bring about by swapping that source and
 * putting the old one back.
 */
#include "core/base/ComputerId.h"

#include "core/base/TGuid.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace HV50
{
namespace
{

// 8 pairs: "@" to "_", then "B" + pair index + 0 to 7.
bool HasIdShape(const TString& id)
{
    const std::string text = id.c_str();
    if (text.size() != 16)
        return false;
    for (std::size_t pair = 0; pair < 8; ++pair)
    {
        const int first = text[2 * pair];
        // Taking off the pair index leaves 0 to 7: "H" in pair 3 is "B" + 6, which gives 3.
        const int second = text[2 * pair + 1] - 'B' - static_cast<int>(pair);
        if (first < '@' || first > '_' || second < 0 || second > 7)
            return false;
    }
    return true;
}

TEST(ComputerId, FromAddress)
{
    const struct
    {
        THardwareAddress address;
        const char* id;
    } cases[] = {
        {{0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0, 0}, "QBSDQDWHQFFJWKDK"},
        {{0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0xAB, 0xCD}, "QBSDQDWHQFFJWKDK"}, // bytes 6 and 7 are not read
        {{}, "@B@C@D@E@F@G@H@I"},
        {{0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0, 0}, "_I_J_K_L_M@G_O@I"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(ComputerIdFromAddress(c.address).c_str(), c.id);
}

TEST(ComputerId, ComesFromTheFirstAdapterWhenThereIsOne)
{
    const std::optional<THardwareAddress> adapter = GetFirstAdapterAddress();
    if (!adapter)
        GTEST_SKIP() << "no network adapter with a hardware address";
    EXPECT_STREQ(GetComputerId().c_str(), ComputerIdFromAddress(*adapter).c_str());
    EXPECT_STREQ(GetComputerId().c_str(), GetComputerId().c_str());
}

TEST(ComputerId, WithoutAdapterDiffersEachTime)
{
    // Passing no address reaches the fallback even on a machine that has an adapter.
    const TString first = GetComputerId(std::nullopt);
    const TString second = GetComputerId(std::nullopt);
    EXPECT_TRUE(HasIdShape(first)) << first.c_str();
    EXPECT_TRUE(HasIdShape(second)) << second.c_str();
    EXPECT_STRNE(first.c_str(), second.c_str());
}

TEST(TGuid, StringIsFreshLowerCaseHex)
{
    const std::string first = CreateGuidString().c_str();
    const std::string second = CreateGuidString().c_str();
    for (const std::string& text : {first, second})
    {
        ASSERT_EQ(text.size(), 32u);
        EXPECT_EQ(text.find_first_not_of("0123456789abcdef"), std::string::npos) << text;
        // Words print little-endian: the version nibble (high nibble of byte 7) leads the second
        // word, the variant (top bits of byte 8) sits in the last two digits of the third.
        EXPECT_EQ(text[8], '4') << text;
        // Digits 16 to 23 show bytes 11, 10, 9 and 8, so byte 8 starts at digit 22; its top bits 1
        // and 0 leave 8, 9, a or b.
        EXPECT_NE(std::string("89ab").find(text[22]), std::string::npos) << text;
    }
    EXPECT_NE(first, second);
}

TEST(TGuid, RecordsDiffer)
{
    TGuid first;
    TGuid second;
    CreateGuid(first);
    CreateGuid(second);
    EXPECT_NE(std::string(first.bytes, first.bytes + 16), std::string(second.bytes, second.bytes + 16));
}

// However the kernel's random source fails, the guids still differ from one another: a constant
// would give every new hiscore lineage one name.
TEST(TGuid, AFailingRandomSourceStillGivesFreshGuids)
{
    // All three report failure, but one leaves the buffer alone, one fills it with zeros and one
    // with ones, so the guids cannot owe their difference to what the source wrote.
    const TGuidRandomSource failing[] = {
        [](void*, std::size_t) { return false; },
        [](void* buffer, std::size_t size)
        {
            std::memset(buffer, 0, size);
            return false;
        },
        [](void* buffer, std::size_t size)
        {
            std::memset(buffer, 0xff, size);
            return false;
        },
    };
    for (const TGuidRandomSource source : failing)
    {
        // The source is swapped outside this test's own objects, so it has to be put back; the
        // check in the loop uses EXPECT, which does not leave the test before that.
        const TGuidRandomSource system = SetGuidRandomSource(source);
        std::set<std::string> seen;
        for (int i = 0; i < 64; ++i)
        {
            TGuid guid;
            // Equal start bytes, so that leftover memory cannot make the guids differ.
            std::memset(guid.bytes, 0, sizeof guid.bytes);
            CreateGuid(guid);
            seen.insert(std::string(guid.bytes, guid.bytes + 16));
            EXPECT_EQ(guid.bytes[7] >> 4, 4);
        }
        SetGuidRandomSource(system);
        EXPECT_EQ(seen.size(), 64u);
    }
}

} // namespace
} // namespace HV50
