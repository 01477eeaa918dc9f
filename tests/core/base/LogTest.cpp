#include "core/base/Log.h"

#include "compat/CompatLog.h"
#include "compat/TerminationSignals.h"

#include <cctype>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace HV50
{
namespace
{

// The shape of a ctime stamp and the separator: "Tue Dec 14 10:04:59 2010: ", where A is an
// upper-case letter, a a lower-case one, 9 a digit, _ a blank or a digit.
constexpr char kTimeStampShape[] = "Aaa Aaa _9 99:99:99 9999: ";
constexpr char kBanner[] = "\n\n\n\n ****************** LOG WRAP AROUND ******************\n\n\n\n";

class LogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/hv50-log-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_root = pattern;
        m_folder = m_root + "/logs";
        InitLog(m_folder.c_str());
    }

    void TearDown() override
    {
        InitLog(nullptr);
        std::system(("rm -rf '" + m_root + "'").c_str());
    }

    std::string Contents() const
    {
        std::ifstream file(m_folder + "/logfile.txt", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }

    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        std::istringstream text(Contents());
        for (std::string line; std::getline(text, line);)
            lines.push_back(line);
        return lines;
    }

    std::string m_root;
    std::string m_folder;
};

// The writing end of a pipe nobody reads, filled up: the next write to it waits for ever.
int FullPipe()
{
    int ends[2];
    if (pipe(ends) != 0)
        return -1;
    fcntl(ends[1], F_SETFL, O_NONBLOCK);
    const std::string page(4096, 'x');
    while (write(ends[1], page.data(), page.size()) > 0)
        ;
    while (write(ends[1], "x", 1) > 0)
        ;
    fcntl(ends[1], F_SETFL, 0);
    return ends[1];
}

// The message part of a log line, or "<bad>" when the time stamp is not where it belongs.
std::string MessageOf(const std::string& line)
{
    const std::string shape = kTimeStampShape;
    if (line.size() < shape.size())
        return "<bad>";
    for (std::size_t i = 0; i < shape.size(); ++i)
    {
        const unsigned char c = static_cast<unsigned char>(line[i]);
        const bool fits = shape[i] == 'A'   ? std::isupper(c) != 0
                          : shape[i] == 'a' ? std::islower(c) != 0
                          : shape[i] == '9' ? std::isdigit(c) != 0
                          : shape[i] == '_' ? c == ' ' || std::isdigit(c) != 0
                                            : c == static_cast<unsigned char>(shape[i]);
        if (!fits)
            return "<bad>";
    }
    return line.substr(shape.size());
}

TEST_F(LogTest, LinesAreTimeStampedAndTheMessageIsWrittenLiterally)
{
    EXPECT_EQ(GetLogPath(), (m_folder + "/logfile.txt").c_str());
    Log("first");
    Log("100%d done %s %%");
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(MessageOf(lines[0]), "first");
    EXPECT_EQ(MessageOf(lines[1]), "100%d done %s %%");
    EXPECT_EQ(Contents().back(), '\n');
}

TEST_F(LogTest, StartingTheLogAgainDeletesThePreviousRun)
{
    Log("old run");
    InitLog(m_folder.c_str());
    Log("new run");
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(MessageOf(lines[0]), "new run");
}

TEST_F(LogTest, LoggingOffWritesNothing)
{
    InitLog(nullptr);
    EXPECT_EQ(GetLogPath(), "");
    Log("nobody hears this");
    EXPECT_EQ(Contents(), "") << "the file taken at the start stays empty";

    std::system(("rm -rf '" + m_folder + "'").c_str());
    Log("nobody hears this either");
    EXPECT_NE(access(m_folder.c_str(), F_OK), 0) << "nothing is created";
}

// ctime text is always 24 characters, so a line is 24 + ": " + message + line feed.
constexpr std::size_t kStampSize = 26;

TEST_F(LogTest, PastTheLimitTheNextLineGoesBehindTheBannerAtTheMiddle)
{
    // 128-byte lines: 800 fill 102400 exactly. Two kinds in turn, as repeats are not written.
    const std::string fillers[2] = {std::string(128 - kStampSize - 1, 'x'), std::string(128 - kStampSize - 1, 'y')};
    for (int i = 0; i < 800; ++i)
        Log(fillers[i % 2].c_str());
    ASSERT_EQ(Contents().size(), 102400u);

    Log("at the limit"); // the offset is 102400, not past it: appended
    EXPECT_EQ(Contents().find("at the limit"), 102400 + kStampSize);
    const std::string full = Contents();

    Log("after the wrap");
    Log("and one more");
    const std::string wrapped = Contents();
    EXPECT_EQ(wrapped.size(), full.size()) << "older bytes past the new end stay in place";
    EXPECT_EQ(wrapped.compare(0, 51200, full, 0, 51200), 0) << "the first 51200 bytes are kept";
    const std::string banner = kBanner;
    ASSERT_EQ(wrapped.compare(51200, banner.size(), banner), 0);
    std::istringstream rest(wrapped.substr(51200 + banner.size()));
    std::string line;
    std::getline(rest, line);
    EXPECT_EQ(MessageOf(line), "after the wrap");
    std::getline(rest, line);
    EXPECT_EQ(MessageOf(line), "and one more");

    // Filling up again wraps again, back to the same place.
    std::size_t offset = 51200 + banner.size() + 2 * kStampSize + 14 + 12 + 2;
    for (int i = 0; offset <= 102400; offset += 128, ++i)
        Log(fillers[i % 2].c_str());
    Log("second wrap");
    const std::string again = Contents();
    ASSERT_EQ(again.compare(51200, banner.size(), banner), 0);
    EXPECT_EQ(again.find("second wrap"), 51200 + banner.size() + kStampSize);
}

// One message cannot fill the disk: past 4 KiB it is cut, at a character boundary, and the line
// says how much was cut.
TEST_F(LogTest, ALongMessageIsCutWithAMarkOfHowMuchWasCut)
{
    const std::string accent = "\xc3\xa9"; // two bytes of UTF-8
    struct Case
    {
        std::string message;
        std::string written;
    };
    const Case cases[] = {
        {std::string(4096, 'a'), std::string(4096, 'a')},
        {std::string(100000, 'b'), std::string(4096, 'b') + " [... 95904 more bytes cut]"},
        {std::string(4095, 'c') + accent + "dd", std::string(4095, 'c') + " [... 4 more bytes cut]"},
        {std::string(4094, 'e') + accent + "ff", std::string(4094, 'e') + accent + " [... 2 more bytes cut]"},
    };
    for (const Case& c : cases)
        Log(c.message.c_str());
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), std::size(cases));
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(MessageOf(lines[i]), cases[i].written) << i;
}

// An error every frame writes one line and then a count, not a line per frame.
TEST_F(LogTest, RepeatsOfALineAreCountedNotWrittenAgain)
{
    for (int i = 0; i < 500; ++i)
        Log("Effect fails");
    Log("Other");
    Log("Effect fails");
    Log("Effect fails");
    Log("Once");
    Log("Twice");
    Log("Twice");
    InitLog(nullptr); // a count still open goes out before the log ends
    std::vector<std::string> messages;
    for (const std::string& line : Lines())
        messages.push_back(MessageOf(line));
    EXPECT_EQ(messages, (std::vector<std::string>{"Effect fails", "[the line before came 499 more times]", "Other",
                                                  "Effect fails", "[the line before came once more]", "Once",
                                                  "Twice", "[the line before came once more]"}));
}

TEST_F(LogTest, LinesFromSeveralThreadsNeverMix)
{
    constexpr int kThreads = 4;
    constexpr int kLines = 150;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [t]
            {
                for (int i = 0; i < kLines; ++i)
                    Log(TString::Printf("thread %d line %d", t, i));
            });
    for (std::thread& thread : threads)
        thread.join();

    std::set<std::string> messages;
    for (const std::string& line : Lines())
        messages.insert(MessageOf(line));
    EXPECT_EQ(messages.size(), size_t(kThreads * kLines));
    EXPECT_EQ(messages.count("<bad>"), 0u);
    EXPECT_EQ(messages.count("thread 3 line 149"), 1u);
}

TEST_F(LogTest, LinesLoggedBeforeTheLogStartsAreWrittenFirst)
{
    EXPECT_FALSE(InitLog("")) << "no folder: the log waits for one";
    EXPECT_EQ(GetLogPath(), "");
    Log("before the start");
    Log("also before");
    ASSERT_TRUE(InitLog(m_folder.c_str()));
    Log("after the start");
    std::vector<std::string> messages;
    for (const std::string& line : Lines())
        messages.push_back(MessageOf(line));
    EXPECT_EQ(messages, (std::vector<std::string>{"before the start", "also before", "after the start"}));
}

// Another running copy holds "logfile.txt" (its lock is taken here on a file description of
// its own); a link in the folder is neither followed nor removed. This copy writes to the next
// free name and leaves both alone.
TEST_F(LogTest, EachRunningCopyWritesItsOwnLog)
{
    InitLog(nullptr);
    const std::string outside = m_root + "/outside.txt";
    std::ofstream(outside) << "not the engine's\n";
    std::ofstream(m_folder + "/logfile.txt") << "the other copy's line\n";
    ASSERT_EQ(symlink(outside.c_str(), (m_folder + "/logfile-2.txt").c_str()), 0);
    const int otherCopy = open((m_folder + "/logfile.txt").c_str(), O_RDWR);
    ASSERT_GE(otherCopy, 0);
    ASSERT_EQ(flock(otherCopy, LOCK_EX | LOCK_NB), 0);

    ASSERT_TRUE(InitLog(m_folder.c_str()));
    EXPECT_EQ(GetLogPath(), (m_folder + "/logfile-3.txt").c_str());
    Log("this copy");
    close(otherCopy);

    EXPECT_EQ(Contents(), "the other copy's line\n");
    std::ifstream third(m_folder + "/logfile-3.txt");
    std::string line;
    std::getline(third, line);
    EXPECT_EQ(MessageOf(line), "this copy");
    std::ifstream link(outside);
    std::getline(link, line);
    EXPECT_EQ(line, "not the engine's");
}

// A log name that is also the name of another file (a hard link, as a folder restored from a
// copy may hold) is set aside rather than emptied: the other file keeps its bytes under all its
// names, and the log starts anew under its own.
TEST_F(LogTest, ALogNameSharedWithAnotherFileIsSetAsideNotEmptied)
{
    InitLog(nullptr);
    const std::string player = m_folder + "/prefsdb.dat";
    std::ofstream(player) << "the player's preferences\n";
    unlink((m_folder + "/logfile.txt").c_str());
    ASSERT_EQ(link(player.c_str(), (m_folder + "/logfile.txt").c_str()), 0);

    ASSERT_TRUE(InitLog(m_folder.c_str()));
    EXPECT_EQ(GetLogPath(), (m_folder + "/logfile.txt").c_str());
    Log("this run");

    for (const std::string& name : {player, m_folder + "/logfile.txt.bad"})
    {
        std::ifstream kept(name);
        std::string line;
        std::getline(kept, line);
        EXPECT_EQ(line, "the player's preferences") << name;
    }
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(MessageOf(lines[0]), "this run");
}

TEST_F(LogTest, WithoutAWritableFolderTheLogGoesToStandardError)
{
    InitLog(nullptr);
    const std::string notAFolder = m_root + "/file";
    std::ofstream(notAFolder) << "a file where a folder should be\n";
    EXPECT_FALSE(InitLog(notAFolder.c_str()));
    EXPECT_FALSE(InitLog((notAFolder + "/below").c_str()));
    EXPECT_EQ(GetLogPath(), "");
    Log("kept for stderr");

    testing::internal::CaptureStderr();
    LogToStandardError();
    LogError("Settings: cannot read settings.xml");
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find(": kept for stderr\n"), std::string::npos) << errors;
    EXPECT_NE(errors.find(": Settings: cannot read settings.xml\n"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("Settings: cannot read settings.xml"),
              errors.rfind("Settings: cannot read settings.xml"))
        << "written once";
}

TEST_F(LogTest, ErrorsGoToTheLogAndToStandardError)
{
    testing::internal::CaptureStderr();
    LogError("Settings: cannot read settings.xml");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Settings: cannot read settings.xml\n");
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(MessageOf(lines[0]), "Settings: cannot read settings.xml");
}

// The last line of a thread that ends the process goes after the others, and to stderr as an
// error does; a stderr nobody reads makes it wait for nothing. The child stands in for such a
// process; an alarm ends it should the line wait.
TEST_F(LogTest, TheLastLineGoesToTheEndOfTheFileAndToStandardErrorWithoutWaiting)
{
    Log("first");
    testing::internal::CaptureStderr();
    LogLastLine("last words");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "last words\n");
    EXPECT_EXIT(
        {
            alarm(10);
            dup2(FullPipe(), STDERR_FILENO);
            LogLastLine("unread on stderr");
            _exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    std::vector<std::string> messages;
    for (const std::string& line : Lines())
        messages.push_back(MessageOf(line));
    EXPECT_EQ(messages, (std::vector<std::string>{"first", "last words", "unread on stderr"}));
}

// An error whose stderr copy cannot be written (a pipe nobody reads) keeps no other line waiting.
TEST_F(LogTest, AnErrorStuckOnStandardErrorHoldsUpNoOtherLine)
{
    EXPECT_EXIT(
        {
            alarm(10);
            dup2(FullPipe(), STDERR_FILENO);
            std::thread([] { LogError("stuck on stderr"); }).detach();
            while (Contents().find("stuck on stderr") == std::string::npos)
                usleep(1000);
            Log("another thread's line");
            _exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_NE(Contents().find("another thread's line"), std::string::npos);
}

// The termination watcher ends the process while the main thread is stuck in the log: holding
// its lock in a write to a stderr nobody reads, or writing an error there. Its line still reaches
// the log file when there is one. An alarm (another signal) ends a child whose watcher waits.
TEST_F(LogTest, TheTerminationWatcherEndsTheProcessWhileTheLogIsStuck)
{
    const auto stuckTerminated = [](bool logToStandardError)
    {
        alarm(10);
        CatchTerminationSignals();
        WatchTerminationDeadline(100, 300);
        SetCompatLogSink([](const char* line) { Log(line); });
        SetCompatLastLineSink(&LogLastLine);
        if (logToStandardError)
            LogToStandardError();
        dup2(FullPipe(), STDERR_FILENO);
        std::raise(SIGTERM);
        if (logToStandardError)
            Log("written to stderr under the log's lock");
        else
            LogError("copied to stderr");
        _exit(1);
    };
    EXPECT_EXIT(stuckTerminated(true), ::testing::KilledBySignal(SIGTERM), "");
    EXPECT_EXIT(stuckTerminated(false), ::testing::KilledBySignal(SIGTERM), "");
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 2u) << Contents();
    EXPECT_EQ(MessageOf(lines[0]), "copied to stderr");
    EXPECT_EQ(MessageOf(lines[1]).rfind("Ending on signal 15 (Terminated): the main thread had not begun the "
                                        "shutdown ",
                                        0),
              0u)
        << lines[1];
}

} // namespace
} // namespace HV50
