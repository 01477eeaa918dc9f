// Writes the generated seed inputs of the fuzz targets for outside data into the folder named on
// the command line, one folder per target: texts nested far past the XML reader's limit (a server
// reply, a hiscore text and the same text as a whole hiscore file, post settings), a scene file
// made of empty records and a progress text as long as a stored value, full of heads of named
// fields that no record end closes. They are too big to keep in the source tree.

#include "core/base/TCrypt.h"
#include "core/state/PlayerFiles.h"
#include "tests/fuzz/FuzzHiscoreKey.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{

std::string Nested(int depth)
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "<a>";
    for (int i = 0; i < depth; ++i)
        text += "</a>";
    return text;
}

// The hiscore file's bytes for the text: enciphered with its NUL, then the enciphered XOR
// checksum of those bytes.
std::string HiscoreFile(const std::string& text)
{
    HV50::TCrypt cipher(HV50::kFuzzHiscoreKey);
    const std::string body = HV50::EncipherBytes(cipher, text + '\0');
    std::array<char, 4> sum{};
    for (std::size_t i = 0; i < body.size(); ++i)
        sum[i % 4] = static_cast<char>(sum[i % 4] ^ body[i]);
    return body + HV50::EncipherBytes(cipher, std::string(sum.data(), sum.size()));
}

std::string Varint(std::size_t value)
{
    std::string bytes;
    do
    {
        const auto low = static_cast<char>(value & 0x7f);
        value >>= 7;
        bytes += static_cast<char>(low | (value ? 0x80 : 0));
    } while (value);
    return bytes;
}

// A scene of one mesh holding `count` empty vertices (two bytes each).
std::string EmptyVertices(std::size_t count)
{
    std::string mesh = std::string("\x0a\x01m", 3);
    for (std::size_t i = 0; i < count; ++i)
        mesh += std::string("\x12\x00", 2);
    return "\x1a" + Varint(mesh.size()) + mesh;
}

bool Write(const std::filesystem::path& path, const std::string& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// An object's name line, then a run section and repeated until the text holds `bytes`.
std::string ProgressText(const std::string& repeated, std::size_t bytes)
{
    std::string text = "lamp\nsubScenesStart  act1  0, subScenesActEnd  subScenesRunEnd x";
    while (text.size() < bytes)
        text += repeated;
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s folder\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    const std::string hiscoreText = "<user player='ann' name='a' pass='p'/>" + Nested(300000);
    const bool written = Write(folder / "hiscore_reply/nest-100k.xml", "<hiscore>" + Nested(100000) + "</hiscore>") &&
                         Write(folder / "hiscore_file/nest-300k.txt", hiscoreText) &&
                         Write(folder / "hiscore_file/nest-300k.dat", HiscoreFile(hiscoreText)) &&
                         Write(folder / "post_settings/nest-64k.xml", "<settings>" + Nested(9000) + "</settings>") &&
                         Write(folder / "q3d/empty-vertices.q3d", EmptyVertices(1 << 19)) &&
                         Write(folder / "object_record/open-heads-256k.txt", ProgressText(" 0 0 Endx", 256 << 10));
    return written ? 0 : 1;
}
