/*
 * Checks the text that DxErrorText gives for an error code: a name, then ": " and a description. A
 * helper cuts the text down to its name so that a table of codes can be compared with it. The last
 * test holds one thread's pointer while another thread asks for a different code.
 */
#include "core/base/DxErrorText.h"

#include <gtest/gtest.h>
#include <string>
#include <thread>

namespace HV50
{
namespace
{

std::string NameOf(uint32_t code)
{
    // Without a ": " find returns npos and substr keeps the whole text, so "Unknown" matches with
    // or without a description.
    const std::string text = DxErrorText(static_cast<int32_t>(code));
    return text.substr(0, text.find(": "));
}

TEST(DxErrorTextTest, CodesGiveTheirNames)
{
    const struct
    {
        uint32_t code;
        const char* name;
    } cases[] = {
        {0x88760868, "D3DERR_DEVICELOST"},       {0x88760869, "D3DERR_DEVICENOTRESET"},
        {0x8876017C, "D3DERR_OUTOFVIDEOMEMORY"}, {0x8876086C, "D3DERR_INVALIDCALL"},
        {0x88780078, "DSERR_NODRIVER"},          {0x80070057, "DSERR_INVALIDPARAM"},
        {0x8007000E, "E_OUTOFMEMORY"},           {0x12345678, "Unknown"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NameOf(c.code), c.name) << std::hex << c.code;
}

TEST(DxErrorTextTest, TextHasADescriptionAfterTheName)
{
    const std::string text = DxErrorText(static_cast<int32_t>(0x88760868));
    ASSERT_EQ(text.rfind("D3DERR_DEVICELOST: ", 0), 0u);
    EXPECT_GT(text.size(), std::string("D3DERR_DEVICELOST: ").size());
}

TEST(DxErrorTextTest, EachThreadKeepsItsOwnText)
{
    // The text is read only after the other thread has finished; a buffer shared by both would
    // then hold the text for 0x88780078.
    const char* mine = DxErrorText(static_cast<int32_t>(0x88760868));
    std::thread other([] { DxErrorText(static_cast<int32_t>(0x88780078)); });
    other.join();
    EXPECT_EQ(std::string(mine).rfind("D3DERR_DEVICELOST", 0), 0u);
}

} // namespace
} // namespace HV50
