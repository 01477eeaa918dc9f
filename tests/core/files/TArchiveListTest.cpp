/*
 * Checks how .kvp archives enter the file index and how their entries are read back. Well-formed
 * archives come from TArchiveWriter, while damaged ones are put together byte by byte from Uint32
 * and RawEntry. Tests either write archives as assets and call BuildFileIndex, or mount one by its
 * disk path with MountArchive; after that, names are looked up and read as for other files. The
 * index is shared state, so a test that needs a new one in mid-run clears it first.
 */
#include "core/files/TArchiveList.h"

#include "core/files/FileIndexBuilder.h"
#include "core/files/TFlatFileMap.h"
#include "tests/core/files/FileLayerTest.h"
#include "tools/kvppack/TArchiveWriter.h"

namespace HV50
{
namespace
{

using TArchiveListTest = FileLayerTest;

// Gives the four bytes with the lowest first: 0x80000000 becomes 00 00 00 80.
std::string Uint32(uint32_t value)
{
    return {static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16),
            static_cast<char>(value >> 24)};
}

// One table entry: a length byte, the name, then offset and size. The offset counts from the start
// of the archive, so offset 0 with size 4 covers the magic "KVPK". Nothing is checked here, which
// lets tests state places that do not exist.
std::string RawEntry(const std::string& name, uint32_t offset, uint32_t size)
{
    return static_cast<char>(name.size()) + name + Uint32(offset) + Uint32(size);
}

// Returns the bytes of a well-formed archive. If Build has no result, value() throws and the test
// fails.
std::string Archive(std::initializer_list<std::pair<const char*, const char*>> entries)
{
    TArchiveWriter writer;
    for (const auto& [name, data] : entries)
        writer.AddFile(name, data);
    return writer.Build().value();
}

TEST_F(TArchiveListTest, EntriesAreIndexedInLowerCase)
{
    Asset("pack.kvp", Archive({{"Images/A.png", "AAA"}, {"images/b.png", "BB"}}));
    BuildFileIndex();

    EXPECT_TRUE(FileExists("images/a.png"));
    EXPECT_EQ(ReadAll("images/a.png"), "AAA");
    EXPECT_EQ(ReadAll("IMAGES/B.PNG"), "BB");
    EXPECT_EQ(Enumerate("images", false), (std::vector<std::string>{"images/a.png", "images/b.png"}));
}

TEST_F(TArchiveListTest, LaterArchiveWinsAndLooseFileWinsOverBoth)
{
    Asset("b.kvp", Archive({{"sounds/click.ogg", "from b"}}));
    Asset("A.kvp", Archive({{"sounds/click.ogg", "from A"}, {"sounds/only-a.ogg", "a"}}));
    // The suffix counts in either letter case, so this archive is mounted and, coming last by
    // name, wins; "c.kvp.old" does not end in the suffix and is left out.
    Asset("c.KVP", Archive({{"sounds/click.ogg", "from c"}}));
    Asset("c.kvp.old", Archive({{"sounds/click.ogg", "from a backup"}}));
    BuildFileIndex();
    EXPECT_EQ(ReadAll("sounds/click.ogg"), "from c");
    EXPECT_EQ(ReadAll("sounds/only-a.ogg"), "a");

    Asset("sounds/Click.ogg", "loose");
    // The loose file was written after the index was built, so the index is emptied and built
    // again to take it in.
    ClearFileIndex();
    BuildFileIndex();
    EXPECT_EQ(ReadAll("sounds/click.ogg"), "loose");
}

// Only whole entries whose data lies inside the file are indexed; nothing else of a damaged
// archive is.
TEST_F(TArchiveListTest, DamagedArchivesIndexOnlyWholeEntries)
{
    const std::string oneEntry = RawEntry("a.txt", 0, 4); // its data: the magic itself
    struct TCase
    {
        const char* what;
        std::string bytes;
        std::vector<std::string> names;
    };
    // Bad entries stand before the good one where possible, to show that reading the table goes on
    // after them. Two entries with five-letter names make a file of 4 + 4 + 14 + 14 = 36 bytes, so
    // offset 10 with size 40 ends at 50, past the end. Offset 0xFFFFFFF0 plus 0x20 is 0x10 in 32
    // bits, which would look valid unless the sum is checked in a wider type or by subtraction.
    const TCase cases[] = {
        {"count 0", "KVPK" + Uint32(0), {}},
        {"3 bytes", "KVP", {}},
        {"magic only", "KVPK", {}},
        {"other magic", "KVPX" + Uint32(1) + oneEntry, {}},
        {"negative count", "KVPK" + Uint32(0x80000000u) + oneEntry, {}},
        {"one good entry", "KVPK" + Uint32(1) + oneEntry, {"a.txt"}},
        {"table cut in a name",
         "KVPK" + Uint32(3) + oneEntry + RawEntry("b.txt", 0, 1).substr(0, 3),
         {"a.txt"}},
        {"table cut in a size",
         "KVPK" + Uint32(2) + oneEntry + RawEntry("b.txt", 0, 1).substr(0, 9),
         {"a.txt"}},
        {"data past the end", "KVPK" + Uint32(2) + RawEntry("b.txt", 10, 40) + oneEntry, {"a.txt"}},
        {"offset + size wraps in 32 bits",
         "KVPK" + Uint32(2) + RawEntry("b.txt", 0xFFFFFFF0u, 0x20) + oneEntry,
         {"a.txt"}},
        {"size past the end", "KVPK" + Uint32(2) + RawEntry("b.txt", 0, 0xFFFFFFFFu) + oneEntry, {"a.txt"}},
        {"empty name", "KVPK" + Uint32(2) + RawEntry("", 0, 1) + oneEntry, {"a.txt"}},
    };
    int number = 0;
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        ClearFileIndex();
        // Each case gets its own file name, because mounting a path a second time reuses its
        // archive number.
        const std::string path = m_folder.Write("damaged" + std::to_string(number++) + ".kvp", c.bytes);
        MountArchive(TString("::") + path.c_str());

        EXPECT_EQ(Enumerate("", true), c.names);
        for (const std::string& name : c.names)
            EXPECT_EQ(ReadAll(name.c_str()), "KVPK");
    }
}

TEST_F(TArchiveListTest, EntriesWhoseNamesLeaveTheAssetFolderAreSkippedWithALogLine)
{
    using namespace std::string_literals;
    // A ".." is refused as a whole step between slashes or backslashes, as are a leading slash, a
    // colon and a zero byte. The s suffix keeps the zero bytes: without it "a.txt\0.png" would end
    // after "a.txt".
    const std::string refused[] = {
        "../settings.xml", "images/../../x.png", "images\\..\\x.png", "..",  "/etc/passwd",  "\\x.png",
        "user:save.xml",   "common:x.txt",       "::/tmp/x.txt",      "a:b", "a.txt\0.png"s, "\0"s,
    };
    const std::string kept[] = {"a..b.txt", "dots../x.txt", "images/.../x.txt"};
    std::string table;
    int count = 0;
    for (const std::string& name : refused)
    {
        // Every entry points at the four magic bytes, so its data is valid and only the name can
        // get it skipped.
        table += RawEntry(name, 0, 4);
        ++count;
    }
    for (const std::string& name : kept)
    {
        table += RawEntry(name, 0, 4);
        ++count;
    }
    const std::string path = m_folder.Write("hostile.kvp", "KVPK" + Uint32(count) + table);
    MountArchive(TString("::") + path.c_str());

    EXPECT_EQ(Enumerate("", true),
              (std::vector<std::string>{"a..b.txt", "dots../x.txt", "images/.../x.txt"}));
    // A name cut at its zero byte would have turned up as "a.txt".
    EXPECT_FALSE(FileExists("a.txt"));
    const std::string log = LogText();
    for (const std::string& name : refused)
    {
        // The log line shows a name only up to its zero byte. For names without one, find gives
        // npos and substr keeps the whole name.
        const std::string shown = name.substr(0, name.find('\0'));
        EXPECT_NE(
            log.find("Skipped " + shown + " in flat file ::" + path + ": its name is not a plain asset path"),
            std::string::npos)
            << name << "\n"
            << log;
    }
}

TEST_F(TArchiveListTest, ReadingPastTheEndOfAnEntrySetsEndOfFile)
{
    Asset("pack.kvp", Archive({{"first.txt", "12345"}, {"second.txt", "abc"}}));
    BuildFileIndex();

    TFile file;
    ASSERT_TRUE(file.Open("first.txt", TFileMode::Read));
    EXPECT_EQ(file.GetLength(), 5);
    EXPECT_EQ(file.GetMemory(), nullptr);
    char buffer[16] = {};
    EXPECT_EQ(file.Read(buffer, 3), 3u);
    EXPECT_FALSE(file.IsEof());
    // Three of the five bytes are already read, so a request for 16 gets the remaining 2. End of
    // file is set by this short read, not by the earlier one that was met in full.
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 2u);
    EXPECT_EQ(std::string(buffer, 2), "45") << "reads stop at the entry's end, not the next entry's data";
    EXPECT_TRUE(file.IsEof());
    file.Seek(0, TSeekOrigin::Start);
    EXPECT_FALSE(file.IsEof());
    EXPECT_EQ(file.Write("x", 1), 0u);

    EXPECT_FALSE(file.Open("first.txt", TFileMode::Write)) << "archive entries cannot be written";
}

// Opens locations built by hand, without the index, to show that TFlatFileMap checks them itself.
// A whole-file range is the largest that opens, and one byte more fails. Offset 0xFFFFFFFF with
// size 2 would wrap to 1 in 32 bits and must fail too.
TEST_F(TArchiveListTest, ArchiveEntryLocationsAreCheckedAgainstTheMapping)
{
    const std::string path = Asset("pack.kvp", Archive({{"x.txt", "xyz"}}));
    MountArchive(TString("::") + path.c_str());
    const TFileLocation good = ResolveLocation("x.txt", true);
    ASSERT_EQ(good.kind, TFileLocation::TKind::ArchiveEntry);
    const uint32_t length = static_cast<uint32_t>(std::filesystem::file_size(path));

    struct TCase
    {
        const char* what;
        TFileLocation location;
        bool opens;
    };
    const TCase cases[] = {
        {"the entry", good, true},
        {"the whole file", TFileLocation::ArchiveEntry(good.archive, 0, length), true},
        {"one byte more", TFileLocation::ArchiveEntry(good.archive, 0, length + 1), false},
        {"offset + size wraps", TFileLocation::ArchiveEntry(good.archive, 0xFFFFFFFFu, 2), false},
        {"unknown archive", TFileLocation::ArchiveEntry(good.archive + 1000, 0, 1), false},
        {"negative archive", TFileLocation::ArchiveEntry(-1, 0, 1), false},
        {"not an archive entry", TFileLocation::Disk(path.c_str()), false},
    };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        TFlatFileMap entry;
        EXPECT_EQ(entry.Open(c.location, TFileMode::Read), c.opens);
    }
}

// Mounting an archive again maps it anew under the same number; an entry opened before keeps
// reading the old mapping.
TEST_F(TArchiveListTest, RemountKeepsOpenEntriesReadable)
{
    const std::string path = m_folder / "pack.kvp";
    TArchiveWriter first;
    first.AddFile("note.txt", "old text");
    ASSERT_TRUE(first.WriteTo(path));
    const TString name = TString("::") + path.c_str();
    MountArchive(name);
    const int32_t number = ResolveLocation("note.txt", true).archive;

    TFile opened;
    ASSERT_TRUE(opened.Open("note.txt", TFileMode::Read));

    TArchiveWriter second;
    second.AddFile("note.txt", "new text, longer");
    ASSERT_TRUE(second.WriteTo(path));
    MountArchive(name);
    EXPECT_EQ(ResolveLocation("note.txt", true).archive, number);

    // The old entry is 8 bytes long. Had the open file moved to the new mapping, these reads would
    // give "new text" instead.
    std::string text(8, '\0');
    EXPECT_EQ(opened.Read(text.data(), text.size()), 8u);
    EXPECT_EQ(text, "old text");
    EXPECT_EQ(ReadAll("note.txt"), "new text, longer");
}

// The table stores a name's length in one byte, so 255 characters is the longest that fits. The
// final count shows that refused names leave no entry behind.
TEST(TArchiveWriterTest, RefusesNamesThatDoNotFitTheTable)
{
    TArchiveWriter writer;
    EXPECT_FALSE(writer.AddFile("", "x"));
    EXPECT_FALSE(writer.AddFile(std::string(256, 'n'), "x"));
    EXPECT_TRUE(writer.AddFile(std::string(255, 'n'), "x"));
    EXPECT_EQ(writer.GetEntryCount(), 1u);
}

} // namespace
} // namespace HV50
