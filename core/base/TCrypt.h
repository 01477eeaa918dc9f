#pragma once

#include "core/base/TString.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace HV50
{

class TBlowfish;

// Enciphers the data the engine keeps for the player and sends to its web service: Blowfish in
// ECB mode, padded to whole blocks, optionally carried as base64 text, under a key given as 12
// base64 characters. The padding and key rules fix the format of every enciphered file, so they
// must not change.
//
// The key text is normalised first: a non-ASCII key is replaced by the default key (the setting
// "defaultencryptionkey"), a key of another length than 12 is completed from (or cut to) it, and
// characters 10 to 12 are forced to "t5N". With the setting "encryption" equal to "caipoenp86"
// the key text is used as it is. When no key can be formed (the default key is needed but
// missing, or the key is empty) a line is logged and the cipher produces nothing: every call
// then delivers 0 bytes. Keys are never logged.
//
// Not for sharing between threads: the last output length is per call.
class TCrypt
{
public:
    explicit TCrypt(const TString& keyText);
    ~TCrypt();

    TCrypt(const TCrypt&) = delete;
    TCrypt& operator=(const TCrypt&) = delete;

    // The key text the cipher will use, or empty when none can be formed.
    static TString NormalizeKey(const TString& keyText);

    // Pads the input with 1 to 8 bytes of the pad count and enciphers it; in base64 mode encodes
    // that and appends one NUL byte. When the output buffer is present and holds the result,
    // copies it, sets the output length and returns 0; otherwise returns the bytes needed and
    // copies nothing. Bad arguments or a cipher without a key give 0 with an output length of 0.
    std::int32_t Encrypt(const void* input, std::int32_t inputLength, void* output, std::int32_t outputCapacity,
                         bool base64);

    // The reverse of Encrypt (base64 input is decoded first). The last deciphered byte gives the
    // pad count; a count of 0, a negative one or one larger than the data makes the result empty.
    // Same buffer protocol as Encrypt.
    std::int32_t Decrypt(const void* input, std::int32_t inputLength, void* output, std::int32_t outputCapacity,
                         bool base64);

    // False when no key could be formed: every call then delivers 0 bytes.
    bool HasKey() const { return m_cipher != nullptr; }

    // Bytes copied by the last successful Encrypt or Decrypt (the NUL of base64 mode included).
    std::int32_t GetOutputLength() const { return m_outputLength; }

    // The text's bytes and its NUL, enciphered and base64-encoded; empty when nothing was produced.
    TString EncryptString(const TString& text);

    // Deciphers base64 text and returns the bytes up to the first NUL; empty when nothing was produced.
    TString DecryptString(const TString& text);

private:
    std::vector<std::uint8_t> Encipher(const std::uint8_t* input, std::int32_t length, bool base64) const;
    std::vector<std::uint8_t> Decipher(const std::uint8_t* input, std::int32_t length, bool base64) const;
    std::int32_t Deliver(const std::vector<std::uint8_t>& result, void* output, std::int32_t outputCapacity);

    std::unique_ptr<TBlowfish> m_cipher; // null when no key could be formed
    std::int32_t m_outputLength = 0;
};

} // namespace HV50
