#include "compat/SetAside.h"

#include "tests/core/files/TemporaryFolder.h"

#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

namespace HV50
{
namespace
{

namespace fs = std::filesystem;

// Whatever has the name is moved, by the name itself (a link is not followed), to the first free
// name of aside, aside1, aside2 ...; the files that had those names before keep them.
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
    for (const TCase& test : cases)
    {
        SCOPED_TRACE(static_cast<int>(test.kind) * 10 + test.asidesBefore);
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
            folder.Write("x.lock.bad" + (number == 0 ? std::string() : std::to_string(number)), "earlier");

        EXPECT_EQ(SetFileAside(path, path + ".bad"), folder / test.taken);
        EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
        EXPECT_EQ(fs::symlink_status(folder / test.taken).type(), status.type());
        EXPECT_FALSE(fs::exists(folder / "target")) << "a link's target is never made";
        for (int number = 0; number < test.asidesBefore; ++number)
        {
            const std::string earlier = "x.lock.bad" + (number == 0 ? std::string() : std::to_string(number));
            EXPECT_EQ(fs::file_size(folder / earlier), 7u) << earlier;
        }
    }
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
