/*
 * Checks that TAtomicFile accepts engine paths, creates missing folders and replaces a file's
 * content through Open, Write and Commit. Results are read straight from disk, without the
 * engine's file layer. Names that do not lead to a file on disk must fail at each of the three
 * calls and leave a log line.
 */
#include "core/files/TAtomicFile.h"

#include "tests/core/files/FileLayerTest.h"

#include <filesystem>

namespace HV50
{
namespace
{

namespace fs = std::filesystem;

// The engine's front of AtomicFile (tested in compat): it takes engine paths.
class TAtomicFileTest : public FileLayerTest
{
protected:
    std::string ReadFile(const fs::path& path) const
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};

TEST_F(TAtomicFileTest, ReplacesTheFileAnEnginePathNamesMakingItsFolders)
{
    const fs::path target = m_folder.Path() / "user" / "shots" / "first.png";
    // Both names lead to the same target. The content is the first two characters of the name,
    // "us" and then "::", so the second pass proves that the file was replaced.
    for (const char* name : {"user:shots/first.png", "::"})
    {
        SCOPED_TRACE(name);
        const TString engineName = TString(name) == "::" ? TString("::") + target.c_str() : TString(name);
        TAtomicFile file;
        ASSERT_TRUE(file.Open(engineName));
        ASSERT_TRUE(file.Write(name, 2));
        ASSERT_TRUE(file.Commit());
        EXPECT_EQ(ReadFile(target), std::string(name, 2));
    }
}

TEST_F(TAtomicFileTest, OnlyFilesOnDiskAreReplaced)
{
    static const char block[] = "in memory";
    RegisterMemoryFile("block.bin", block, sizeof block);
    // Three ways not to be a writable disk file: a registered memory block, a path that climbs out
    // of the user folder, and an asset name that is not in the index.
    for (const char* name : {"block.bin", "user:../outside.bin", "images/not-indexed.png"})
    {
        SCOPED_TRACE(name);
        TAtomicFile file;
        EXPECT_FALSE(file.Open(name));
        EXPECT_FALSE(file.Write("x", 1));
        EXPECT_FALSE(file.Commit());
        EXPECT_NE(LogText().find(std::string("TAtomicFile: ") + name + " is not a file on disk: not written"),
                  std::string::npos)
            << LogText();
    }
    EXPECT_FALSE(fs::exists(m_folder.Path() / "outside.bin"));
}

} // namespace
} // namespace HV50
