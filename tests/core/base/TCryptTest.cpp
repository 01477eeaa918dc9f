/*
 * Checks encryption from the outside: key texts go through NormalizeKey, byte buffers through
 * Encrypt and Decrypt, and text through the string calls. Expected cipher bytes are built
 * separately, by decoding the key and running Blowfish over blocks padded by hand. The buffer
 * calls work in two steps, a size query with a null buffer and then the real call, after which
 * GetOutputLength tells how many bytes count. Settings are shared state, so the fixture clears
 * them before and after each test.
 */
#include "core/base/TCrypt.h"

#include "core/base/Base64.h"
#include "core/base/Settings.h"
#include "core/base/TBlowfish.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace HV50
{
namespace
{

using Bytes = std::vector<std::uint8_t>;

const char* const kDefaultKey = "Jq7LwX2pRt5N";

class TCryptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ClearSettings();
        SetSetting("defaultencryptionkey", kDefaultKey);
    }
    void TearDown() override { ClearSettings(); }

    // Under this setting NormalizeKey returns the key text unchanged, whatever its length or
    // characters.
    static void UseKeyAsIs() { SetSetting("encryption", "caipoenp86"); }

    // The first call passes no buffer and gets the size needed; the second fills the buffer and
    // answers 0 on success. An empty result stands for both a size of 0 and a refused second call.
    static Bytes Encrypt(TCrypt& crypt, const Bytes& input, bool base64)
    {
        const std::int32_t needed = crypt.Encrypt(input.data(), static_cast<std::int32_t>(input.size()), nullptr, 0, base64);
        Bytes output(static_cast<std::size_t>(needed));
        if (needed == 0 || crypt.Encrypt(input.data(), static_cast<std::int32_t>(input.size()), output.data(), needed, base64) != 0)
            return {};
        output.resize(static_cast<std::size_t>(crypt.GetOutputLength()));
        return output;
    }

    static Bytes Decrypt(TCrypt& crypt, const Bytes& input, bool base64)
    {
        const std::int32_t needed = crypt.Decrypt(input.data(), static_cast<std::int32_t>(input.size()), nullptr, 0, base64);
        Bytes output(static_cast<std::size_t>(needed));
        if (needed == 0 || crypt.Decrypt(input.data(), static_cast<std::int32_t>(input.size()), output.data(), needed, base64) != 0)
            return {};
        // The buffer was sized before the call, so it is cut to the length the call reports.
        output.resize(static_cast<std::size_t>(crypt.GetOutputLength()));
        return output;
    }

    // The key bytes the cipher should derive from a key text: its whole decode buffer.
    static Bytes KeyBytes(const std::string& keyText)
    {
        // The zero fill matters because the capacity can exceed the decoded bytes, and the spare
        // bytes are part of the key too.
        Bytes key(static_cast<std::size_t>(Base64DecodedCapacity(static_cast<int>(keyText.size()))), 0);
        Base64Decode(key.data(), keyText.data(), static_cast<int>(keyText.size()));
        return key;
    }

    // Raw blocks enciphered straight with Blowfish, no padding added.
    static Bytes EncipherBlocks(const Bytes& key, Bytes blocks)
    {
        const TBlowfish cipher(key.data(), key.size());
        // The size must be a multiple of 8, or the last step would run past the end. Each block is
        // enciphered on its own, so matching results also show that Encrypt does not chain blocks.
        for (std::size_t offset = 0; offset < blocks.size(); offset += 8)
            cipher.EncryptBlock(blocks.data() + offset);
        return blocks;
    }
};

TEST_F(TCryptTest, NormalisesKeys)
{
    // A normalised key has 12 characters: the first nine of the given key, topped up from the
    // start of the default key if it is shorter, then a fixed suffix of three. For "abcde" that is
    // 5 + 4 + 3.
    const struct
    {
        const char* what;
        const char* key;
        const char* expected;
    } cases[] = {
        {"empty key", "", kDefaultKey},
        {"non-ASCII key", "Schl\xc3\xbcssel123", kDefaultKey},
        {"5 characters are completed from the default key", "abcde", "abcdeJq7Lt5N"},
        {"12 characters get the suffix", "ABCDEFGHIJKL", "ABCDEFGHIt5N"},
        {"12 characters with the suffix stay", "ABCDEFGHIt5N", "ABCDEFGHIt5N"},
        {"16 characters are cut", "ABCDEFGHIJKLMNOP", "ABCDEFGHIt5N"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(TCrypt::NormalizeKey(c.key).c_str(), c.expected) << c.what;
}

TEST_F(TCryptTest, KeysAreUsedAsTheyAreUnderTheSwitch)
{
    UseKeyAsIs();
    for (const char* key : {"abcde", "ABCDEFGHIJKLMNOP", "Schl\xc3\xbcssel"})
        EXPECT_STREQ(TCrypt::NormalizeKey(key).c_str(), key);
}

TEST_F(TCryptTest, WithoutDefaultKeyOnlyKeysThatNeedNoneWork)
{
    ClearSettings();
    EXPECT_TRUE(TCrypt::NormalizeKey("").IsEmpty());
    EXPECT_TRUE(TCrypt::NormalizeKey("abcde").IsEmpty());
    EXPECT_TRUE(TCrypt::NormalizeKey("Schl\xc3\xbcssel123").IsEmpty());
    // This key needs nothing from the default key: nine characters are its own, and the suffix is
    // there even with the settings cleared.
    EXPECT_STREQ(TCrypt::NormalizeKey("ABCDEFGHIJKLMNOP").c_str(), "ABCDEFGHIt5N");

    TCrypt crypt("abcde");
    EXPECT_TRUE(Encrypt(crypt, Bytes{1, 2, 3}, false).empty());
    EXPECT_EQ(crypt.GetOutputLength(), 0);
    EXPECT_TRUE(crypt.EncryptString("secret").IsEmpty());
}

TEST_F(TCryptTest, EmptyKeyUnderTheSwitchEnciphersNothing)
{
    UseKeyAsIs();
    TCrypt crypt("");
    // One byte would otherwise need a block of 8, so a size of 0 is the refusal.
    EXPECT_EQ(crypt.Encrypt("x", 1, nullptr, 0, false), 0);
    EXPECT_TRUE(crypt.EncryptString("x").IsEmpty());
}

// The pad is 1 to 8 bytes, each holding the pad count. Seven bytes get a single 1, while empty or
// whole-block input gets a full extra block of eight 8s, so there is a count to read back in every
// case.
TEST_F(TCryptTest, PadsToWholeBlocksUnderTheDerivedKey)
{
    TCrypt crypt("ABCDEFGHIJKL");
    const Bytes key = KeyBytes("ABCDEFGHIt5N");
    ASSERT_EQ(key.size(), 9u);

    const struct
    {
        Bytes input;
        Bytes padded;
    } cases[] = {
        {{}, Bytes(8, 8)},
        {{1, 2, 3, 4, 5, 6, 7}, {1, 2, 3, 4, 5, 6, 7, 1}},
        {Bytes(8, 0xAA),
         []
         {
             // Sixteen bytes of value 8; the data then overwrites the first half and leaves the
             // pad block behind it.
             Bytes b(16, 8);
             std::fill_n(b.begin(), 8, 0xAA);
             return b;
         }()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Encrypt(crypt, c.input, false), EncipherBlocks(key, c.padded)) << c.input.size();
}

TEST_F(TCryptTest, KeyBufferTailIsZeroUnderTheSwitch)
{
    UseKeyAsIs();
    // Every four characters, or part of four, reserve three key bytes: 16 characters give 12, 5
    // give 6 and 2 give 3. In the last two cases the text does not fill the buffer, so the zero
    // tail takes part in the key.
    const struct
    {
        const char* key;
        std::size_t keyBytes;
    } cases[] = {{"ABCDEFGHIJKLMNOP", 12}, {"abcde", 6}, {"Zg", 3}};
    for (const auto& c : cases)
    {
        TCrypt crypt(c.key);
        const Bytes key = KeyBytes(c.key);
        ASSERT_EQ(key.size(), c.keyBytes);
        EXPECT_EQ(Encrypt(crypt, Bytes{9, 8, 7}, false), EncipherBlocks(key, {9, 8, 7, 5, 5, 5, 5, 5})) << c.key;
    }
}

TEST_F(TCryptTest, OutputSizes)
{
    TCrypt crypt(kDefaultKey);
    // Base64 turns each started group of 3 bytes into 4 characters, and a NUL follows. Empty input
    // pads to 8 bytes, so 12 + 1 = 13; 8 bytes pad to 16, so 24 + 1 = 25.
    const struct
    {
        std::int32_t inputLength;
        bool base64;
        std::int32_t needed;
    } cases[] = {{0, false, 8}, {7, false, 8}, {8, false, 16}, {9, false, 16}, {0, true, 13}, {8, true, 25}};
    const Bytes input(16, 0x41);
    for (const auto& c : cases)
        EXPECT_EQ(crypt.Encrypt(input.data(), c.inputLength, nullptr, 0, c.base64), c.needed)
            << c.inputLength << (c.base64 ? " base64" : "");
}

TEST_F(TCryptTest, ShortBufferGetsSizeAndStaysUntouched)
{
    TCrypt crypt(kDefaultKey);
    const Bytes input{1, 2, 3};
    // The buffer is one byte short of the 8 needed, and its filler would show any partial write.
    Bytes output(7, 0xEE);
    EXPECT_EQ(crypt.Encrypt(input.data(), 3, output.data(), 7, false), 8);
    EXPECT_EQ(output, Bytes(7, 0xEE));
    EXPECT_EQ(crypt.GetOutputLength(), 0);

    output.resize(8);
    EXPECT_EQ(crypt.Encrypt(input.data(), 3, output.data(), 8, false), 0);
    EXPECT_EQ(crypt.GetOutputLength(), 8);
}

TEST_F(TCryptTest, EncryptStringOfEmptyText)
{
    TCrypt crypt(kDefaultKey);
    const TString text = crypt.EncryptString("");
    // The terminating NUL is enciphered with the text, so empty text is one byte, padded to 8 and
    // written as 12 characters. GetOutputLength counts the NUL after them as well, hence 13.
    EXPECT_EQ(text.ByteLength(), 12);
    EXPECT_EQ(crypt.GetOutputLength(), 13);
    EXPECT_TRUE(crypt.DecryptString(text).IsEmpty());
    EXPECT_EQ(crypt.GetOutputLength(), 1); // the enciphered NUL
}

TEST_F(TCryptTest, StringRoundTrips)
{
    TCrypt crypt(kDefaultKey);
    // With its NUL, "1234567" fills a block exactly and "12345678" runs one byte over. The letter
    // e after \x9f is written as \x65 because a plain e would be read as another hex digit.
    for (const char* text : {"a", "1234567", "12345678", "hiscore=1200;medal=gold", "Gr\xc3\xbc\xc3\x9f\x65 \xe2\x82\xac"})
    {
        const TString enciphered = crypt.EncryptString(text);
        EXPECT_STRNE(enciphered.c_str(), text);
        EXPECT_STREQ(crypt.DecryptString(enciphered).c_str(), text);
    }
}

TEST_F(TCryptTest, DecryptStringStopsAtFirstNul)
{
    TCrypt crypt(kDefaultKey);
    const Bytes data{'a', 'b', 0, 'c', 'd'};
    const Bytes text = Encrypt(crypt, data, true);
    ASSERT_FALSE(text.empty());
    // The cast works because base64 output from Encrypt ends in a NUL, so the bytes form a C
    // string.
    EXPECT_STREQ(crypt.DecryptString(reinterpret_cast<const char*>(text.data())).c_str(), "ab");
}

TEST_F(TCryptTest, RandomDataRoundTrips)
{
    // The fixed seed repeats the same data on each run. Lengths 0 to 70 meet every remainder of
    // the 8-byte block and the 3-byte base64 group.
    std::mt19937 random(1234);
    TCrypt crypt("Zx9Kq2Lm4Np7");
    for (std::size_t length = 0; length <= 70; ++length)
    {
        Bytes data(length);
        for (std::uint8_t& byte : data)
            byte = static_cast<std::uint8_t>(random());
        for (bool base64 : {false, true})
        {
            Bytes sealed = Encrypt(crypt, data, base64);
            // Even empty data yields 13 bytes here, so there is a last byte to remove.
            if (base64)
                sealed.pop_back(); // the NUL is no part of the text
            EXPECT_EQ(Decrypt(crypt, sealed, base64), data) << length << (base64 ? " base64" : "");
        }
    }
}

TEST_F(TCryptTest, OtherKeyDoesNotDecipher)
{
    TCrypt writer("Zx9Kq2Lm4Np7");
    TCrypt reader("Yw8Jp1Kl3Mo6");
    const Bytes data(40, 0x33);
    // Under the wrong key the last byte is an arbitrary pad count, so the result may be empty or
    // scrambled; either differs from the data.
    EXPECT_NE(Decrypt(reader, Encrypt(writer, data, false), false), data);
}

TEST_F(TCryptTest, HostilePadCountGivesEmptyResult)
{
    TCrypt crypt(kDefaultKey);
    const Bytes key = KeyBytes(kDefaultKey);
    // The last deciphered byte is taken as the pad count. A count of 0 is not valid, 0x80 and 0xFF
    // would turn negative in a signed byte, and 17 is one more than the 16 bytes present.
    for (std::uint8_t last : {std::uint8_t{0}, std::uint8_t{0xFF}, std::uint8_t{0x80}, std::uint8_t{17}})
    {
        Bytes plain(16, 0x41);
        plain.back() = last;
        const Bytes sealed = EncipherBlocks(key, plain);
        Bytes output(32, 0xEE);
        EXPECT_EQ(crypt.Decrypt(sealed.data(), 16, output.data(), 32, false), 0) << int(last);
        EXPECT_EQ(crypt.GetOutputLength(), 0) << int(last);
        // The size query answers 0 as well, so a caller that asks for the size first never
        // allocates for a bad pad.
        EXPECT_EQ(crypt.Decrypt(sealed.data(), 16, nullptr, 0, false), 0) << int(last);
    }
    // The largest pad count that fits leaves nothing; one less leaves one byte.
    Bytes plain(16, 0x41);
    plain.back() = 16;
    EXPECT_TRUE(Decrypt(crypt, EncipherBlocks(key, plain), false).empty());
    // Fifteen is more than a block and the bytes before it are 0x41, yet it is accepted: the limit
    // is the whole data length, and only the last byte is consulted.
    plain.back() = 15;
    EXPECT_EQ(Decrypt(crypt, EncipherBlocks(key, plain), false), Bytes{0x41});
}

TEST_F(TCryptTest, DamagedInputStaysInBounds)
{
    TCrypt crypt(kDefaultKey);
    const Bytes sealed = Encrypt(crypt, Bytes(20, 7), false);
    // The sealed data is 24 bytes long, and none of these lengths is a multiple of 8, so each cut
    // leaves a partial block.
    for (std::size_t length : {1u, 5u, 9u, 23u})
    {
        const Bytes part(sealed.begin(), sealed.begin() + static_cast<long>(length));
        const Bytes result = Decrypt(crypt, part, false);
        EXPECT_LE(result.size(), length);
    }
    // AAAA is the only run of base64 digits here and carries three bytes, which sets the bound.
    for (const char* text : {"", "=", "!!", "AAAA====", "\xff\xfe\xfd"})
        EXPECT_LE(crypt.DecryptString(text).ByteLength(), 3) << text;
    EXPECT_EQ(crypt.Encrypt(nullptr, 4, nullptr, 0, false), 0);
    EXPECT_EQ(crypt.Decrypt("abc", -1, nullptr, 0, false), 0);
}

} // namespace
} // namespace HV50
