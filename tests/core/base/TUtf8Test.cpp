/*
 * Checks UTF-8 encoding, decoding, character counting and byte measuring on NUL-terminated
 * strings. Accepted code points go through a round trip: the encoded bytes are compared, decoded
 * back and counted as one character. Malformed input decodes to zero yet still counts as
 * characters, so that a walk over broken text moves on and ends at the NUL.
 */
#include "core/base/TUtf8.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace HV50
{
namespace
{

// A heap block holding exactly the bytes and their NUL, so that AddressSanitizer reports any
// read past the end.
std::unique_ptr<char[]> ExactBlock(const std::string& bytes)
{
    auto block = std::make_unique<char[]>(bytes.size() + 1);
    std::memcpy(block.get(), bytes.c_str(), bytes.size() + 1);
    return block;
}

TEST(TUtf8Test, EncodesByRangeAndRejectsNonCharactersAndTooLargeValues)
{
    // The rows sit on the edges where the length changes: 0x7F is the last one-byte value and
    // 0x7FF the last two-byte one. As an example, 0xE9 is split into its top bits 00011 and low
    // six bits 101001, giving C3 A9.
    const struct
    {
        char32_t codePoint;
        std::string bytes; // empty: rejected
    } cases[] = {
        {0x41, "A"},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0xE9, "\xC3\xA9"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0x20AC, "\xE2\x82\xAC"},
        {0xD800, "\xED\xA0\x80"}, // surrogates are encoded like any three-byte value
        {0xFEFF, ""},
        {0xFFFE, ""},
        {0xFFFF, ""},
        {0xFFFD, "\xEF\xBF\xBD"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x1F600, "\xF0\x9F\x98\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
        {0x110000, ""},
        {0xFFFFFFFF, ""},
    };
    for (const auto& c : cases)
    {
        char out[4] = {};
        const int written = Utf8Encode(c.codePoint, out);
        // The encoder's output is cut by the returned length, not by a NUL; a rejected value must
        // return 0 to match the empty string.
        EXPECT_EQ(std::string(out, static_cast<size_t>(written)), c.bytes)
            << std::hex << static_cast<uint32_t>(c.codePoint);
        if (!c.bytes.empty())
        {
            EXPECT_EQ(Utf8Decode(c.bytes.c_str()), c.codePoint)
                << std::hex << static_cast<uint32_t>(c.codePoint);
            EXPECT_EQ(Utf8CountChars(c.bytes.c_str()), 1);
        }
    }
}

TEST(TUtf8Test, DecodeGivesZeroForEndStrayAndBrokenSequences)
{
    EXPECT_EQ(Utf8Decode(""), 0u);
    EXPECT_EQ(Utf8Decode("\x80"), 0u); // stray continuation byte
    // The literal is split because a hex escape takes in all hex digits that follow, and "a" is
    // one.
    EXPECT_EQ(Utf8Decode("\xBF"
                         "a"),
              0u);
    EXPECT_EQ(Utf8Decode("\xC3"
                         "A"),
              0u); // continuation lacks the high bit
    EXPECT_EQ(Utf8Decode("\xE2\x82"
                         "A"),
              0u);
    // C1 gives 1 and 81 gives 1, so the result is 1 * 64 + 1 = 0x41.
    EXPECT_EQ(Utf8Decode("\xC1\x81"), 0x41u); // overlong forms are not rejected
}

TEST(TUtf8Test, CountsStrayContinuationBytesAsCharacters)
{
    EXPECT_EQ(Utf8CountChars("a\x80\x80"
                             "b"),
              4);
    EXPECT_EQ(Utf8CountChars("\xC3\xA9t\xC3\xA9"), 3);
    // Three characters take 2 + 1 + 3 = 6 bytes; the "!" is left out.
    EXPECT_EQ(Utf8CharBytes("\xC3\xA9t\xE2\x82\xAC!", 3), 6);
    EXPECT_EQ(Utf8CharBytes("ab", 10), 2);
}

TEST(TUtf8Test, TruncatedSequenceAtTheEndStopsAtTheNul)
{
    const struct
    {
        std::string bytes;
        int chars;
    } cases[] = {{"\xE2", 1}, {"\xE2\x82", 1}, {"\xF0", 1}, {"a\xF0\x9F\x98", 2}, {"ab\xC3", 3}};
    for (const auto& c : cases)
    {
        const auto block = ExactBlock(c.bytes);
        EXPECT_EQ(Utf8CountChars(block.get()), c.chars);
        EXPECT_EQ(Utf8CharBytes(block.get(), 10), static_cast<int>(c.bytes.size()));
        // Skips all characters but the last, which is the broken one: for "ab\xC3" it skips 2
        // bytes and decodes from C3.
        const char* last = block.get() + Utf8CharBytes(block.get(), c.chars - 1);
        EXPECT_EQ(Utf8Decode(last), 0u);
    }
}

} // namespace
} // namespace HV50
