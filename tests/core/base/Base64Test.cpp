#include "core/base/Base64.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace HV50
{
namespace
{

std::string Encode(const std::string& bytes)
{
    std::string text(static_cast<std::size_t>(Base64EncodedSize(static_cast<int>(bytes.size()))), '?');
    const int written = Base64Encode(text.data(), reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                     static_cast<int>(bytes.size()));
    EXPECT_EQ(written, static_cast<int>(text.size()));
    return text;
}

// Decodes into a buffer of exactly the documented capacity, so that a write past it is caught.
std::string Decode(const std::string& text)
{
    const int length = static_cast<int>(text.size());
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(Base64DecodedCapacity(length)));
    const int written = Base64Decode(bytes.data(), text.data(), length);
    EXPECT_LE(written, static_cast<int>(bytes.size()));
    return std::string(bytes.begin(), bytes.begin() + written);
}

TEST(Base64, StandardVectorsBothWays)
{
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\x00\xff\xfe\x80", 4), "AP/+gA=="},
    };
    for (const auto& [bytes, text] : cases)
    {
        EXPECT_EQ(Encode(bytes), text);
        EXPECT_EQ(Decode(text), bytes) << text;
    }
}

TEST(Base64, DecodesIrregularTexts)
{
    const std::pair<std::string, std::string> cases[] = {
        {"Zg", "f"},                                      // missing padding is implied
        {"Zm9vYg", "foob"},
        {"Zm9vY", "foo"},                                 // a lone last character carries no byte
        {"QQ==QQ==", "AA"},                               // data after a padded group follows on
        {"====", ""},
        {"!!!!", std::string(3, '\0')},                   // characters outside the alphabet count as "A"
        {std::string("Zg==\0", 5), "f"},                  // a trailing NUL adds nothing
    };
    for (const auto& [text, bytes] : cases)
        EXPECT_EQ(Decode(text), bytes) << text;
}

TEST(Base64, Sizes)
{
    const struct
    {
        int count;
        int encoded;
        int decodeCapacity;
    } cases[] = {{0, 0, 0}, {1, 4, 3}, {3, 4, 3}, {4, 8, 3}, {5, 8, 6}, {12, 16, 9}, {-1, 0, 0}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(Base64EncodedSize(c.count), c.encoded) << c.count;
        EXPECT_EQ(Base64DecodedCapacity(c.count), c.decodeCapacity) << c.count;
    }
}

} // namespace
} // namespace HV50
