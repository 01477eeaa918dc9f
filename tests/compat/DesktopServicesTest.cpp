#include "compat/Clipboard.h"
#include "compat/CompatLog.h"
#include "compat/SingleInstanceLock.h"
#include "compat/UrlOpener.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace HV50
{
namespace
{

TEST(ClipboardTest, Utf8TextRoundTrips)
{
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    for (const std::string text : {"plain", "gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC \xF0\x9F\x98\x80", "two\nlines"})
    {
        ASSERT_TRUE(Clipboard::SetText(text));
        EXPECT_EQ(Clipboard::GetText(), text);
    }
    SDL_Quit();
}

TEST(UrlOpenerTest, OpensOnlyWebAddressesThroughTheSpawner)
{
    std::vector<std::vector<std::string>> spawned;
    UrlOpener::SetSpawner([&](const std::vector<std::string>& argv) {
        spawned.push_back(argv);
        return true;
    });
    struct
    {
        const char* address;
        bool opened;
    } const cases[] = {
        {"http://example.com/a?b=c&d", true},
        {"HTTPS://example.com", true},
        {"https://", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.com", false},
        {"--help", false},
        {" https://example.com", false},
        {"", false},
    };
    for (const auto& c : cases)
    {
        spawned.clear();
        EXPECT_EQ(UrlOpener::OpenUrl(c.address), c.opened) << c.address;
        if (c.opened)
        {
            ASSERT_EQ(spawned.size(), 1u);
            EXPECT_EQ(spawned[0], (std::vector<std::string>{"xdg-open", c.address}));
        }
        else
        {
            EXPECT_TRUE(spawned.empty()) << c.address;
        }
    }
    spawned.clear();
    EXPECT_TRUE(UrlOpener::OpenUrl("https://example.com", "my-browser"));
    EXPECT_EQ(spawned.at(0).at(0), "my-browser");

    UrlOpener::SetSpawner([](const std::vector<std::string>&) { return false; });
    EXPECT_FALSE(UrlOpener::OpenUrl("https://example.com"));
    UrlOpener::SetSpawner(nullptr);
}

TEST(UrlOpenerTest, RealSpawnerReportsAProgramThatCannotStart)
{
    EXPECT_FALSE(UrlOpener::OpenUrl("https://example.com", "/nonexistent/opener"));
}

std::vector<std::string> g_compatLines;

// Each test gets a player folder of its own for the lock file, and folders of its own for the
// places its show socket may live: a runtime folder of the player's own (mode 0700), a temporary
// folder open to all (1777) and a cache folder not made yet.
class SingleInstanceLockTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        name = "hv50test_" + std::to_string(getpid()) + "_"
            + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_MUTEX";
        char folder[] = "/tmp/hv50lockXXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        root = folder;
        chmod(folder, 0755); // another user's process may reach the temporary folder
        player = root + "/player";
        lockPath = player + "/" + name;
        runtime = root + "/run";
        temporary = root + "/tmp";
        cache = root + "/cache";
        ASSERT_EQ(mkdir(player.c_str(), 0700), 0);
        ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
        ASSERT_EQ(mkdir(temporary.c_str(), 0700), 0);
        chmod(temporary.c_str(), 01777);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        setenv("TMPDIR", temporary.c_str(), 1);
        setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    }
    void TearDown() override { std::filesystem::remove_all(root); }

    std::string UserFolder(const std::string& in) const { return in + "/hv50-" + std::to_string(geteuid()); }

    std::string name;
    std::string root;
    std::string player;
    std::string lockPath;
    std::string runtime;
    std::string temporary;
    std::string cache;
};

TEST_F(SingleInstanceLockTest, OnlyOneHolderAtATime)
{
    auto first = std::make_unique<SingleInstanceLock>();
    ASSERT_EQ(first->Acquire(lockPath), SingleInstanceLock::Result::Acquired);
    SingleInstanceLock second;
    EXPECT_EQ(second.Acquire(lockPath), SingleInstanceLock::Result::HeldElsewhere);
    EXPECT_EQ(access(lockPath.c_str(), F_OK), 0);
    EXPECT_EQ(SingleInstanceLock::ShowSocketPath(lockPath).rfind(runtime + "/", 0), 0u);
    first.reset();
    EXPECT_NE(access(lockPath.c_str(), F_OK), 0) << "the holder removes its lock file when it lets go";
    EXPECT_EQ(second.Acquire(lockPath), SingleInstanceLock::Result::Acquired);
    EXPECT_EQ(access(lockPath.c_str(), F_OK), 0);
}

TEST_F(SingleInstanceLockTest, SecondCopyHearsWhetherTheHolderShowedItsWindow)
{
    using Answer = SingleInstanceLock::ShowAnswer;
    EXPECT_EQ(SingleInstanceLock::AskHolderToShow(lockPath, 50), Answer::NoHolder) << "nobody holds the lock yet";
    SingleInstanceLock holder;
    ASSERT_EQ(holder.Acquire(lockPath), SingleInstanceLock::Result::Acquired);
    EXPECT_FALSE(holder.AnswerShowRequests([] { return true; })) << "nobody asked yet";
    EXPECT_EQ(SingleInstanceLock::AskHolderToShow(lockPath, 50), Answer::NoAnswer) << "the holder is busy";

    struct TAnswerCase
    {
        bool windowShown;
        Answer heard;
    };
    for (const TAnswerCase test : {TAnswerCase{true, Answer::Shown}, TAnswerCase{false, Answer::NotShown}})
    {
        SCOPED_TRACE(test.windowShown);
        std::vector<Answer> heard(2, Answer::NoHolder);
        std::atomic<int> answered{0};
        std::vector<std::thread> copies;
        for (Answer& answer : heard)
            copies.emplace_back(
                [&]
                {
                    answer = SingleInstanceLock::AskHolderToShow(lockPath, 60000);
                    ++answered;
                });
        // The holder answers whoever has asked by each turn of its loop, until both copies heard.
        while (answered < 2)
        {
            holder.AnswerShowRequests([&] { return test.windowShown; });
            std::this_thread::yield();
        }
        for (std::thread& copy : copies)
            copy.join();
        EXPECT_EQ(heard, std::vector<Answer>(2, test.heard));
    }
}

// A holder that takes no requests (stopped, or busy in a long script) or a name that something
// else listens on never keeps a second copy waiting past its time-out, however many copies ask.
TEST_F(SingleInstanceLockTest, SecondCopiesGiveUpOnAHolderThatTakesNoRequests)
{
    using Answer = SingleInstanceLock::ShowAnswer;
    SingleInstanceLock holder;
    ASSERT_EQ(holder.Acquire(lockPath), SingleInstanceLock::Result::Acquired);
    for (int copy = 0; copy < 12; ++copy)
        EXPECT_EQ(SingleInstanceLock::AskHolderToShow(lockPath, 1), Answer::NoAnswer) << "copy " << copy;
    EXPECT_TRUE(holder.AnswerShowRequests([] { return true; })) << "the requests that were queued are taken";
}

TEST_F(SingleInstanceLockTest, SquattedOrStaleNameIsReplacedByTheHolderWithALogLine)
{
    using Answer = SingleInstanceLock::ShowAnswer;
    {
        SingleInstanceLock first;
        ASSERT_EQ(first.Acquire(lockPath), SingleInstanceLock::Result::Acquired);
    }
    const std::string path = SingleInstanceLock::ShowSocketPath(lockPath);
    ASSERT_FALSE(path.empty());
    EXPECT_NE(access(path.c_str(), F_OK), 0) << "the holder removes its socket when it lets go";

    // Something listens on the name and never answers: a second copy waits only its time-out.
    const int squatter = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    ASSERT_EQ(bind(squatter, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
    ASSERT_EQ(listen(squatter, 0), 0);
    for (int copy = 0; copy < 4; ++copy)
        EXPECT_EQ(SingleInstanceLock::AskHolderToShow(lockPath, 1), Answer::NoAnswer) << "copy " << copy;

    SetCompatLogSink([](const char* line) { g_compatLines.push_back(line); });
    g_compatLines.clear();
    {
        SingleInstanceLock holder;
        ASSERT_EQ(holder.Acquire(lockPath), SingleInstanceLock::Result::Acquired);
        std::thread copy([&] { EXPECT_EQ(SingleInstanceLock::AskHolderToShow(lockPath, 60000), Answer::Shown); });
        while (!holder.AnswerShowRequests([] { return true; }))
            std::this_thread::yield();
        copy.join();
    }
    SetCompatLogSink(nullptr);
    ASSERT_EQ(g_compatLines.size(), 1u);
    EXPECT_NE(g_compatLines[0].find(path + " was left by a copy that ended, or taken by another program"),
              std::string::npos)
        << g_compatLines[0];
    close(squatter);

    // A name nobody listens on any more is no holder.
    const int stale = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
    close(stale);
    EXPECT_EQ(SingleInstanceLock::AskHolderToShow(lockPath, 60000), Answer::NoHolder);
    unlink(path.c_str());
}

// The show socket lies where only the player can reach it: another user cannot send requests.
TEST_F(SingleInstanceLockTest, AnotherUserCannotReachTheShowSocket)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "taking another user's identity needs root";
    SingleInstanceLock holder;
    ASSERT_EQ(holder.Acquire(lockPath), SingleInstanceLock::Result::Acquired);
    const std::string path = SingleInstanceLock::ShowSocketPath(lockPath);
    ASSERT_FALSE(path.empty());
    const pid_t other = fork();
    ASSERT_GE(other, 0);
    if (other == 0)
    {
        const uid_t nobody = 65534;
        if (setresgid(nobody, nobody, nobody) != 0 || setresuid(nobody, nobody, nobody) != 0)
            _exit(2);
        const int client = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
        const bool refused = connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
            && errno == EACCES;
        _exit(refused && SingleInstanceLock::AskHolderToShow(lockPath, 1)
                             == SingleInstanceLock::ShowAnswer::NoHolder ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(other, &status, 0), other);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the other user reached the socket; 2: no other identity";
    EXPECT_FALSE(holder.AnswerShowRequests([] { return true; }));
}

// A lock name that another file has too (a hard link, as a copied folder may hold) is set aside
// with a log line: the other file keeps its bytes, and the lock is made anew under its own name.
TEST_F(SingleInstanceLockTest, ALockNameSharedWithAnotherFileIsSetAside)
{
    const std::string other = player + "/prefsdb.dat";
    FILE* file = std::fopen(other.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("preferences", file);
    std::fclose(file);
    ASSERT_EQ(link(other.c_str(), lockPath.c_str()), 0);

    SetCompatLogSink([](const char* line) { g_compatLines.push_back(line); });
    g_compatLines.clear();
    SingleInstanceLock holder;
    EXPECT_EQ(holder.Acquire(lockPath), SingleInstanceLock::Result::Acquired);
    SetCompatLogSink(nullptr);
    ASSERT_EQ(g_compatLines.size(), 1u);
    EXPECT_EQ(g_compatLines[0],
              "SingleInstanceLock: " + lockPath + " has other names too: kept as " + lockPath + ".bad");

    struct stat lock
    {
    };
    struct stat kept
    {
    };
    ASSERT_EQ(lstat(lockPath.c_str(), &lock), 0);
    ASSERT_EQ(lstat(other.c_str(), &kept), 0);
    EXPECT_EQ(lock.st_nlink, 1u);
    EXPECT_NE(lock.st_ino, kept.st_ino);
    EXPECT_EQ(kept.st_size, 11);
    SingleInstanceLock second;
    EXPECT_EQ(second.Acquire(lockPath), SingleInstanceLock::Result::HeldElsewhere);
}

TEST_F(SingleInstanceLockTest, PathsThatNameNoFileFail)
{
    for (const std::string bad : {std::string(), std::string("a"), player + "/", player})
    {
        SingleInstanceLock lock;
        EXPECT_EQ(lock.Acquire(bad), SingleInstanceLock::Result::Failed) << bad;
    }
}

// Runs an action as another user (nobody) in a child process that stays until the test lets go
// of it, so that whatever the action holds (a lock) is held meanwhile.
class OtherUser
{
public:
    explicit OtherUser(const std::function<bool()>& action)
    {
        int ready[2];
        int release[2];
        if (pipe(ready) != 0 || pipe(release) != 0)
            return;
        m_child = fork();
        if (m_child == 0)
        {
            close(ready[0]);
            close(release[1]);
            const uid_t nobody = 65534;
            const char done = setresgid(nobody, nobody, nobody) == 0 && setresuid(nobody, nobody, nobody) == 0
                    && action() ? '1' : '0';
            char ignored = 0;
            if (write(ready[1], &done, 1) == 1)
                [[maybe_unused]] const ssize_t released = read(release[0], &ignored, 1);
            _exit(0);
        }
        close(ready[1]);
        close(release[0]);
        m_release = release[1];
        char done = 0;
        m_done = m_child > 0 && read(ready[0], &done, 1) == 1 && done == '1';
        close(ready[0]);
    }
    ~OtherUser()
    {
        close(m_release);
        if (m_child > 0)
            waitpid(m_child, nullptr, 0);
    }
    OtherUser(const OtherUser&) = delete;
    OtherUser& operator=(const OtherUser&) = delete;

    bool Done() const { return m_done; }

private:
    pid_t m_child = -1;
    int m_release = -1;
    bool m_done = false;
};

bool MakeFolder(const std::string& path, mode_t mode)
{
    return mkdir(path.c_str(), mode) == 0 && chmod(path.c_str(), mode) == 0;
}

// Takes the lock as the player's two copies would, and checks that the second one hears the
// first from the same folder.
void ExpectOneCopyAtATime(const std::string& lockPath, const std::string& folder)
{
    SingleInstanceLock first;
    ASSERT_EQ(first.Acquire(lockPath), SingleInstanceLock::Result::Acquired);
    EXPECT_EQ(SingleInstanceLock::PrivateFolder(), folder);
    EXPECT_EQ(access(SingleInstanceLock::ShowSocketPath(lockPath).c_str(), F_OK), 0);
    struct stat info{};
    ASSERT_EQ(lstat(folder.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_uid, geteuid());
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    SingleInstanceLock second;
    EXPECT_EQ(second.Acquire(lockPath), SingleInstanceLock::Result::HeldElsewhere);
    EXPECT_EQ(SingleInstanceLock::ShowSocketPath(lockPath).rfind(folder + "/", 0), 0u);
    std::thread copy([&] { EXPECT_EQ(SingleInstanceLock::AskHolderToShow(lockPath, 60000),
                                     SingleInstanceLock::ShowAnswer::Shown); });
    while (!first.AnswerShowRequests([] { return true; }))
        std::this_thread::yield();
    copy.join();
}

// Copies of one player folder meet at its lock whatever their environment says: with or without a
// runtime folder, with other temporary or cache folders, also while another user has taken the
// player's folder in the temporary folder.
TEST_F(SingleInstanceLockTest, CopiesStartedWithOtherEnvironmentsShareTheLock)
{
    struct TEnvironmentCase
    {
        const char* name;
        std::function<void()> first;  // the environment of the copy that runs
        std::function<void()> second; // and of the copy started after it
        bool needsRoot;
    };
    const std::string otherTemporary = root + "/tmp2";
    const std::string otherCache = root + "/cache2";
    const auto noRuntime = [] { unsetenv("XDG_RUNTIME_DIR"); };
    const TEnvironmentCase cases[] = {
        {"with and without a runtime folder", [] {}, noRuntime, false},
        {"other temporary folders", noRuntime, [&] { setenv("TMPDIR", otherTemporary.c_str(), 1); }, false},
        {"the temporary folder taken, other cache folders",
         [&]
         {
             noRuntime();
             const std::string taken = UserFolder(temporary);
             ASSERT_TRUE(OtherUser([&] { return mkdir(taken.c_str(), 0700) == 0; }).Done());
         },
         [&] { setenv("XDG_CACHE_HOME", otherCache.c_str(), 1); }, true},
    };
    for (const TEnvironmentCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        if (test.needsRoot && geteuid() != 0)
            continue;
        for (const std::string& made : {UserFolder(temporary), otherTemporary, cache, otherCache})
            std::filesystem::remove_all(made);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        setenv("TMPDIR", temporary.c_str(), 1);
        setenv("XDG_CACHE_HOME", cache.c_str(), 1);
        test.first();
        SingleInstanceLock first;
        ASSERT_EQ(first.Acquire(lockPath), SingleInstanceLock::Result::Acquired);
        test.second();
        SingleInstanceLock second;
        EXPECT_EQ(second.Acquire(lockPath), SingleInstanceLock::Result::HeldElsewhere);
        EXPECT_EQ(SingleInstanceLock::AskHolderToShow(lockPath, 1), SingleInstanceLock::ShowAnswer::NoHolder)
            << "the second copy finds no socket where its environment points";
    }
}

// A runtime folder that is missing, a link, open to others or another user's is passed over, with
// a log line, for a folder of the player's own in the temporary folder.
TEST_F(SingleInstanceLockTest, OnlyARuntimeFolderOfThePlayersOwnIsUsed)
{
    struct TRuntimeCase
    {
        const char* name;
        std::function<bool(const std::string& runtime)> make; // unsets the variable when null
        const char* logged;
        bool needsRoot;
    };
    const TRuntimeCase cases[] = {
        {"private", [](const std::string& at) { return MakeFolder(at, 0700); }, nullptr, false},
        {"unset", nullptr, "XDG_RUNTIME_DIR does not name a folder", false},
        {"missing", [](const std::string&) { return true; }, "No such file or directory", false},
        {"open to all", [](const std::string& at) { return MakeFolder(at, 01777); },
         "others may enter it (mode 1777)", false},
        {"open to the group", [](const std::string& at) { return MakeFolder(at, 0750); },
         "others may enter it (mode 0750)", false},
        {"a link to a private folder",
         [](const std::string& at) { return MakeFolder(at + ".real", 0700) && symlink((at + ".real").c_str(), at.c_str()) == 0; },
         "it is a link", false},
        {"a file",
         [](const std::string& at)
         {
             const int file = creat(at.c_str(), 0600);
             return file >= 0 && close(file) == 0;
         },
         "it is not a folder", false},
        {"another user's", [](const std::string& at) { return MakeFolder(at, 0700) && chown(at.c_str(), 65534, 65534) == 0; },
         "it belongs to user 65534", true},
    };
    for (const TRuntimeCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        if (test.needsRoot && geteuid() != 0)
            continue;
        const std::string at = root + "/" + std::to_string(&test - cases);
        if (test.make)
        {
            ASSERT_TRUE(test.make(at));
            setenv("XDG_RUNTIME_DIR", at.c_str(), 1);
        }
        else
        {
            unsetenv("XDG_RUNTIME_DIR");
        }
        std::filesystem::remove_all(UserFolder(temporary));
        SetCompatLogSink([](const char* line) { g_compatLines.push_back(line); });
        g_compatLines.clear();
        ExpectOneCopyAtATime(lockPath, test.logged ? UserFolder(temporary) : at);
        SetCompatLogSink(nullptr);
        if (test.logged)
        {
            ASSERT_EQ(g_compatLines.size(), 2u) << "two lines from the holder";
            EXPECT_NE(g_compatLines[0].find(test.logged), std::string::npos) << g_compatLines[0];
            EXPECT_EQ(g_compatLines[1], "SingleInstanceLock: the show socket lives in " + UserFolder(temporary));
        }
        else
        {
            EXPECT_TRUE(g_compatLines.empty());
        }
    }
}

// Another user who makes the player's folder in the temporary folder first, or a link in its
// place, does not decide where the lock lives: the player's cache folder takes it.
TEST_F(SingleInstanceLockTest, AFolderAnotherUserMadeFirstIsPassedOver)
{
    unsetenv("XDG_RUNTIME_DIR");
    const std::string taken = UserFolder(temporary);
    struct TTakenCase
    {
        const char* name;
        std::function<bool()> make; // run as another user when needsRoot
        bool needsRoot;
    };
    const TTakenCase cases[] = {
        {"open to all", [&] { return MakeFolder(taken, 0777); }, true},
        {"closed", [&] { return MakeFolder(taken, 0700); }, true},
        {"a link to the other user's folder",
         [&] { return MakeFolder(temporary + "/theirs", 0777) && symlink("theirs", taken.c_str()) == 0; }, true},
        {"the player's own, open to others", [&] { return MakeFolder(taken, 0755); }, false},
    };
    for (const TTakenCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        if (test.needsRoot && geteuid() != 0)
            continue;
        std::filesystem::remove_all(taken);
        std::filesystem::remove_all(temporary + "/theirs");
        std::filesystem::remove_all(cache);
        if (test.needsRoot)
            ASSERT_TRUE(OtherUser(test.make).Done());
        else
            ASSERT_TRUE(test.make());
        ExpectOneCopyAtATime(lockPath, UserFolder(cache));
        const std::string theirs = temporary + "/theirs";
        EXPECT_TRUE(!std::filesystem::exists(theirs) || std::filesystem::is_empty(theirs))
            << "nothing was made in theirs";
    }
}

// The show socket's name, made first by another user in a folder open to all: a file held locked or
// closed to the player. The game still runs, and its guard still works.
TEST_F(SingleInstanceLockTest, ASocketNameAnotherUserMadeFirstDoesNotStopTheGameOrItsGuard)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "taking another user's identity needs root";
    chmod(runtime.c_str(), 01777);
    struct TSquatCase
    {
        const char* where;
        std::string folder;
        bool held;
    };
    const TSquatCase cases[] = {
        {"held in a runtime folder open to all", runtime, true},
        {"closed in a runtime folder open to all", runtime, false},
        {"held in the temporary folder, the runtime folder unset", temporary, true},
        {"closed in the temporary folder, the runtime folder unset", temporary, false},
    };
    for (const TSquatCase& test : cases)
    {
        SCOPED_TRACE(test.where);
        if (test.folder == temporary)
            unsetenv("XDG_RUNTIME_DIR");
        const std::string socketPath = SingleInstanceLock::ShowSocketPath(lockPath);
        const std::string path = test.folder + socketPath.substr(socketPath.rfind('/'));
        unlink(path.c_str());
        OtherUser squatter(
            [&]
            {
                const int file = open(path.c_str(), O_RDWR | O_CREAT, test.held ? 0666 : 0600);
                return file >= 0 && fchmod(file, test.held ? 0666 : 0600) == 0
                    && (!test.held || flock(file, LOCK_EX) == 0);
            });
        ASSERT_TRUE(squatter.Done());
        ExpectOneCopyAtATime(lockPath, UserFolder(temporary));
    }
}

// The lock lives in the player folder: without a folder for the show socket it still keeps a second
// copy out, which only cannot ask the first to come forward.
TEST_F(SingleInstanceLockTest, WithoutAnyPrivateFolderTheLockStillHolds)
{
    unsetenv("XDG_RUNTIME_DIR");
    unsetenv("XDG_CACHE_HOME");
    unsetenv("HOME");
    ASSERT_TRUE(MakeFolder(UserFolder(temporary), 0755));
    SingleInstanceLock lock;
    EXPECT_EQ(lock.Acquire(lockPath), SingleInstanceLock::Result::Acquired);
    SingleInstanceLock second;
    EXPECT_EQ(second.Acquire(lockPath), SingleInstanceLock::Result::HeldElsewhere);
    EXPECT_EQ(SingleInstanceLock::PrivateFolder(), "");
    EXPECT_EQ(SingleInstanceLock::AskHolderToShow(lockPath, 1), SingleInstanceLock::ShowAnswer::NoHolder);
}

} // namespace
} // namespace HV50
