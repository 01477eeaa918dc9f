#include "compat/SetAside.h"

#include "tests/core/files/TemporaryFolder.h"

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace HV50
{
namespace
{

namespace fs = std::filesystem;

// Stands in for a file system without RENAME_NOREPLACE (NFS, CIFS): renameat2 refuses the flag.
std::atomic<bool> g_noReplaceRefused{false};

} // namespace
} // namespace HV50

extern "C" int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags)
{
    if (HV50::g_noReplaceRefused.load() && flags != 0)
    {
        errno = EINVAL;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_renameat2, fromFolder, from, toFolder, to, flags));
}

namespace HV50
{
namespace
{

// Whatever has the name is moved, by the name itself (a link is not followed), to the first free
// name of aside, aside1, aside2 ...; the files that had those names before keep them. So also
// where the file system cannot refuse to replace a name (renameat2 without RENAME_NOREPLACE), a
// folder included, which cannot be given a second name.
TEST(SetAside, MovesAnyKindOfFileToTheFirstFreeNameAndReplacesNothing)
{
    enum class TKind
    {
        File,
        Pipe,
        Folder,
        Link,
    };
    struct TCase
    {
        TKind kind;
        int asidesBefore; // names of aside already taken
        const char* taken;
    } const cases[] = {
        {TKind::File, 0, "x.lock.bad"},   {TKind::Pipe, 1, "x.lock.bad1"},
        {TKind::Folder, 2, "x.lock.bad2"}, {TKind::Link, 1, "x.lock.bad1"},
        {TKind::Link, 0, "x.lock.bad"},
    };
    for (const bool noReplaceRefused : {false, true})
        for (const TCase& test : cases)
        {
            SCOPED_TRACE(static_cast<int>(test.kind) * 10 + test.asidesBefore + (noReplaceRefused ? 100 : 0));
            g_noReplaceRefused = noReplaceRefused;
            const TemporaryFolder folder;
            const std::string path = folder / "x.lock";
            switch (test.kind)
            {
            case TKind::File:
                folder.Write("x.lock", "lock");
                break;
            case TKind::Pipe:
                ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
                break;
            case TKind::Folder:
                fs::create_directory(path);
                break;
            case TKind::Link:
                fs::create_symlink(folder / "target", path);
                break;
            }
            const fs::file_status status = fs::symlink_status(path);
            for (int number = 0; number < test.asidesBefore; ++number)
                folder.Write("x.lock.bad" + (number == 0 ? std::string() : std::to_string(number)),
                             "earlier");

            EXPECT_EQ(SetFileAside(path, path + ".bad"), folder / test.taken);
            EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
            EXPECT_EQ(fs::symlink_status(folder / test.taken).type(), status.type());
            EXPECT_FALSE(fs::exists(folder / "target")) << "a link's target is never made";
            for (int number = 0; number < test.asidesBefore; ++number)
            {
                const std::string earlier =
                    "x.lock.bad" + (number == 0 ? std::string() : std::to_string(number));
                EXPECT_EQ(fs::file_size(folder / earlier), 7u) << earlier;
            }
        }
    g_noReplaceRefused = false;
}

TEST(SetAside, AFileThatIsGoneMovesNothing)
{
    const TemporaryFolder folder;
    errno = 0;
    EXPECT_EQ(SetFileAside(folder / "gone", folder / "gone.bad"), "");
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(fs::exists(folder / "gone.bad"));
}

} // namespace
} // namespace HV50
