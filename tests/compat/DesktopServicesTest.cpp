#include "compat/Clipboard.h"
#include "compat/SingleInstanceLock.h"
#include "compat/UrlOpener.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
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
        std::atomic<int> asked{0};
        std::vector<Answer> heard(2, Answer::NoHolder);
        std::vector<std::thread> copies;
        for (Answer& answer : heard)
            copies.emplace_back(
                [&]
                {
                    ++asked;
                    answer = SingleInstanceLock::AskHolderToShow(name, 5000);
                });
        while (asked < 2)
            std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(100)); // both have connected
        int shows = 0;
        EXPECT_TRUE(holder.AnswerShowRequests(
            [&]
            {
                ++shows;
                return test.windowShown;
            }));
        for (std::thread& copy : copies)
            copy.join();
        EXPECT_EQ(shows, 1) << "both requests were taken at once";
        EXPECT_EQ(heard, std::vector<Answer>(2, test.heard));
    }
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
