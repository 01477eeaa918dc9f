/*
 * Checks that file names given to the file layer reach only regular files in the folders a game
 * may use, whatever prefix, spelling or link they come with. The fixture lays out a program
 * folder, data folders and an outside folder joined by links, builds the index and arms the gate.
 * The tests then read, write and list through the file layer, and confirm with direct disk checks
 * or a disarmed gate that a refusal was the gate's doing. Names marked as the engine's own pass on
 * the marking thread only.
 */
#include "core/files/FileGate.h"

#include "core/files/FileIndexBuilder.h"
#include "tests/core/files/FileLayerTest.h"
#include "tools/kvppack/TArchiveWriter.h"

#include <cerrno>
#include <filesystem>
#include <sys/stat.h>
#include <thread>

namespace HV50
{
namespace
{

namespace fs = std::filesystem;

// The program folder is the test's temporary folder, with the gate armed on it. The data folders
// lie in a second one, and a third stands for the rest of the disk, reached through links and
// system paths. The current folder is the program's, as in the game.
class FileGateTest : public FileLayerTest
{
protected:
    // The order matters: files and links must exist before the index is built, and the folder
    // roots must be set before both the index and the gate, which is armed with them.
    void SetUp() override
    {
        FileLayerTest::SetUp();
        m_before = fs::current_path();
        // Makes relative names such as "::assets/inside.txt" resolve in the program folder.
        fs::current_path(m_folder.Path());
        m_secret = m_outside.Write("secret.txt", "secret");
        m_outside.Write("etc/os-release", "NAME=outside");
        Asset("inside.txt", "inside");
        Asset("scripts/menu.lua", "return 1");
        fs::create_symlink(m_secret, m_folder / "assets/scripts/pw.lua");
        fs::create_symlink(m_outside.Path() / "etc", m_folder / "assets/etcdir");
        fs::create_symlink(m_folder / "assets/inside.txt", m_folder / "assets/alias.txt");
        fs::create_symlink(m_secret, m_folder / "link-out");
        fs::create_symlink(m_folder / "assets/inside.txt", m_outside / "link-in");
        // A named pipe has a script's name but is no regular file. A plain open for reading would
        // block until some writer appeared.
        mkfifo((m_folder / "assets/fifo.lua").c_str(), 0600);
        m_data.Write("user/save.xml", "save");
        m_data.Write("common/shared.xml", "shared");
        m_data.Write("desktop/notes.txt", "my pin");
        fs::create_symlink(m_secret, m_data / "user/link-out.xml");
        // The target does not exist, so writing through this link would create a new file in the
        // outside folder.
        fs::create_symlink(m_outside / "new.txt", m_data / "user/dangling.xml");
        SetFolderRoots({(m_data / "user").c_str(), (m_data / "common").c_str(), (m_data / "desktop").c_str()});
        BuildFileIndex();
        ArmFileGateForGame(GetFolderRoots());
    }

    void TearDown() override
    {
        // The gate is state of the process, so it must not stay armed for later tests or for the
        // base class's cleanup.
        DisarmFileGate();
        fs::current_path(m_before);
        FileLayerTest::TearDown();
    }

    std::string Program() const { return m_folder.Path().string(); }

    TemporaryFolder m_data;
    TemporaryFolder m_outside;
    std::string m_secret;
    fs::path m_before;
};

// One row of the read and write tables. When writing, the content is the text expected on reading
// the file back.
struct TNameCase
{
    std::string name;
    const char* content; // null: refused, as a missing file is
};

TEST_F(FileGateTest, NamesOpenOnlyRegularFilesInsideTheGamesFolders)
{
    const std::string outside = m_outside.Path().string();
    // After "::" comes a path on disk, and the prefix counts even behind "assets/". What decides
    // is the place a path resolves to: a link lying outside passes if it leads in, and one lying
    // inside is refused if it leads out. The row with "/../" climbs to the outside folder as a
    // neighbour of the program folder. Common and desktop names are refused here although both are
    // folder roots.
    const TNameCase cases[] = {
        {"inside.txt", "inside"},
        {"assets/inside.txt", "inside"},
        {"ASSETS\\inside.txt", "inside"},
        {"alias.txt", "inside"}, // a link that stays inside
        {"::assets/inside.txt", "inside"},
        {"::" + Program() + "/assets/inside.txt", "inside"},
        {"::" + Program() + "//assets/./inside.txt", "inside"},
        {"::" + outside + "/link-in", "inside"}, // resolves inside
        {"user:save.xml", "save"},
        {"USER:save.xml", "save"},
        {"assets/user:save.xml", "save"},
        {"::" + m_secret, nullptr},
        {"assets/::" + m_secret, nullptr},
        {"ASSETS\\::" + m_secret, nullptr},
        {"assets/assets\\::" + m_secret, nullptr},
        {"::" + outside + "//secret.txt", nullptr},
        {"::" + Program() + "/../" + fs::path(m_secret).parent_path().filename().string() + "/secret.txt", nullptr},
        {"::" + Program() + "/link-out", nullptr},
        {"scripts/pw.lua", nullptr},
        {"::" + Program() + "/assets/scripts/pw.lua", nullptr},
        {"etcdir/os-release", nullptr},
        {"::" + Program() + "/assets/etcdir/os-release", nullptr},
        {"fifo.lua", nullptr},
        {"::" + Program() + "/assets/fifo.lua", nullptr},
        {"::" + Program() + "/assets", nullptr},
        {"::/dev/zero", nullptr},
        {"::/proc/self/environ", nullptr},
        {"user:link-out.xml", nullptr},
        {"user:../user/save.xml", nullptr},
        {"user:/etc/passwd", nullptr},
        {"common:shared.xml", nullptr},
        {"desktop:notes.txt", nullptr},
        {"DESKTOP:notes.txt", nullptr},
        {"assets/desktop:notes.txt", nullptr},
        {"::" + (m_data / "desktop/notes.txt"), nullptr},
        {"::" + (m_data / "user/save.xml"), nullptr}, // the player folder only by "user:" names
    };
    for (const TNameCase& c : cases)
    {
        const std::optional<std::string> read = ReadAll(c.name.c_str());
        EXPECT_EQ(read, c.content ? std::optional<std::string>(c.content) : std::nullopt) << c.name;
        // The existence check must agree with reading, or it would reveal files that cannot be
        // opened.
        EXPECT_EQ(FileExists(c.name.c_str()), c.content != nullptr) << c.name;
        if (!c.content)
        {
            // EINTR serves as a marker: if it is still there after the call, the refusal has left
            // no error code of its own.
            errno = EINTR;
            EXPECT_EQ(OpenFile(c.name.c_str(), TFileMode::Read), nullptr) << c.name;
            EXPECT_EQ(errno, EINTR) << c.name << ": a refused name answers as a missing one";
        }
    }
    // The caller sees only a missing file, so the log is where a refusal can be told apart.
    EXPECT_NE(LogText().find("Refused ::" + m_secret + ": it leads outside the game's folders"), std::string::npos);
}

TEST_F(FileGateTest, WritesStayInsideTheGamesFolders)
{
    const TNameCase cases[] = {
        {"user:new.xml", "w"},
        {"user:deeper/new.xml", "w"},
        {"::" + Program() + "/assets/new.txt", "w"},
        {"user:link-out.xml", nullptr},
        {"user:dangling.xml", nullptr},
        {"::" + (m_outside / "made.txt"), nullptr},
        {"desktop:made.txt", nullptr},
        {"assets/::" + (m_outside / "made2.txt"), nullptr},
    };
    // Accepted names are read back at once, with no new index build in between, so a file just
    // written must be found by its name. Write and Close are also called after a refused Open.
    for (const TNameCase& c : cases)
    {
        TFile file;
        EXPECT_EQ(file.Open(c.name.c_str(), TFileMode::Write), c.content != nullptr) << c.name;
        file.Write("w", 1);
        file.Close();
        if (c.content)
            EXPECT_EQ(ReadAll(c.name.c_str()), std::optional<std::string>(c.content)) << c.name;
    }
    // The same name is tried with the gate armed and then disarmed. The second read succeeds,
    // which shows that the file was there and readable all along.
    EXPECT_EQ(ReadAll(TString("::") + m_secret.c_str()), std::nullopt);
    DisarmFileGate();
    EXPECT_EQ(ReadAll(TString("::") + m_secret.c_str()), std::optional<std::string>("secret"));
    // Looks at the disk directly, since an Open that reports failure could still have created the
    // file.
    EXPECT_FALSE(fs::exists(m_outside / "new.txt"));
    EXPECT_FALSE(fs::exists(m_outside / "made.txt"));
    EXPECT_FALSE(fs::exists(m_outside / "made2.txt"));
    EXPECT_FALSE(fs::exists(m_data / "desktop/made.txt"));
}

TEST_F(FileGateTest, TheEnginesOwnNamesPassOnTheirThreadWhileTheyAreMarked)
{
    const TString shared = "common:shared.xml";
    const TString outside = TString("::") + m_secret.c_str();
    {
        // The mark lasts as long as this object lives, so the same two names are refused again
        // after the block.
        const TEngineOwnedNames engineNames;
        EXPECT_EQ(ReadAll(shared), std::optional<std::string>("shared"));
        EXPECT_EQ(ReadAll(outside), std::optional<std::string>("secret"));
        std::optional<std::string> onOtherThread;
        // Joined inside the block, so the other thread reads while this thread's mark is still in
        // force.
        std::thread([&] { onOtherThread = ReadAll(outside); }).join();
        EXPECT_EQ(onOtherThread, std::nullopt);
    }
    EXPECT_EQ(ReadAll(shared), std::nullopt);
    EXPECT_EQ(ReadAll(outside), std::nullopt);
}

TEST_F(FileGateTest, TheIndexFollowsNoLinkOutOfItsFolders)
{
    // Following this link would send the index through the entire disk.
    fs::create_symlink("/", m_folder / "assets/root");
    fs::create_symlink(m_outside.Path(), m_data / "user/outdir");
    TArchiveWriter archive;
    archive.AddFile("packed/secret.txt", "packed secret");
    // The archive itself is valid and only its place is wrong, so a failure to read from it comes
    // from the link.
    fs::create_symlink(m_outside.Write("outside.kvp", *archive.Build()), m_folder / "assets/outside.kvp");
    DisarmFileGate(); // the index keeps to its folders by itself
    // The index from SetUp was built before these links existed, so it is dropped and built
    // afresh.
    ClearFileIndex();
    BuildFileIndex();

    EXPECT_EQ(Enumerate("root", true), std::vector<std::string>());
    EXPECT_EQ(Enumerate("etcdir", true), std::vector<std::string>());
    EXPECT_EQ(Enumerate("user:outdir", true), std::vector<std::string>());
    // The ordinary script is listed, while the link beside it that leads outside is left out.
    EXPECT_EQ(Enumerate("scripts", true), std::vector<std::string>{"scripts/menu.lua"});
    EXPECT_EQ(ReadAll("packed/secret.txt"), std::nullopt);
    EXPECT_NE(LogText().find("Not indexed " + (m_folder / "assets/root") + ": it links outside"), std::string::npos);
    EXPECT_NE(LogText().find("Not mounted " + (m_folder / "assets/outside.kvp") + ": it links outside"),
              std::string::npos);
}

} // namespace
} // namespace HV50
