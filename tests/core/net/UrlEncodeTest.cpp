/*
 * Runs URL encoding over a table of texts: letters, digits and "-._~" come back unchanged, and
 * every other byte tried becomes a percent sign and two upper-case hex digits.
 */
#include "core/net/UrlEncode.h"

#include <gtest/gtest.h>
#include <string>

namespace HV50
{
namespace
{

TEST(UrlEncodeTest, EscapesEveryByteOutsideTheUnreservedSet)
{
    // Text outside ASCII is escaped byte by byte, not by character: the euro sign's three bytes
    // give three escapes.
    const struct
    {
        const char* text;
        const char* encoded;
    } cases[] = {
        {"", ""},
        {"AZaz09-._~", "AZaz09-._~"},
        {"50% off + more", "50%25%20off%20%2B%20more"},
        {"a=1&b=2", "a%3D1%26b%3D2"},
        {"line\r\nnext", "line%0D%0Anext"},
        {"tab\there", "tab%09here"},
        {"\xC3\xA9t\xC3\xA9", "%C3%A9t%C3%A9"}, // "été"
        {"\xE2\x82\xAC", "%E2%82%AC"},          // the euro sign
        {"!*'()", "%21%2A%27%28%29"},           // sub-delimiters are not unreserved
        {"\"#$,/:;<>?@[\\]^`{|}", "%22%23%24%2C%2F%3A%3B%3C%3E%3F%40%5B%5C%5D%5E%60%7B%7C%7D"},
        {"\x7F", "%7F"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::string(UrlEncode(c.text).c_str()), c.encoded) << "text: " << c.text;
}

} // namespace
} // namespace HV50
