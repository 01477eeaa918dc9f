// Feeds arbitrary bytes to the hiscore file reader: the checksum and cipher layer, and (since
// random bytes rarely pass the checksum) the deciphered-text reader directly. Whatever the text
// reader accepts must survive a save and a reload.

#include "core/base/TCrypt.h"
#include "core/state/HiscoreFile.h"
#include "tests/fuzz/FuzzHiscoreKey.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace HV50;
    static TCrypt cipher(kFuzzHiscoreKey);
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    THiscoreData fromFile;
    DecodeHiscoreFile(bytes, cipher, fromFile);

    THiscoreData fromText;
    ParseHiscoreText(bytes.c_str(), fromText);
    THiscoreData reloaded;
    if (DecodeHiscoreFile(EncodeHiscoreFile(fromText, cipher), cipher, reloaded) != THiscoreFileState::Loaded)
        __builtin_trap();
    return 0;
}
