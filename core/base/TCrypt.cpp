/*
 * Turns a key text into a Blowfish cipher once, in the constructor, then runs buffers or strings
 * through it. Encrypt and Decrypt check their arguments, build the whole result in a temporary
 * vector and hand it to Deliver, which copies it or reports the size needed, so asking for the
 * size costs a full pass. The string forms bypass Deliver, use base64 and set the output length
 * themselves. An empty vector stands for failure throughout.
 */
#include "core/base/TCrypt.h"

#include "core/base/Base64.h"
#include "core/base/Log.h"
#include "core/base/Settings.h"
#include "core/base/TBlowfish.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace HV50
{

namespace
{

// Files written under the switch carry keys that skip normalisation, so it has to stay.
const char* const kKeyAsIsSetting = "encryption";
const char* const kKeyAsIsValue = "caipoenp86";
const char* const kDefaultKeySetting = "defaultencryptionkey";
constexpr int kKeyLength = 12;
constexpr int kKeySuffixStart = 9;
const char* const kKeySuffix = "t5N";

// Sizes are returned as 32-bit signed values, so a larger result could not be reported.
constexpr std::int64_t kMaxOutput = std::numeric_limits<std::int32_t>::max();

bool IsValidInput(const void* input, std::int32_t length, const char* caller)
{
    // A null input is accepted with length 0; enciphering it still yields one whole block of
    // padding.
    if (length >= 0 && (input != nullptr || length == 0))
        return true;
    Log(TString("TCrypt::") + caller + ": invalid input buffer");
    return false;
}

} // namespace

TCrypt::TCrypt(const TString& keyText)
{
    const TString key = NormalizeKey(keyText);
    if (key.IsEmpty())
        return;

    // The whole decode buffer is the key, its unfilled tail zero.
    std::vector<std::uint8_t> keyBytes(static_cast<std::size_t>(Base64DecodedCapacity(key.ByteLength())), 0);
    Base64Decode(keyBytes.data(), key.c_str(), key.ByteLength());
    m_cipher = std::make_unique<TBlowfish>(keyBytes.data(), keyBytes.size());
}

TCrypt::~TCrypt() = default;

TString TCrypt::NormalizeKey(const TString& keyText)
{
    if (GetSetting(kKeyAsIsSetting) == kKeyAsIsValue)
    {
        if (keyText.IsEmpty())
            Log("TCrypt: the encryption key is empty; nothing will be enciphered");
        return keyText;
    }

    TString key = keyText;
    if (!key.IsAscii() || key.ByteLength() != kKeyLength)
    {
        const TString defaultKey = GetSetting(kDefaultKeySetting);
        if (!key.IsAscii())
            key = defaultKey;
        // An ASCII key of 5 characters takes 7 from the default, of which the suffix below
        // replaces the last 3. A key longer than 12 is simply cut and works without a default.
        if (key.ByteLength() != kKeyLength)
            key = (key + defaultKey).Substr(0, kKeyLength);
        // Checks the combined text, because the default key may itself be too short or not ASCII.
        if (key.ByteLength() != kKeyLength || !key.IsAscii())
        {
            Log(TString("TCrypt: the key needs the default key, and the setting \"") + kDefaultKeySetting +
                "\" holds no usable one; nothing will be enciphered");
            return TString();
        }
    }
    if (key.Substr(kKeySuffixStart) != kKeySuffix)
        key = key.Substr(0, kKeySuffixStart) + kKeySuffix;
    return key;
}

std::vector<std::uint8_t> TCrypt::Encipher(const std::uint8_t* input, std::int32_t length, bool base64) const
{
    if (!m_cipher)
        return {};

    // An input of 13 bytes gets 3 bytes of padding, and one of 8 gets a full 8, so there is always
    // a count to read back. The 13 bytes become 16, or (16 + 2) / 3 * 4 + 1 = 25 in base64 mode.
    const std::int32_t padCount = TBlowfish::BlockSize - length % TBlowfish::BlockSize;
    const std::int64_t paddedLength = std::int64_t{length} + padCount;
    const std::int64_t outputLength = base64 ? (paddedLength + 2) / 3 * 4 + 1 : paddedLength;
    if (outputLength > kMaxOutput)
    {
        Log("TCrypt::Encrypt: input too large");
        return {};
    }

    // Every byte starts as the pad count; the copy then overwrites the front and leaves the
    // padding in the tail.
    std::vector<std::uint8_t> blocks(static_cast<std::size_t>(paddedLength), static_cast<std::uint8_t>(padCount));
    std::copy_n(input, length, blocks.begin());
    for (std::size_t offset = 0; offset < blocks.size(); offset += TBlowfish::BlockSize)
        m_cipher->EncryptBlock(blocks.data() + offset);
    if (!base64)
        return blocks;

    std::vector<std::uint8_t> text(static_cast<std::size_t>(outputLength), 0);
    Base64Encode(reinterpret_cast<char*>(text.data()), blocks.data(), static_cast<int>(blocks.size()));
    return text;
}

std::vector<std::uint8_t> TCrypt::Decipher(const std::uint8_t* input, std::int32_t length, bool base64) const
{
    if (!m_cipher)
        return {};

    std::vector<std::uint8_t> data;
    if (base64)
    {
        data.resize(static_cast<std::size_t>(Base64DecodedCapacity(length)));
        // The capacity only sizes the buffer for decoding; the count returned by the decoder then
        // trims it.
        data.resize(static_cast<std::size_t>(Base64Decode(data.data(), reinterpret_cast<const char*>(input), length)));
    }
    else
    {
        data.assign(input, input + length);
    }
    // Kept from before the rounding up, since the pad count is read from the last byte received
    // and not from the zero fill.
    const std::size_t dataLength = data.size();
    if (dataLength == 0)
        return {};

    // Damaged input need not be whole blocks: the last block is completed with zeros.
    data.resize((dataLength + TBlowfish::BlockSize - 1) / TBlowfish::BlockSize * TBlowfish::BlockSize, 0);
    for (std::size_t offset = 0; offset < data.size(); offset += TBlowfish::BlockSize)
        m_cipher->DecryptBlock(data.data() + offset);

    // Read as signed, so bytes from 0x80 up turn negative and are rejected. With 16 bytes ending
    // in 3, the result is 13 bytes.
    const int padCount = static_cast<std::int8_t>(data[dataLength - 1]);
    if (padCount <= 0 || static_cast<std::size_t>(padCount) > dataLength)
        return {};
    data.resize(dataLength - static_cast<std::size_t>(padCount));
    return data;
}

// Returns 0 both after a copy and for an empty result; the output length tells them apart. When
// the buffer is absent or too small, the output length keeps its earlier value.
std::int32_t TCrypt::Deliver(const std::vector<std::uint8_t>& result, void* output, std::int32_t outputCapacity)
{
    const auto needed = static_cast<std::int32_t>(result.size());
    if (needed == 0)
    {
        m_outputLength = 0;
        return 0;
    }
    if (output == nullptr || outputCapacity < needed)
        return needed;
    std::memcpy(output, result.data(), result.size());
    m_outputLength = needed;
    return 0;
}

std::int32_t TCrypt::Encrypt(const void* input, std::int32_t inputLength, void* output, std::int32_t outputCapacity,
                             bool base64)
{
    // Going through Deliver with an empty result resets the output length, so no count from an
    // earlier call remains.
    if (!IsValidInput(input, inputLength, "Encrypt"))
        return Deliver({}, output, outputCapacity);
    return Deliver(Encipher(static_cast<const std::uint8_t*>(input), inputLength, base64), output, outputCapacity);
}

std::int32_t TCrypt::Decrypt(const void* input, std::int32_t inputLength, void* output, std::int32_t outputCapacity,
                             bool base64)
{
    if (!IsValidInput(input, inputLength, "Decrypt"))
        return Deliver({}, output, outputCapacity);
    return Deliver(Decipher(static_cast<const std::uint8_t*>(input), inputLength, base64), output, outputCapacity);
}

TString TCrypt::EncryptString(const TString& text)
{
    // The terminating NUL is enciphered too.
    const std::vector<std::uint8_t> result =
        Encipher(reinterpret_cast<const std::uint8_t*>(text.c_str()), text.ByteLength() + 1, true);
    m_outputLength = static_cast<std::int32_t>(result.size());
    if (result.empty())
        return TString();
    // The string leaves out the trailing NUL that m_outputLength counts: "abc" gives 12 base64
    // characters and a length of 13.
    return TString(reinterpret_cast<const char*>(result.data()), m_outputLength - 1);
}

TString TCrypt::DecryptString(const TString& text)
{
    const std::vector<std::uint8_t> result =
        Decipher(reinterpret_cast<const std::uint8_t*>(text.c_str()), text.ByteLength(), true);
    m_outputLength = static_cast<std::int32_t>(result.size());
    if (result.empty())
        return TString();
    // TString stops at the first NUL.
    return TString(reinterpret_cast<const char*>(result.data()), m_outputLength);
}

} // namespace HV50
