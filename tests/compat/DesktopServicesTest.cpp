#include "compat/Clipboard.h"
#include "compat/CompatLog.h"
#include "compat/SingleInstanceLock.h"
#include "compat/UrlOpener.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

class SingleInstanceLockTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        name = "hv50test_" + std::to_string(getpid()) + "_"
            + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_MUTEX";
    }
    void TearDown() override { unlink((SingleInstanceLock::RuntimeFolder() + "/" + name).c_str()); }

    std::string name;
};

TEST_F(SingleInstanceLockTest, OnlyOneHolderAtATime)
{
    auto first = std::make_unique<SingleInstanceLock>();
    ASSERT_EQ(first->Acquire(name), SingleInstanceLock::Result::Acquired);
    SingleInstanceLock second;
    EXPECT_EQ(second.Acquire(name), SingleInstanceLock::Result::HeldElsewhere);
    EXPECT_EQ(access((SingleInstanceLock::RuntimeFolder() + "/" + name).c_str(), F_OK), 0);
    first.reset();
    EXPECT_NE(access((SingleInstanceLock::RuntimeFolder() + "/" + name).c_str(), F_OK), 0)
        << "the holder removes its lock file when it lets go";
    EXPECT_EQ(second.Acquire(name), SingleInstanceLock::Result::Acquired);
    EXPECT_EQ(access((SingleInstanceLock::RuntimeFolder() + "/" + name).c_str(), F_OK), 0);
}

TEST_F(SingleInstanceLockTest, SecondCopyHearsWhetherTheHolderShowedItsWindow)
{
    using Answer = SingleInstanceLock::ShowAnswer;
    EXPECT_EQ(SingleInstanceLock::AskHolderToShow(name, 50), Answer::NoHolder) << "nobody holds the lock yet";
    SingleInstanceLock holder;
    ASSERT_EQ(holder.Acquire(name), SingleInstanceLock::Result::Acquired);
    EXPECT_FALSE(holder.AnswerShowRequests([] { return true; })) << "nobody asked yet";
    EXPECT_EQ(SingleInstanceLock::AskHolderToShow(name, 50), Answer::NoAnswer) << "the holder is busy";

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
                    answer = SingleInstanceLock::AskHolderToShow(name, 60000);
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
    ASSERT_EQ(holder.Acquire(name), SingleInstanceLock::Result::Acquired);
    for (int copy = 0; copy < 12; ++copy)
        EXPECT_EQ(SingleInstanceLock::AskHolderToShow(name, 1), Answer::NoAnswer) << "copy " << copy;
    EXPECT_TRUE(holder.AnswerShowRequests([] { return true; })) << "the requests that were queued are taken";
}

TEST_F(SingleInstanceLockTest, SquattedOrStaleNameIsReplacedByTheHolderWithALogLine)
{
    using Answer = SingleInstanceLock::ShowAnswer;
    {
        SingleInstanceLock first;
        ASSERT_EQ(first.Acquire(name), SingleInstanceLock::Result::Acquired);
    }
    const std::string path = SingleInstanceLock::ShowSocketPath(name);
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
        EXPECT_EQ(SingleInstanceLock::AskHolderToShow(name, 1), Answer::NoAnswer) << "copy " << copy;

    SetCompatLogSink([](const char* line) { g_compatLines.push_back(line); });
    g_compatLines.clear();
    {
        SingleInstanceLock holder;
        ASSERT_EQ(holder.Acquire(name), SingleInstanceLock::Result::Acquired);
        std::thread copy([&] { EXPECT_EQ(SingleInstanceLock::AskHolderToShow(name, 60000), Answer::Shown); });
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
    EXPECT_EQ(SingleInstanceLock::AskHolderToShow(name, 60000), Answer::NoHolder);
    unlink(path.c_str());
}

// The show socket lies where only the player can reach it: another user cannot send requests.
TEST_F(SingleInstanceLockTest, AnotherUserCannotReachTheShowSocket)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "taking another user's identity needs root";
    SingleInstanceLock holder;
    ASSERT_EQ(holder.Acquire(name), SingleInstanceLock::Result::Acquired);
    const std::string path = SingleInstanceLock::ShowSocketPath(name);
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
        _exit(refused && SingleInstanceLock::AskHolderToShow(name, 1)
                             == SingleInstanceLock::ShowAnswer::NoHolder ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(other, &status, 0), other);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the other user reached the socket; 2: no other identity";
    EXPECT_FALSE(holder.AnswerShowRequests([] { return true; }));
}

TEST_F(SingleInstanceLockTest, NamesThatAreNoPlainFileNameFail)
{
    for (const std::string bad : {"", "..", "a/b", "/tmp/x"})
    {
        SingleInstanceLock lock;
        EXPECT_EQ(lock.Acquire(bad), SingleInstanceLock::Result::Failed) << bad;
    }
}

TEST_F(SingleInstanceLockTest, LockFileLivesInTheRuntimeFolder)
{
    char folder[] = "/tmp/hv50runtimeXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    const std::string savedValue = saved ? saved : "";
    setenv("XDG_RUNTIME_DIR", folder, 1);
    {
        SingleInstanceLock lock;
        EXPECT_EQ(lock.Acquire(name), SingleInstanceLock::Result::Acquired);
        EXPECT_EQ(access((std::string(folder) + "/" + name).c_str(), F_OK), 0);
    }
    EXPECT_NE(access((std::string(folder) + "/" + name).c_str(), F_OK), 0) << "nothing is left behind";
    setenv("XDG_RUNTIME_DIR", "relative/folder", 1);
    EXPECT_EQ(SingleInstanceLock::RuntimeFolder(), "/tmp");
    if (saved)
        setenv("XDG_RUNTIME_DIR", savedValue.c_str(), 1);
    else
        unsetenv("XDG_RUNTIME_DIR");
    rmdir(folder);
}

} // namespace
} // namespace HV50
