#include "core/files/TAtomicFile.h"

#include "tests/core/files/FileLayerTest.h"
#include "tests/core/files/FileSizeLimit.h"

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace HV50
{
namespace
{

namespace fs = std::filesystem;

class TAtomicFileTest : public FileLayerTest
{
protected:
    fs::path Target() const { return m_folder.Path() / "data" / "picture.bin"; }
    TString TargetName() const { return TString("::") + Target().c_str(); }

    std::string ReadTarget() const
    {
        std::ifstream in(Target(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // The names in the target's folder: only the target itself once a write is over.
    std::vector<std::string> FolderEntries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(Target().parent_path()))
            names.push_back(entry.path().filename().string());
        return names;
    }
};

TEST_F(TAtomicFileTest, ReplacesTheWholeFileAndLeavesNothingBeside)
{
    m_folder.Write("data/picture.bin", "old contents");
    const std::string bytes(300000, 'n');
    ASSERT_TRUE(WriteFileAtomically(TargetName(), bytes.data(), bytes.size()));
    EXPECT_EQ(ReadTarget(), bytes);
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"picture.bin"});

    // A new file gets the permissions any new file gets (the umask's), not a private temporary's.
    const mode_t mask = umask(022);
    fs::remove(Target());
    ASSERT_TRUE(WriteFileAtomically(TargetName(), "x", 1));
    umask(mask);
    struct stat info = {};
    ASSERT_EQ(stat(Target().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);

    // A replaced file keeps the permissions it had.
    ASSERT_EQ(chmod(Target().c_str(), 0600), 0);
    ASSERT_TRUE(WriteFileAtomically(TargetName(), "y", 1));
    ASSERT_EQ(stat(Target().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(ReadTarget(), "y");
}

// The kernel refuses to grow the temporary file, as a full disk does: the old file stays whole.
TEST_F(TAtomicFileTest, FailedWriteKeepsTheOldFile)
{
    m_folder.Write("data/picture.bin", "old contents");
    const std::string bytes(200000, 'n');
    {
        FileSizeLimit limit(64 * 1024);
        ASSERT_TRUE(limit.IsActive());
        TAtomicFile file;
        ASSERT_TRUE(file.Open(TargetName()));
        EXPECT_FALSE(file.Write(bytes.data(), bytes.size()));
        EXPECT_TRUE(file.HasFailed());
        EXPECT_FALSE(file.Write("more", 4));
        EXPECT_FALSE(file.Commit());
    }
    EXPECT_EQ(ReadTarget(), "old contents");
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"picture.bin"});
    EXPECT_NE(LogText().find("TAtomicFile: cannot write " + Target().string() +
                             ": File too large; the old "
                             "file is kept"),
              std::string::npos)
        << LogText();
}

TEST_F(TAtomicFileTest, UncommittedOrUnwritableFilesChangeNothing)
{
    m_folder.Write("data/picture.bin", "old contents");
    {
        TAtomicFile file;
        ASSERT_TRUE(file.Open(TargetName()));
        ASSERT_TRUE(file.Write("new", 3));
    } // dropped without a commit
    EXPECT_EQ(ReadTarget(), "old contents");
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"picture.bin"});

    // Only files on disk can be replaced.
    static const char block[] = "in memory";
    RegisterMemoryFile("block.bin", block, sizeof block);
    EXPECT_FALSE(WriteFileAtomically("block.bin", "x", 1));
    EXPECT_NE(LogText().find("TAtomicFile: block.bin is not a file on disk: not written"), std::string::npos);

    if (geteuid() != 0) // root writes into read-only folders
    {
        fs::permissions(Target().parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_FALSE(WriteFileAtomically(TargetName(), "x", 1));
        fs::permissions(Target().parent_path(), fs::perms::owner_all);
        EXPECT_EQ(ReadTarget(), "old contents");
        EXPECT_NE(LogText().find("TAtomicFile: cannot create a temporary file for " + Target().string() +
                                 ": Permission denied"),
                  std::string::npos);
    }
}

} // namespace
} // namespace HV50
