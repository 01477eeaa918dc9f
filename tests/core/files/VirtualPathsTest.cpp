/*
 * Tests how a file name becomes a path on disk and which names the file index holds. A test
 * typically puts files below a temporary folder, builds the index and asks ResolvePath,
 * FileExists, ReadAll or Enumerate about names in different spellings. With true as its second
 * argument ResolvePath wants a file that is there; with false it also accepts a name yet to be
 * written. The index and the list of excluded names live outside the test objects, so a test that
 * needs a fresh start between its cases clears them itself.
 */
#include "core/files/VirtualPaths.h"

#include "core/files/FileIndexBuilder.h"
#include "core/files/TExcludedAssets.h"
#include "core/files/TFileIndex.h"
#include "tests/core/files/FileLayerTest.h"

#include <filesystem>
#include <unistd.h>

namespace HV50
{
namespace
{

using VirtualPathsTest = FileLayerTest;

// Keys are in lower case, use "/" and leave out a leading "assets/", so the first three spellings
// meet at one key, while the path returned keeps the case on disk. A bare "logo.png" finds nothing
// because the folder is part of the key.
TEST_F(VirtualPathsTest, MixedCaseFileIsFoundByItsLowerCaseKey)
{
    const std::string logo = Asset("images/Logo.PNG", "png");
    BuildFileIndex();

    EXPECT_EQ(ResolvePath("Images/logo.png", true), logo.c_str());
    EXPECT_EQ(ResolvePath("assets/images/logo.png", true), logo.c_str());
    EXPECT_EQ(ResolvePath("ASSETS\\images/LOGO.png", true), logo.c_str());
    EXPECT_EQ(ResolvePath("logo.png", true), "");
    EXPECT_EQ(ReadAll("images/logo.png"), "png");
}

// "C" is byte 67 and "c" is 99, so Click.ogg comes first and keeps the key that both names share;
// the clash goes to the log. The test needs a file system that tells letter case apart.
TEST_F(VirtualPathsTest, OfNamesDifferingInCaseTheFirstInByteOrderWins)
{
    Asset("sounds/Click.ogg", "upper");
    Asset("sounds/click.ogg", "lower");
    BuildFileIndex();

    EXPECT_EQ(ReadAll("sounds/click.ogg"), "upper");
    EXPECT_NE(LogText().find("sounds/click.ogg"), std::string::npos) << LogText();
}

TEST_F(VirtualPathsTest, LinksBackToAnEnclosingFolderAreNotFollowed)
{
    const std::string picture = Asset("images/x.png", "png");
    const std::string images = m_folder / "assets/images";
    // One link points to the folder it lies in and the other to the folder above. A scan that
    // followed either would come back to the same files without end.
    ASSERT_EQ(symlink(images.c_str(), (images + "/again").c_str()), 0);
    ASSERT_EQ(symlink((m_folder / "assets").c_str(), (images + "/up").c_str()), 0);
    BuildFileIndex();

    EXPECT_EQ(ResolvePath("images/x.png", true), picture.c_str());
    EXPECT_EQ(ResolvePath("images/again/x.png", true), "");
    EXPECT_EQ(ResolvePath("images/up/images/x.png", true), "");
    EXPECT_NE(LogText().find("links back"), std::string::npos) << LogText();
}

TEST_F(VirtualPathsTest, DataFolderNamesResolveInsideTheirFolders)
{
    m_folder.Write("user/profile.xml", "p");
    m_folder.Write("common/shared.xml", "s");
    struct TCase
    {
        const char* name;
        bool check;
        const char* expected; // below the temporary folder; null when the name must not resolve
    };
    // A prefix counts in either case, and with false the file need not exist. The refused names
    // would leave their folder: "saves/../../" climbs one level more than it goes down, a
    // backslash separates like "/", and a path after the prefix may not start at the root. "user:"
    // alone names no file.
    const TCase cases[] = {
        {"user:profile.xml", true, "user/profile.xml"},
        {"USER:Profile.XML", true, "user/profile.xml"},
        {"USER:Fresh.xml", false, "user/Fresh.xml"}, // a new name keeps the case it is given
        {"user:saves/new.xml", false, "user/saves/new.xml"},
        {"user:missing.xml", true, nullptr},
        {"common:shared.xml", true, "common/shared.xml"},
        {"desktop:note.txt", false, "desktop/note.txt"},
        {"user:", false, nullptr},
        {"user:../escape.txt", false, nullptr},
        {"user:saves/../../escape.txt", false, nullptr},
        {"common:..\\escape.txt", false, nullptr},
        {"desktop:/etc/passwd", false, nullptr},
        {"user:\\tmp\\x", false, nullptr},
    };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A name that must not resolve is expected to give an empty string.
        const TString expected = c.expected ? TString((m_folder / c.expected).c_str()) : TString();
        EXPECT_EQ(ResolvePath(c.name, c.check), expected);
    }
    EXPECT_NE(LogText().find("user:../escape.txt"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(m_folder.Path().parent_path() / "escape.txt"));
}

// A data-folder name resolves with the check only while its file exists and is writable, even
// after an earlier lookup without the check recorded it.
TEST_F(VirtualPathsTest, CheckedDataFolderNamesFollowTheDisk)
{
    EXPECT_NE(ResolvePath("user:later.xml", false), "");
    EXPECT_FALSE(FileExists("user:later.xml"));

    const std::string later = m_folder.Write("user/later.xml", "x");
    EXPECT_TRUE(FileExists("user:later.xml"));

    std::filesystem::remove(later);
    EXPECT_FALSE(FileExists("user:later.xml"));
}

// After "::" comes a path of the operating system, which goes past the index, its lower-case keys
// and the "assets" folder.
TEST_F(VirtualPathsTest, SystemPathsAreUsedExactlyAsGiven)
{
    const std::string mixed = m_folder.Write("Plain/Mixed.TXT", "m");
    const TString name = TString("::") + mixed.c_str();

    EXPECT_EQ(ResolvePath(name, true), mixed.c_str());
    EXPECT_EQ(ReadAll(name), "m");
    // The capitals in "Plain/Mixed.TXT" make the lowered name a different path, one where no file
    // exists.
    TString lower = name;
    lower.ToLower();
    EXPECT_EQ(ResolvePath(lower, true), "") << "no letter-case folding for system paths";

    // Without the check a path that does not exist yet resolves, so that it can be written.
    const std::string fresh = m_folder / "Plain/New/Out.txt";
    TFile file;
    // "Plain" is there from the first file but "New" is not, so opening for writing has to create
    // the missing folder.
    ASSERT_TRUE(file.Open(TString("::") + fresh.c_str(), TFileMode::Write));
    file.Write("o", 1);
    file.Close();
    EXPECT_EQ(ReadAll(TString("::") + fresh.c_str()), "o");
}

// Names are split at spaces, tabs and line ends and compared without regard to case. In the first
// case "a" is added, "-*" empties the list and "b" is added, so only "b" stays excluded. The
// result is true for that text with "-*" and false for the others, and "-x" is an ordinary name.
TEST_F(VirtualPathsTest, ExcludedListTokens)
{
    struct TCase
    {
        const char* text;
        bool add;
        bool expectedResult;
        std::vector<const char*> excluded;
        std::vector<const char*> notExcluded;
    };
    const TCase cases[] = {
        {"a\n-*\r\nb", true, true, {"b"}, {"a"}},
        {"Images/Logo.PNG\t-x", true, false, {"images/logo.png", "-x", "IMAGES/logo.png"}, {"x"}},
        {"", true, false, {}, {"a"}},
    };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.text);
        // Empties the list, since names from the case before would otherwise still be excluded.
        ParseExcludedList("-*", true);
        EXPECT_EQ(ParseExcludedList(c.text, c.add), c.expectedResult);
        for (const char* name : c.excluded)
            EXPECT_FALSE(IsNotExcluded(name)) << name;
        for (const char* name : c.notExcluded)
            EXPECT_TRUE(IsNotExcluded(name)) << name;
    }

    ParseExcludedList("a b", true);
    // With false the names are taken off the list instead, so "A" frees "a" and leaves "b"
    // excluded.
    EXPECT_FALSE(ParseExcludedList("A", false));
    EXPECT_TRUE(IsNotExcluded("a"));
    EXPECT_FALSE(IsNotExcluded("b"));
}

TEST_F(VirtualPathsTest, ExclusionFileKeepsNamesOutOfTheIndex)
{
    const std::string name = "images/logo.png";
    // The name has 15 bytes and gets 99,984 spaces, 99,999 bytes in all, and the list still
    // counts. The one space added in a later case makes it 100,000, and the list is ignored.
    const std::string padded = name + std::string(100000 - name.size() - 1, ' ');
    struct TCase
    {
        const char* what;
        const char* file;
        std::string text;
        bool glimmark;
        bool excluded;
    };
    // The mode decides which list is read: glimmark.txt when the setting is on and final.txt when
    // it is off. In the last case final.txt therefore has no effect.
    const TCase cases[] = {
        {"listed", "final.txt", "images/logo.png\r\n", false, true},
        {"listed in other case", "final.txt", "Images/LOGO.png", false, true},
        {"listed, then the list emptied", "final.txt", "images/logo.png -* other.png", false, false},
        {"just under 100,000 bytes", "final.txt", padded, false, true},
        {"100,000 bytes", "final.txt", padded + " ", false, false},
        {"glimmark list in glimmark mode", "glimmark.txt", name, true, true},
        {"final list in glimmark mode", "final.txt", name, true, false},
    };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        TemporaryFolder program;
        program.Write("assets/images/Logo.png", "png");
        program.Write(c.file, c.text);
        SetSetting("programdir", (program.Path().string() + "/").c_str());
        SetSetting("glimmark", c.glimmark ? "1" : "0");
        // Index and exclusion list both outlast a case. Without these two calls a name excluded
        // earlier would be missing where a later case expects it.
        ClearFileIndex();
        ParseExcludedList("-*", true);

        BuildFileIndex();
        EXPECT_EQ(FileExists(name.c_str()), !c.excluded);
        EXPECT_EQ(Enumerate("images", false).empty(), c.excluded);
    }
}

TEST_F(VirtualPathsTest, ExcludedNamesFailOnlyLookupsWithTheCheck)
{
    static const char block[] = "abc";
    // The file is registered before its name is excluded, so it stays in the index and only the
    // lookups with the check refuse it. The size of 3 leaves out the literal's closing NUL.
    RegisterMemoryFile("hidden.txt", block, 3);
    ParseExcludedList("hidden.txt", true);

    EXPECT_FALSE(FileExists("hidden.txt"));
    EXPECT_FALSE(FileExists("assets/hidden.txt"));
    EXPECT_FALSE(ReadAll("hidden.txt"));
    EXPECT_NE(ResolvePath("hidden.txt", false), "");
}

TEST_F(VirtualPathsTest, BuildScansDataFoldersUnlessHosted)
{
    Asset("strings.xml", "a");
    m_folder.Write("user/Strings_EN.xml", "u");
    m_folder.Write("common/sub/x.xml", "c");
    m_folder.Write("assets/.svn/entries", "svn");

    BuildFileIndex();
    EXPECT_EQ(ReadAll("user:strings_en.xml"), "u");
    EXPECT_EQ(ReadAll("COMMON:Sub/X.xml"), "c");
    // The listing holds the built-in cursor but nothing from the ".svn" folder.
    EXPECT_EQ(Enumerate("", true), (std::vector<std::string>{"__systemcursor__.png", "common:sub/x.xml",
                                                             "strings.xml", "user:strings_en.xml"}));

    // Clearing first leaves no "user:" or "common:" names from the build above, so the second
    // listing shows what this build alone has found.
    ClearFileIndex();
    SetSetting("activex", "1");
    BuildFileIndex();
    EXPECT_EQ(Enumerate("", true), (std::vector<std::string>{"__systemcursor__.png", "strings.xml"}));
}

TEST_F(VirtualPathsTest, EnumerationStaysInsideItsFolder)
{
    static const char block[] = "x";
    // Some names only share the letters of a folder. As "-" and "." sort before "/",
    // "images-x/c.png" and "images.png" come ahead of "images/a.png" in key order, and a bare
    // match on the start of the name would take them in.
    for (const char* name : {"images/a.png", "images/Sub/b.png", "imagesold.png", "images-x/c.png",
                             "images.png", "top.txt", "user:a.xml", "user:saves/b.xml", "user:savesold.xml"})
        RegisterMemoryFile(name, block, 1);

    struct TCase
    {
        const char* folder;
        bool recursive;
        std::vector<std::string> names;
    };
    // "user:a.xml" has no "/" and so counts as lying at the top level of the empty folder name,
    // while "user:saves/b.xml" does not.
    const TCase cases[] = {
        {"images", false, {"images/a.png"}},
        {"Images/", false, {"images/a.png"}},
        {"images", true, {"images/a.png", "images/sub/b.png"}},
        {"images/sub", false, {"images/sub/b.png"}},
        {"user:", false, {"user:a.xml", "user:savesold.xml"}},
        {"user:", true, {"user:a.xml", "user:saves/b.xml", "user:savesold.xml"}},
        {"user:saves", false, {"user:saves/b.xml"}},
        {"", false, {"images.png", "imagesold.png", "top.txt", "user:a.xml", "user:savesold.xml"}},
        {"nothing", true, {}},
    };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << '"' << c.folder << "\" recursive " << c.recursive);
        EXPECT_EQ(Enumerate(c.folder, c.recursive), c.names);
    }

    // The cursor is a position in key order: the next name after it that lies in the folder.
    TString cursor = "a.txt";
    ASSERT_TRUE(NextIndexedFile("images", cursor, false));
    EXPECT_EQ(cursor, "images/a.png");
    // This name sorts after all those in "images", so the search finds no further one.
    cursor = "top.txt";
    EXPECT_FALSE(NextIndexedFile("images", cursor, false));
}

TEST_F(VirtualPathsTest, BuiltInCursorIsAnIndexedPngThatAnAssetReplaces)
{
    BuildFileIndex();
    const std::optional<std::string> png = ReadAll("__SystemCursor__.png");
    ASSERT_TRUE(png);
    // The signature takes 8 bytes and the IHDR chunk 25, which makes 33; 12 bytes are the least
    // that one more chunk can take. The check keeps the substr calls below inside the data.
    ASSERT_GT(png->size(), 33u + 12u);
    EXPECT_EQ(png->substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(png->substr(12, 4), "IHDR");
    // 32 by 32, 8-bit indexed colour, interlaced
    EXPECT_EQ(png->substr(16, 13), std::string("\0\0\0\x20\0\0\0\x20\x08\x03\0\0\x01", 13));
    // The chunk length 0xdb is 219, and at three bytes an entry that makes 73 colours.
    EXPECT_EQ(png->substr(33, 8), std::string("\0\0\0\xdb"
                                              "PLTE",
                                              8))
        << "73 palette entries";

    // The asset has the same key as the built-in picture and takes its place in the next build.
    Asset("__systemcursor__.png", "mine");
    BuildFileIndex();
    EXPECT_EQ(ReadAll("__systemcursor__.png"), "mine");
}

} // namespace
} // namespace HV50
