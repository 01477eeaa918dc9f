/*
 * Replaces a small file through WriteFileAtomically and AtomicFile in a temporary folder and
 * checks that the target holds either its old contents or its new ones, whole. The tests start
 * from a target reading "old contents", let a write succeed, fail or be abandoned, then read the
 * target back, list its folder for leftovers and search the captured log. The clean-up of
 * leftovers is tested on files planted by hand.
 */
#include "compat/AtomicFile.h"

#include "compat/CompatLog.h"
#include "tests/core/files/FileSizeLimit.h"
#include "tests/core/files/TemporaryFolder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace HV50
{
namespace
{

namespace fs = std::filesystem;

// The sink lambda captures nothing, so it reaches the lines only through a global. SetUp empties
// it, or one test's lines would count in the next.
std::vector<std::string> g_lines;

class AtomicFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_lines.clear();
        SetCompatLogSink([](const char* line) { g_lines.push_back(line); });
        m_folder.Write("data/picture.bin", "old contents");
    }
    void TearDown() override { SetCompatLogSink(nullptr); }

    std::string Target() const { return m_folder / "data/picture.bin"; }

    std::string ReadTarget() const
    {
        // A target that cannot be opened reads as an empty string, which equals none of the
        // contents the tests expect.
        std::ifstream in(Target(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // The names in the target's folder: only the target itself once a write is over.
    std::vector<std::string> FolderEntries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_folder / "data"))
            names.push_back(entry.path().filename().string());
        // A directory iterator promises no order, so the names are sorted before they are compared
        // with a fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }

    static bool Logged(const std::string& text)
    {
        return std::any_of(g_lines.begin(), g_lines.end(),
                           [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }

    TemporaryFolder m_folder;
};

TEST_F(AtomicFileTest, ReplacesTheWholeFileAndLeavesNothingBeside)
{
    const std::string bytes(300000, 'n');
    ASSERT_TRUE(WriteFileAtomically(Target(), bytes));
    EXPECT_EQ(ReadTarget(), bytes);
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"picture.bin"});

    // A new file gets the permissions any new file gets (the umask's), not a private temporary's.
    const mode_t mask = umask(022);
    // The target must be gone first, as a replaced file would pass on its permissions. Under umask
    // 022 a new file gets 0666 & ~022 = 0644.
    fs::remove(Target());
    ASSERT_TRUE(WriteFileAtomically(Target(), "x"));
    umask(mask);
    struct stat info = {};
    ASSERT_EQ(stat(Target().c_str(), &info), 0);
    // st_mode holds the file type as well, so it is masked down to the nine permission bits.
    EXPECT_EQ(info.st_mode & 0777, 0644u);

    // A replaced file keeps the permissions it had.
    ASSERT_EQ(chmod(Target().c_str(), 0600), 0);
    // 0600 differs from the 0644 a new file would get here, so the check can tell kept permissions
    // from fresh ones.
    ASSERT_TRUE(WriteFileAtomically(Target(), "y"));
    ASSERT_EQ(stat(Target().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(ReadTarget(), "y");
    EXPECT_TRUE(g_lines.empty());
}

// The kernel refuses to grow the temporary file, as a full disk does: the old file stays whole.
TEST_F(AtomicFileTest, AFailedWriteKeepsTheOldFile)
{
    const std::string bytes(200000, 'n');
    {
        // 64 KiB is less than the 200000 bytes to write, so the write meets the limit partway.
        FileSizeLimit limit(64 * 1024);
        ASSERT_TRUE(limit.IsActive());
        AtomicFile file;
        ASSERT_TRUE(file.Open(Target()));
        EXPECT_FALSE(file.Write(bytes.data(), bytes.size()));
        EXPECT_TRUE(file.HasFailed());
        // The failure sticks: after one refused write, a small one and the commit are refused too,
        // so a file with a hole in it does not replace the target.
        EXPECT_FALSE(file.Write("more", 4));
        EXPECT_FALSE(file.Commit());
    }
    EXPECT_EQ(ReadTarget(), "old contents");
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"picture.bin"});
    EXPECT_TRUE(Logged("AtomicFile: cannot write " + Target() + ": File too large; the old file is kept"));
    EXPECT_EQ(g_lines.size(), 1u) << "one line per failed write";
}

TEST_F(AtomicFileTest, UncommittedOrUnwritableFilesChangeNothing)
{
    {
        AtomicFile file;
        ASSERT_TRUE(file.Open(Target()));
        ASSERT_TRUE(file.Write("new", 3));
    } // dropped without a commit
    // The three bytes went to the temporary file, which the destructor removed.
    EXPECT_EQ(ReadTarget(), "old contents");
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"picture.bin"});

    EXPECT_FALSE(WriteFileAtomically("", "x"));
    EXPECT_TRUE(Logged("AtomicFile: no file is named"));
    EXPECT_FALSE(WriteFileAtomically(m_folder / "missing/picture.bin", "x"));
    EXPECT_TRUE(Logged("AtomicFile: cannot create a temporary file for " +
                       (m_folder / "missing/picture.bin") + ": No such file or directory"));
    if (geteuid() != 0) // root writes into read-only folders
    {
        // Without write permission the folder can still be listed and entered, but no temporary
        // file can be created in it.
        fs::permissions(m_folder / "data", fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_FALSE(WriteFileAtomically(Target(), "x"));
        // Given back before the checks, since files in a folder without write permission cannot be
        // deleted afterwards.
        fs::permissions(m_folder / "data", fs::perms::owner_all);
        EXPECT_EQ(ReadTarget(), "old contents");
        EXPECT_TRUE(
            Logged("AtomicFile: cannot create a temporary file for " + Target() + ": Permission denied"));
    }
}

// A write killed before its rename leaves "<name>.tmp" and six letters; only those go.
TEST_F(AtomicFileTest, LeftoversOfKilledWritesAreRemovedAndNothingElse)
{
    // Only this one fits: the target's name, ".tmp" and six characters, on a regular file.
    // "notes.txt" has nine characters, the third file belongs to another target, and "Folder" has
    // six but is a directory.
    m_folder.Write("data/picture.bin.tmpAb3xZ9", "half a write");
    m_folder.Write("data/picture.bin.tmpnotes.txt", "not a write's");
    m_folder.Write("data/other.bin.tmpAb3xZ9", "another file's");
    fs::create_directory(m_folder / "data/picture.bin.tmpFolder");
    RemoveLeftoverTemporaryFiles(Target());
    EXPECT_EQ(FolderEntries(),
              (std::vector<std::string>{"other.bin.tmpAb3xZ9", "picture.bin", "picture.bin.tmpFolder",
                                        "picture.bin.tmpnotes.txt"}));
    EXPECT_TRUE(Logged("AtomicFile: removed " + Target() + ".tmpAb3xZ9, left by a write that did not end"));
}

} // namespace
} // namespace HV50
