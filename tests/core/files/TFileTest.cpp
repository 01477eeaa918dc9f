/*
 * Checks that TFile behaves alike over its four kinds of body: disk files, registered memory
 * blocks, archive entries and the growing "buffer:". Several tests put the same bytes behind each
 * body and run the same seeks, reads or line splits on it, naming the places where the bodies
 * differ. Others cover the free functions that take a TFile pointer, which may be null, and the
 * rules for what may be opened on disk. Memory files and mounted archives live in the shared file
 * layer, which the fixture empties before each test.
 */
#include "core/files/TFile.h"

#include "core/files/TArchiveList.h"
#include "core/files/TFileIndex.h"
#include "tests/core/files/FileLayerTest.h"
#include "tools/kvppack/TArchiveWriter.h"

#include <cstring>
#include <filesystem>
#include <functional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace HV50
{
namespace
{

using TFileTest = FileLayerTest;

TEST_F(TFileTest, BufferFileGrowsAndKeepsBytesInOrder)
{
    TFile file;
    ASSERT_TRUE(file.Open("buffer:", TFileMode::Write));
    const std::string first(10, 'a');
    std::string second(5000, '\0');
    // A repeating digit pattern makes a lost or moved block visible, which equal bytes would hide.
    for (size_t i = 0; i < second.size(); ++i)
        second[i] = static_cast<char>('0' + i % 10);
    EXPECT_EQ(file.Write(first.data(), first.size()), first.size());
    EXPECT_EQ(file.Write(second.data(), second.size()), second.size());

    ASSERT_EQ(file.GetLength(), 5010);
    EXPECT_EQ(std::string(static_cast<const char*>(file.GetMemory()), 5010), first + second);

    // Writing over the start keeps the length (the high-water mark).
    file.Seek(0, TSeekOrigin::Start);
    file.Write("XY", 2);
    EXPECT_EQ(file.GetLength(), 5010);
    // Two bytes are overwritten, eight of the ten "a" remain, and then the second block starts
    // with "0".
    EXPECT_EQ(std::memcmp(file.GetMemory(), "XYaaaaaaaa0", 11), 0);
}

// The in-memory bodies clamp the position into [0, length]; "buffer:" and archive entries set
// end of file only on a read past the end, and a seek back inside clears it.
TEST_F(TFileTest, InMemoryBodiesClampSeeksAndReportEndOfFile)
{
    static const char bytes[] = "0123456789";
    // The length is 10, not sizeof, so the terminating zero is not part of the file.
    RegisterMemoryFile("block.bin", bytes, 10);
    TArchiveWriter writer;
    writer.AddFile("entry.bin", "0123456789");
    ASSERT_TRUE(writer.WriteTo(m_folder / "one.kvp"));
    MountArchive(TString("::") + (m_folder / "one.kvp").c_str());

    struct TBody
    {
        const char* name;
        std::function<bool(TFile&)> open;
        bool eofAtEndPosition; // the memory file is at its end as soon as the position is
    };
    const TBody bodies[] = {
        {"buffer",
         [](TFile& f) { return f.Open("buffer:", TFileMode::Write) && f.Write("0123456789", 10) == 10; },
         false},
        {"memory", [](TFile& f) { return f.Open("BLOCK.bin", TFileMode::Read); }, true},
        {"archive entry", [](TFile& f) { return f.Open("entry.bin", TFileMode::Read); }, false},
    };
    for (const TBody& body : bodies)
    {
        SCOPED_TRACE(body.name);
        TFile file;
        ASSERT_TRUE(body.open(file));

        file.Seek(-5, TSeekOrigin::Start);
        EXPECT_EQ(file.Tell(), 0);
        file.Unget();
        EXPECT_EQ(file.Tell(), 0);
        // Added to a position above zero this step would overflow 32 bits; the position must stop
        // at the length, 10.
        file.Seek(INT32_MAX, TSeekOrigin::Current);
        EXPECT_EQ(file.Tell(), 10);
        file.Seek(10, TSeekOrigin::End);
        EXPECT_EQ(file.Tell(), 10);
        // No read has happened yet, so only the memory file, which goes by position alone, reports
        // its end here.
        EXPECT_EQ(file.IsEof(), body.eofAtEndPosition);

        file.Seek(-3, TSeekOrigin::End);
        char buffer[8] = {};
        // The position is 7 of 10, so only 3 of the 8 bytes asked for are there. This short read
        // sets end of file on all three bodies.
        EXPECT_EQ(file.Read(buffer, sizeof buffer), 3u);
        EXPECT_EQ(std::string(buffer, 3), "789");
        EXPECT_TRUE(file.IsEof());
        file.Seek(0, TSeekOrigin::Start);
        EXPECT_FALSE(file.IsEof());
        EXPECT_EQ(FileGetc(&file), '0');
        FileUngetc(&file);
        EXPECT_EQ(FileGetc(&file), '0');
    }
}

TEST_F(TFileTest, MemoryFilesAreFoundAndRemovedInAnyLetterCase)
{
    // The bytes run from 0 to 99, so a read that took the block for text would stop at the first
    // one.
    std::string block(100, '\0');
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<char>(i);

    struct TCase
    {
        const char* registered;
        const char* opened;
        const char* removed;
    };
    const TCase cases[] = {
        {"Font.PNG", "font.png", "FONT.png"},
        {"fonts/Small.png", "FONTS/small.PNG", "fonts/small.png"},
    };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.registered);
        RegisterMemoryFile(c.registered, block.data(), block.size());
        EXPECT_EQ(ReadAll(c.opened), block);

        TFile file;
        EXPECT_FALSE(file.Open(c.opened, TFileMode::Write)) << "memory files refuse writing";
        EXPECT_FALSE(file.Open(c.opened, TFileMode::Update));

        // Registering a null block removes the name, again in whatever letter case it is given.
        RegisterMemoryFile(c.removed, nullptr, 0);
        EXPECT_FALSE(ReadAll(c.opened));
        EXPECT_FALSE(FileExists(c.registered));
    }
}

// A closed file reports position -1, length 0 and end of file, so a loop that reads until the end
// stops at once. The free functions give the same answers for null, which is what OpenFile returns
// on failure, so callers may pass its result on unchecked.
TEST_F(TFileTest, ClosedHandleAndNullWrappersAreSafe)
{
    TFile file;
    char buffer[4];
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.Tell(), -1);
    EXPECT_EQ(file.GetLength(), 0);
    EXPECT_TRUE(file.IsEof());
    EXPECT_EQ(file.Read(buffer, 4), 0u);
    EXPECT_EQ(file.GetMemory(), nullptr);

    EXPECT_TRUE(FileIsClosed(nullptr));
    EXPECT_TRUE(FileIsClosed(&file));
    EXPECT_EQ(FileTell(nullptr), -1);
    EXPECT_TRUE(FileEof(nullptr));
    EXPECT_EQ(FileGetc(nullptr), -1);
    EXPECT_EQ(FileRead(nullptr, buffer, 4), 0u);
    EXPECT_EQ(FileGets(nullptr, buffer, 4), nullptr);
    FileClose(nullptr);

    EXPECT_EQ(OpenFile("no/such/file.txt", TFileMode::Read), nullptr);
}

// Every body gives the same lines, the last one kept whether or not it ends in a line feed.
TEST_F(TFileTest, FileGetsSplitsLinesOnEveryBody)
{
    struct TCase
    {
        std::string bytes;
        int size;
        std::vector<std::string> lines;
    };
    // The size includes the terminating zero, so size 4 cuts "abcdef" into "abc" and "def". A
    // carriage return is dropped only right before a line feed, even when the buffer is already
    // full: with size 2, "a\r\nb" gives "a", then "\n", then "b". A carriage return elsewhere, or
    // as the last byte, is kept.
    const TCase cases[] = {
        {"a\r\nb", 10, {"a\n", "b"}},
        {"a\r\nb", 2, {"a", "\n", "b"}},
        {"one\ntwo\n", 64, {"one\n", "two\n"}},
        {"x\ry\n", 64, {"x\ry\n"}},
        {"end\r", 64, {"end\r"}},
        {"abcdef", 4, {"abc", "def"}},
        {"", 64, {}},
    };

    int archiveNumber = 0;
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << '"' << c.bytes << "\" size " << c.size);
        const std::string disk = m_folder.Write("lines.txt", c.bytes);
        // For the empty case data() is still not null, so this registers a file of length 0
        // instead of removing one.
        RegisterMemoryFile("lines.mem", c.bytes.data(), c.bytes.size());
        TArchiveWriter writer;
        writer.AddFile("lines.kvpentry", c.bytes);
        // Each case mounts a new archive with the same entry name, and the latest mount wins over
        // the earlier ones.
        const std::string archive = m_folder / ("lines" + std::to_string(archiveNumber++) + ".kvp");
        ASSERT_TRUE(writer.WriteTo(archive));
        MountArchive(TString("::") + archive.c_str());

        const std::vector<std::function<bool(TFile&)>> opens = {
            [&](TFile& f) { return f.Open(TString("::") + disk.c_str(), TFileMode::Read); },
            [&](TFile& f) { return f.Open("lines.mem", TFileMode::Read); },
            [&](TFile& f) { return f.Open("lines.kvpentry", TFileMode::Read); },
            [&](TFile& f)
            {
                // Writing leaves the position at the end, so the buffer is rewound before its
                // lines are read. The comma expression drops the result of Seek and makes the
                // whole condition true.
                return f.Open("buffer:", TFileMode::Write) &&
                       f.Write(c.bytes.data(), c.bytes.size()) == c.bytes.size() &&
                       (f.Seek(0, TSeekOrigin::Start), true);
            },
        };
        const char* bodyNames[] = {"disk", "memory", "archive entry", "buffer"};
        for (size_t body = 0; body < opens.size(); ++body)
        {
            SCOPED_TRACE(bodyNames[body]);
            TFile file;
            ASSERT_TRUE(opens[body](file));
            std::vector<std::string> lines;
            char buffer[64];
            // FileGets returns the address of the terminating zero, not the start of the buffer,
            // so the line is the range from buffer to end. Null means that nothing was left to
            // read.
            while (char* end = FileGets(&file, buffer, c.size))
            {
                ASSERT_EQ(*end, '\0');
                lines.emplace_back(buffer, end);
                // Stops the test if FileGets keeps returning lines; no case has more than three.
                ASSERT_LT(lines.size(), 10u) << "FileGets does not reach the end";
            }
            EXPECT_EQ(lines, c.lines);
        }
    }
}

TEST_F(TFileTest, DiskFileUngetAndLengthKeepThePosition)
{
    const std::string path = m_folder.Write("data.bin", "abcdef");
    TFile* file = OpenFile(TString("::") + path.c_str(), TFileMode::Read);
    ASSERT_NE(file, nullptr);
    char buffer[3];
    ASSERT_EQ(FileRead(file, buffer, 3), 3u);
    // Asking for the length must not move the position: it is still 3 afterwards, and one step
    // back gives "c" again.
    EXPECT_EQ(file->GetLength(), 6);
    EXPECT_EQ(FileTell(file), 3);
    FileUngetc(file);
    EXPECT_EQ(FileGetc(file), 'c');
    FileSeek(file, -1, TSeekOrigin::End);
    EXPECT_EQ(FileGetc(file), 'f');
    EXPECT_EQ(FileGetc(file), -1);
    EXPECT_TRUE(FileEof(file));
    FileClose(file);
}

// A FIFO without a writer (or reader) would block a plain open for good; a device or a folder
// is no file to read either. Each fails at once, in every mode, with a log line.
TEST_F(TFileTest, OnlyRegularFilesOpen)
{
    const std::string fifo = m_folder / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = m_folder / "folder";
    std::filesystem::create_directories(folder);
    const std::string socketPath = m_folder / "socket";
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    // Binding creates the socket's entry in the folder, which is all the test needs; nothing
    // listens or connects.
    ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    const std::string link = m_folder / "link-to-fifo";
    std::filesystem::create_symlink(fifo, link);

    // The link must be judged by what it points to: it leads to the FIFO, so opening it would
    // block in the same way.
    for (const std::string& path : {fifo, folder, socketPath, link, std::string("/dev/null")})
    {
        for (const int mode : {TFileMode::Read, TFileMode::Write, TFileMode::Append, TFileMode::Update})
        {
            SCOPED_TRACE(path + " mode " + std::to_string(mode));
            TFile file;
            EXPECT_FALSE(file.Open(TString("::") + path.c_str(), mode));
            EXPECT_FALSE(file.IsOpen());
        }
        // The log is searched once for each path, after all four modes have been tried.
        EXPECT_TRUE(LogText().find("Cannot open " + path + ": not a regular file") != std::string::npos) << path;
    }
    close(listener);
    // A regular file still opens in every mode.
    const std::string plain = m_folder.Write("plain.txt", "text");
    for (const int mode : {TFileMode::Read, TFileMode::Update, TFileMode::Append, TFileMode::Write})
    {
        TFile file;
        EXPECT_TRUE(file.Open(TString("::") + plain.c_str(), mode)) << mode;
    }
}

TEST_F(TFileTest, WritingCreatesTheFoldersOnTheWay)
{
    TFile file;
    // Neither "Saves" nor "First" exists yet, so opening for writing has to create both.
    ASSERT_TRUE(file.Open("user:Saves/First/game.xml", TFileMode::Write));
    EXPECT_EQ(file.Write("<save/>", 7), 7u);
    file.Close();

    const std::filesystem::path written = m_folder.Path() / "user/Saves/First/game.xml";
    EXPECT_TRUE(std::filesystem::is_regular_file(written));
    // The file is found although the name is in another letter case than on disk.
    EXPECT_EQ(ReadAll("user:saves/first/GAME.xml"), "<save/>");

    ASSERT_TRUE(file.Open("user:Saves/First/game.xml", TFileMode::Append));
    file.Write("!", 1);
    file.Close();
    EXPECT_EQ(ReadAll("user:Saves/First/game.xml"), "<save/>!");
}

} // namespace
} // namespace HV50
