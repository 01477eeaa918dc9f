/*
 * Checks the ZXML container from both sides: text is packed, its header fields are read back, and
 * the bytes are then unpacked as they are or damaged first. PutUint32 and GetUint32 give the tests
 * their own view of the header, with the stream length at offset 4 and the text length at offset
 * 8. The damage cases start from one good container, so a refusal can be traced to the change
 * made. They also share one log file, whose line count runs on from case to case.
 */
#include "core/files/ZxmlContainer.h"

#include "core/base/Log.h"
#include "tests/core/files/TemporaryFolder.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <string>

namespace HV50
{
namespace
{

using namespace std::string_literals;

// Writes the low byte first over four bytes already there, so 0xFFFFFFF0 becomes F0 FF FF FF. The
// string is not grown and must hold at least at + 4 bytes.
void PutUint32(std::string& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::uint32_t GetUint32(const std::string& bytes, std::size_t at)
{
    std::uint32_t value = 0;
    // Without the unsigned cast a byte of 0x80 or more would be sign-extended where char is signed
    // and spoil the bits above it.
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

std::string Packed(const std::string& text)
{
    std::string packed;
    // ASSERT_TRUE needs a function returning void, so a failed pack is only recorded here and the
    // caller goes on.
    EXPECT_TRUE(PackZxml(text, packed));
    return packed;
}

TEST(ZxmlContainerTest, PackedTextComesBackByteForByte)
{
    const std::string big = []
    {
        std::string text;
        for (int i = 0; text.size() < 300000; ++i)
            text += "<row n=\"" + std::to_string(i) + "\">value</row>\r\n";
        return text;
    }();
    // The s suffix keeps the zero byte inside the third text, which is 15 bytes long; read as a
    // plain C string it would end after 8.
    for (const std::string& text : {""s, "<a/>"s, "<a>x</a>\0<b/>\r\n"s, big})
    {
        const std::string packed = Packed(text);
        ASSERT_GE(packed.size(), kZxmlHeaderSize);
        EXPECT_EQ(packed.substr(0, 4), "ZXML");
        EXPECT_EQ(GetUint32(packed, 4), packed.size() - kZxmlHeaderSize);
        EXPECT_EQ(GetUint32(packed, 8), text.size());
        std::string unpacked = "stale";
        ASSERT_TRUE(UnpackZxml(packed.data(), packed.size(), unpacked, "test"));
        EXPECT_EQ(unpacked, text);
    }
}

TEST(ZxmlContainerTest, BytesAfterTheStreamAreIgnored)
{
    const std::string packed = Packed("<a/>") + "trailing junk";
    std::string text;
    ASSERT_TRUE(UnpackZxml(packed.data(), packed.size(), text, "test"));
    EXPECT_EQ(text, "<a/>");
}

TEST(ZxmlContainerTest, DamagedContainersFailWithALogLineAndNoText)
{
    const std::string text = "<settings><windowtitle>Manor</windowtitle></settings>";
    const std::string good = Packed(text);
    const std::uint32_t streamLength = GetUint32(good, 4);
    const struct
    {
        const char* what;
        std::function<std::string()> make;
    } cases[] = {
        {"magic only", [&] { return good.substr(0, 4); }},
        {"header cut short", [&] { return good.substr(0, 11); }},
        {"stream cut short", [&] { return good.substr(0, good.size() - 3); }},
        {"stated stream longer than the file",
         [&]
         {
             std::string bytes = good;
             PutUint32(bytes, 4, 0xFFFFFFF0u);
             return bytes;
         }},
        {"stated stream shorter than the stream",
         [&]
         {
             std::string bytes = good;
             // The data is all still there, but the stated length cuts off the last four bytes,
             // where a zlib stream keeps its checksum.
             PutUint32(bytes, 4, streamLength - 4);
             return bytes;
         }},
        {"empty stream",
         [&]
         {
             std::string bytes = good;
             PutUint32(bytes, 4, 0);
             return bytes;
         }},
        {"unpacked length over the limit",
         [&]
         {
             std::string bytes = good;
             PutUint32(bytes, 8, kZxmlMaxUnpackedLength + 1);
             return bytes;
         }},
        {"unpacked length smaller than the text",
         [&]
         {
             std::string bytes = good;
             // The text has 53 bytes and the header now states 52, so the intact stream yields one
             // byte more than announced.
             PutUint32(bytes, 8, static_cast<std::uint32_t>(text.size() - 1));
             return bytes;
         }},
        {"corrupt stream",
         [&]
         {
             std::string bytes = good;
             // Starting two bytes in leaves the zlib header intact, so the damage is met in the
             // compressed data and not at the first check.
             for (std::size_t i = kZxmlHeaderSize + 2; i < bytes.size(); i += 3)
                 bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
             return bytes;
         }},
        {"not a zlib stream",
         [&] { return good.substr(0, kZxmlHeaderSize) + std::string(streamLength, 'x'); }},
    };

    TemporaryFolder logFolder;
    InitLog(logFolder.Path().c_str());
    int lines = 0;
    for (const auto& c : cases)
    {
        const std::string bytes = c.make();
        // The log counts a line like the one before instead of writing it again: each case
        // starts with its own line.
        Log(c.what);
        // Counts the case's own line; the failure adds the second. The first case therefore ends
        // at 2 lines, the second at 4.
        ++lines;
        std::string unpacked = "stale";
        EXPECT_FALSE(UnpackZxml(bytes.data(), bytes.size(), unpacked, "strings.zxml")) << c.what;
        EXPECT_EQ(unpacked, "") << c.what;

        std::ifstream log(logFolder / "logfile.txt");
        std::string line;
        std::string last;
        int count = 0;
        for (; std::getline(log, line); ++count)
            last = line;
        EXPECT_EQ(count, ++lines) << c.what << ": one log line per failure";
        const std::size_t prefix = last.find("UnpackZxml: strings.zxml: ");
        ASSERT_NE(prefix, std::string::npos) << last;
        const std::string reason = last.substr(prefix + std::strlen("UnpackZxml: strings.zxml: "));
        EXPECT_FALSE(reason.empty() || reason == "strings.zxml") << c.what << ": the line names the reason";
    }
    InitLog(nullptr);
}

TEST(ZxmlContainerTest, OnlyTheFullMagicMarksAContainer)
{
    EXPECT_TRUE(IsZxml("ZXML", 4));
    EXPECT_FALSE(IsZxml("ZXM", 3));
    EXPECT_FALSE(IsZxml("ZXMl....", 8));
    EXPECT_FALSE(IsZxml("<?xml", 5));
}

} // namespace
} // namespace HV50
