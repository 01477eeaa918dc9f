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
#include <sys/resource.h>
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

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// The messages of the log lines in a text.
std::vector<std::string> Messages(const std::string& text)
{
    std::vector<std::string> messages;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        messages.push_back(MessageOf(line));
    return messages;
}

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

    std::string Contents() const { return ReadFile(m_folder + "/logfile.txt"); }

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
    // 128-byte lines: 800 fill 102400 exactly.
    const std::string filler(128 - kStampSize - 1, 'x');
    for (int i = 0; i < 800; ++i)
        Log(filler.c_str());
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
    for (; offset <= 102400; offset += 128)
        Log(filler.c_str());
    Log("second wrap");
    const std::string again = Contents();
    ASSERT_EQ(again.compare(51200, banner.size(), banner), 0);
    EXPECT_EQ(again.find("second wrap"), 51200 + banner.size() + kStampSize);
}

// A line longer than the half of the file kept behind the wrap-around banner could not fit there:
// it is cut, at a character boundary no more than three bytes back, and says how much was cut.
TEST_F(LogTest, AMessageTooLongForTheWrapIsCutWithAMarkOfHowMuchWasCut)
{
    constexpr std::size_t kBound = 51200;
    const std::string accent = "\xc3\xa9";       // two bytes of UTF-8
    const std::string clef = "\xf0\x9d\x84\x9e"; // four
    struct Case
    {
        std::string message;
        std::string written;
    };
    const Case cases[] = {
        {std::string(5000, 'a'), std::string(5000, 'a')},
        {std::string(kBound, 'b'), std::string(kBound, 'b')},
        {std::string(100000, 'c'), std::string(kBound, 'c') + " [... 48800 more bytes cut]"},
        {std::string(kBound - 1, 'd') + accent + "dd",
         std::string(kBound - 1, 'd') + " [... 4 more bytes cut]"},
        {std::string(kBound - 2, 'e') + accent + "ee",
         std::string(kBound - 2, 'e') + accent + " [... 2 more bytes cut]"},
        {std::string(kBound - 1, 'f') + clef, std::string(kBound - 1, 'f') + " [... 4 more bytes cut]"},
        {std::string(kBound - 3, 'g') + clef, std::string(kBound - 3, 'g') + " [... 4 more bytes cut]"},
        // Continuation bytes with no character start near the cut: cut at the bound itself.
        {std::string(kBound + 10, '\x80'), std::string(kBound, '\x80') + " [... 10 more bytes cut]"},
        {"tag=" + std::string(kBound, '\xa9'),
         "tag=" + std::string(kBound - 4, '\xa9') + " [... 4 more bytes cut]"},
    };
    for (const Case& c : cases)
    {
        InitLog(m_folder.c_str());
        Log(c.message.c_str());
        const std::vector<std::string> lines = Lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(MessageOf(lines[0]), c.written) << c.message.substr(0, 8) << " of " << c.message.size();
    }
}

// An error every frame writes a line every frame: each keeps its own time, and none is left
// pending when the process ends at once.
TEST_F(LogTest, EveryCallWritesItsLine)
{
    const auto logged = [this](int count)
    {
        return Messages(Contents()) ==
               std::vector<std::string>(count, "Script error: attempt to index a nil value");
    };
    for (int i = 0; i < 500; ++i)
        Log("Script error: attempt to index a nil value");
    EXPECT_TRUE(logged(500));

    InitLog(m_folder.c_str());
    EXPECT_DEATH(
        {
            Log("Script error: attempt to index a nil value");
            Log("Script error: attempt to index a nil value");
            std::abort();
        },
        "");
    EXPECT_TRUE(logged(2));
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

TEST_F(LogTest, LinesLoggedBeforeTheLogStartsGoToStandardErrorOnly)
{
    testing::internal::CaptureStderr();
    EXPECT_FALSE(InitLog("")) << "no folder: the log goes to stderr";
    EXPECT_EQ(GetLogPath(), "");
    Log("before the start");
    LogError("an error before the start");
    ASSERT_TRUE(InitLog(m_folder.c_str()));
    Log("after the start");
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Messages(errors), (std::vector<std::string>{"before the start", "an error before the start"}))
        << errors;
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(MessageOf(lines[0]), "after the start");
}

// Another running copy holds "logfile.txt" (its lock is taken here on a file description of
// its own). This copy writes to the next free name and leaves the other copy's log alone.
TEST_F(LogTest, EachRunningCopyWritesItsOwnLog)
{
    InitLog(nullptr);
    std::ofstream(m_folder + "/logfile.txt") << "the other copy's line\n";
    const int otherCopy = open((m_folder + "/logfile.txt").c_str(), O_RDWR);
    ASSERT_GE(otherCopy, 0);
    ASSERT_EQ(flock(otherCopy, LOCK_EX | LOCK_NB), 0);

    ASSERT_TRUE(InitLog(m_folder.c_str()));
    EXPECT_EQ(GetLogPath(), (m_folder + "/logfile-2.txt").c_str());
    Log("this copy");
    close(otherCopy);

    EXPECT_EQ(Contents(), "the other copy's line\n");
    EXPECT_EQ(Messages(ReadFile(m_folder + "/logfile-2.txt")), std::vector<std::string>{"this copy"});
}

// What may stand at the log's name, beside the player's file "prefsdb.dat" in the same folder.
enum class TAtLogName
{
    Nothing,
    PreviousLog,
    LinkToPlayerFile,
    LinkToNowhere,
    SecondNameOfPlayerFile,
};

constexpr char kPlayerBytes[] = "the player's preferences\n";

// Puts the thing at the name in one rename, as a swap while the program runs would.
void Place(TAtLogName kind, const std::string& folder, const std::string& name)
{
    const std::string player = folder + "/prefsdb.dat";
    const std::string made = folder + "/made.tmp";
    switch (kind)
    {
    case TAtLogName::Nothing:
        unlink(name.c_str());
        return;
    case TAtLogName::PreviousLog:
        std::ofstream(made) << "Mon Jan  1 00:00:00 2024: the previous run\n";
        break;
    case TAtLogName::LinkToPlayerFile:
        ASSERT_EQ(symlink(player.c_str(), made.c_str()), 0);
        break;
    case TAtLogName::LinkToNowhere:
        ASSERT_EQ(symlink((folder + "/nowhere").c_str(), made.c_str()), 0);
        break;
    case TAtLogName::SecondNameOfPlayerFile:
        ASSERT_EQ(link(player.c_str(), made.c_str()), 0);
        break;
    }
    ASSERT_EQ(rename(made.c_str(), name.c_str()), 0);
}

bool IsPlainFileOfOneName(const std::string& path)
{
    struct stat status
    {
    };
    return lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && status.st_nlink == 1;
}

// The previous run's log is started anew; a link is removed, never followed; a second name of
// another file (as a folder restored from a copy may hold) is set aside, not emptied.
TEST_F(LogTest, TheLogStartsAnewWhateverStandsAtItsName)
{
    const struct
    {
        TAtLogName kind;
        bool setAside;
    } cases[] = {
        {TAtLogName::Nothing, false},
        {TAtLogName::PreviousLog, false},
        {TAtLogName::LinkToPlayerFile, false},
        {TAtLogName::LinkToNowhere, false},
        {TAtLogName::SecondNameOfPlayerFile, true},
    };
    for (const auto& c : cases)
    {
        const std::string folder = m_root + "/case" + std::to_string(static_cast<int>(c.kind));
        const std::string name = folder + "/logfile.txt";
        mkdir(folder.c_str(), 0755);
        std::ofstream(folder + "/prefsdb.dat") << kPlayerBytes;
        Place(c.kind, folder, name);

        ASSERT_TRUE(InitLog(folder.c_str()));
        Log("this run");

        const int kind = static_cast<int>(c.kind);
        EXPECT_EQ(GetLogPath(), name.c_str()) << kind;
        EXPECT_TRUE(IsPlainFileOfOneName(name)) << kind;
        EXPECT_EQ(Messages(ReadFile(name)), std::vector<std::string>{"this run"}) << kind;
        EXPECT_EQ(ReadFile(folder + "/prefsdb.dat"), kPlayerBytes) << kind;
        EXPECT_EQ(access((name + ".bad").c_str(), F_OK) == 0, c.setAside) << kind;
        EXPECT_EQ(access((folder + "/nowhere").c_str(), F_OK), -1) << kind << ": a link is not followed";
    }
}

// The log's name becomes another file while the program runs: a second name or a link of the
// player's file (one rename does it), or a second name is given to the log itself. The next line
// goes into a log made anew, which says where the other file went; the player's file and the
// other name keep their bytes.
TEST_F(LogTest, ALogNameThatBecomesAnotherFileIsSetAsideAndTheLogMadeAnew)
{
    const TAtLogName kinds[] = {TAtLogName::SecondNameOfPlayerFile, TAtLogName::LinkToPlayerFile,
                                TAtLogName::Nothing, TAtLogName::PreviousLog};
    for (const TAtLogName kind : kinds)
    {
        const std::string folder = m_root + "/case" + std::to_string(static_cast<int>(kind));
        const std::string name = folder + "/logfile.txt";
        mkdir(folder.c_str(), 0755);
        std::ofstream(folder + "/prefsdb.dat") << kPlayerBytes;
        ASSERT_TRUE(InitLog(folder.c_str()));
        Log("before");
        Place(kind, folder, name);
        Log("after");
        Log("and after");

        std::vector<std::string> expected = {"after", "and after"};
        if (kind != TAtLogName::Nothing)
            expected.insert(expected.begin(),
                            "Log: " + name + " had become another file while the program ran; " +
                                "that file is now " + name + ".bad and the log starts anew");
        EXPECT_EQ(Messages(ReadFile(name)), expected) << static_cast<int>(kind);
        EXPECT_TRUE(IsPlainFileOfOneName(name)) << static_cast<int>(kind);
        EXPECT_EQ(ReadFile(folder + "/prefsdb.dat"), kPlayerBytes) << static_cast<int>(kind);
        if (kind == TAtLogName::PreviousLog)
        {
            EXPECT_NE(ReadFile(name + ".bad").find("the previous run"), std::string::npos);
        }
    }

    // A second name of the log itself: that name keeps what it had.
    const std::string other = m_folder + "/copy.txt";
    ASSERT_TRUE(InitLog(m_folder.c_str()));
    Log("before");
    const std::string before = Contents();
    ASSERT_EQ(link((m_folder + "/logfile.txt").c_str(), other.c_str()), 0);
    Log("after");
    EXPECT_EQ(ReadFile(other), before);
    EXPECT_EQ(ReadFile(m_folder + "/logfile.txt.bad"), before);
    EXPECT_EQ(Messages(Contents()),
              (std::vector<std::string>{
                  "Log: " + m_folder +
                      "/logfile.txt had become another file while the program ran; that file is now " +
                      m_folder + "/logfile.txt.bad and the log starts anew",
                  "after"}));
}

// A full disk (here the process's file size limit) hides no line: what the file cannot take goes
// to stderr, an error once. The child reads its stderr back through a pipe, which the limit does
// not bound, and leaves it in a file.
TEST_F(LogTest, LinesTheFileCannotTakeGoToStandardError)
{
    Log("first");
    const std::string errorsPath = m_root + "/stderr.txt";
    EXPECT_EXIT(
        {
            int ends[2];
            if (pipe(ends) != 0 || dup2(ends[1], STDERR_FILENO) < 0)
                _exit(1);
            close(ends[1]);
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{};
            getrlimit(RLIMIT_FSIZE, &limit);
            rlimit full = limit;
            full.rlim_cur = 100;
            setrlimit(RLIMIT_FSIZE, &full);
            Log(std::string(200, 'x').c_str());
            LogError("Save: gave up saving prefsdb.dat; its changes are lost");
            setrlimit(RLIMIT_FSIZE, &limit);
            close(STDERR_FILENO);
            std::string errors;
            char buffer[4096];
            for (ssize_t size; (size = read(ends[0], buffer, sizeof(buffer))) > 0;)
                errors.append(buffer, static_cast<std::size_t>(size));
            std::ofstream(errorsPath) << errors;
            _exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(Messages(ReadFile(errorsPath)),
              (std::vector<std::string>{std::string(200, 'x'),
                                        "Save: gave up saving prefsdb.dat; its changes are lost"}));
    EXPECT_EQ(MessageOf(Lines().at(0)), "first");
}

TEST_F(LogTest, WithoutAWritableFolderTheLogGoesToStandardError)
{
    InitLog(nullptr);
    const std::string notAFolder = m_root + "/file";
    std::ofstream(notAFolder) << "a file where a folder should be\n";
    testing::internal::CaptureStderr();
    EXPECT_FALSE(InitLog(notAFolder.c_str()));
    EXPECT_FALSE(InitLog((notAFolder + "/below").c_str()));
    EXPECT_EQ(GetLogPath(), "");
    Log("while no folder holds the log");
    LogToStandardError();
    LogError("Settings: cannot read settings.xml");
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find(": while no folder holds the log\n"), std::string::npos) << errors;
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
