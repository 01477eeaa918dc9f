/*
 * Checks which entries TFolderIterator lists, in what order, and how it starts over. The fixture
 * builds one folder with files, subfolders, a link to a folder and a link to nothing, and List
 * drains an iterator into a vector that can be compared. Passing a folder flag to Next is what
 * makes folders appear; with null they are skipped.
 */
#include "core/files/TFolderIterator.h"

#include "tests/core/files/TemporaryFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace HV50
{
namespace
{

// "name" for files, "name/" for folders, in the order listed.
std::vector<std::string> List(TFolderIterator& iterator, bool withFolders)
{
    std::vector<std::string> names;
    TString name;
    bool isFolder = false;
    while (iterator.Next(name, withFolders ? &isFolder : nullptr))
        names.push_back(std::string(name.c_str()) + (withFolders && isFolder ? "/" : ""));
    return names;
}

class TFolderIteratorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_temp.Write("list/b.xml", "b");
        m_temp.Write("list/A.png", "a");
        m_temp.Write("list/saves/first.xml", "f");
        std::filesystem::create_directories(m_temp / "list/empty");
        // The link target is relative to the folder that holds the link, so it leads to
        // "list/saves".
        ASSERT_EQ(symlink("saves", (m_temp / "list/linked").c_str()), 0);
        ASSERT_EQ(symlink("missing", (m_temp / "list/dangling").c_str()), 0);
    }

    TemporaryFolder m_temp;
};

TEST_F(TFolderIteratorTest, WithoutTheFolderFlagOnlyFilesAreListed)
{
    TFolderIterator iterator((m_temp / "list").c_str());
    // The link to a folder counts as a folder and is left out, as is the dangling link.
    EXPECT_EQ(List(iterator, false), (std::vector<std::string>{"A.png", "b.xml"}));
}

TEST_F(TFolderIteratorTest, WithTheFolderFlagEveryEntryIsListedInNameOrder)
{
    TFolderIterator iterator;
    iterator.Open((m_temp / "list/").c_str()); // a trailing slash is fine
    // The dangling link is missing here too, since it is neither a file nor a folder.
    EXPECT_EQ(List(iterator, true),
              (std::vector<std::string>{"A.png", "b.xml", "empty/", "linked/", "saves/"}));
    TString name;
    EXPECT_FALSE(iterator.Next(name, nullptr)) << "stays at the end";
}

TEST_F(TFolderIteratorTest, NothingIsListedForAnEmptyOrMissingFolder)
{
    // An empty path must list nothing, rather than stand for the current folder.
    for (const std::string& folder : {std::string(), m_temp / "list/empty", m_temp / "nowhere"})
    {
        TFolderIterator iterator(folder.c_str());
        EXPECT_TRUE(List(iterator, true).empty()) << folder;
    }
}

TEST_F(TFolderIteratorTest, OpeningAgainStartsANewListing)
{
    TFolderIterator iterator((m_temp / "list").c_str());
    TString name;
    ASSERT_TRUE(iterator.Next(name));
    // One entry has been taken and "b.xml" is still to come; opening another folder must drop it.
    iterator.Open((m_temp / "list/saves").c_str());
    EXPECT_EQ(List(iterator, false), (std::vector<std::string>{"first.xml"}));
}

} // namespace
} // namespace HV50
