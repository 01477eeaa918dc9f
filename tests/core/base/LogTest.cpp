#include "core/base/Log.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace HV50
{
namespace
{

const std::regex kTimeStamp(R"([A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9]\d \d\d:\d\d:\d\d \d{4}: )");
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

// The message part of a log line, or "<bad>" when the time stamp is not where it belongs.
std::string MessageOf(const std::string& line)
{
    std::smatch stamp;
    if (!std::regex_search(line, stamp, kTimeStamp, std::regex_constants::match_continuous))
        return "<bad>";
    return stamp.suffix();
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
    EXPECT_NE(access((m_folder + "/logfile.txt").c_str(), F_OK), 0);
}

// ctime text is always 24 characters, so a line is 24 + ": " + message + line feed.
constexpr std::size_t kStampSize = 26;

TEST_F(LogTest, PastTheLimitTheNextLineGoesBehindTheBannerAtTheMiddle)
{
    const std::string filler(128 - kStampSize - 1, 'x'); // 128-byte lines: 800 fill 102400 exactly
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

} // namespace
} // namespace HV50
