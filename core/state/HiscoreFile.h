#pragma once

#include "core/state/HiscoreRecords.h"

#include <cstddef>
#include <string>

// The format of "hiscore.dat": an XML text (a header line, then one element per account record,
// score table and medal list) with its NUL, enciphered with the data cipher in raw mode, followed
// by an 8-byte trailer: the enciphered XOR checksum of the enciphered body (byte k of the checksum
// covers the body bytes at offsets k, k + 4, k + 8 ...). The cipher is obfuscation only: its key
// ships with the game.

namespace HV50
{

class TCrypt;

// Files above this size are not read.
constexpr std::size_t kMaxHiscoreFileBytes = 16 * 1024 * 1024;

enum class THiscoreFileState
{
    Empty,   // 8 bytes or fewer: nothing stored
    Loaded,  // the checksum matched; the data holds what the text holds
    Damaged, // the checksum did not match; the data is left empty
    Unreadable, // the checksum matched but the text did not parse; the data is left empty
};

// Reads the file's bytes into the (empty) data. Elements and attributes the format does not know
// are ignored; score tables without rows and medal lists without a player are dropped.
THiscoreFileState DecodeHiscoreFile(const std::string& bytes, TCrypt& cipher, THiscoreData& data);

// Reads the deciphered text (NUL-terminated) into the data. False, with the data untouched, when the
// text does not parse or passes the XML reader's limits.
bool ParseHiscoreText(const char* text, THiscoreData& data);

// The file's bytes for the data; empty when the cipher produces nothing. Texts are written as
// well-formed UTF-8 (a byte that starts no character becomes U+FFFD), so that what loaded reads back.
std::string EncodeHiscoreFile(const THiscoreData& data, TCrypt& cipher);

} // namespace HV50
