/*
 * Runs the metrics upload against a small HTTP server on the loopback address and checks what
 * arrives there, what stays in the player's metrics file and what is logged. An exit first fetches
 * the posting settings with a GET; if these allow it, whole lines from the file go out in one POST
 * and are removed once the server accepts them. The fixture holds the canned answers, which the
 * server's handler reads under a mutex while the test waits in the client call. The last test
 * checks the cutting of the upload by itself, without a server.
 */
#include "core/state/MetricsPosts.h"

#include "compat/TerminationSignals.h"
#include "core/base/Settings.h"
#include "core/net/UrlEncode.h"
#include "core/state/TGameState.h"
#include "core/state/TGlimmarkHandler.h"
#include "tests/core/net/LoopbackServer.h"
#include "tests/core/state/PlayerRecordsTest.h"
#include "tests/core/state/RecordingGameStateHost.h"

#include <chrono>
#include <ctime>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace HV50
{
namespace
{

using namespace std::chrono_literals;

// The local date, days from today, as YYYYMMDD.
int LocalDate(int days)
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The day may run past the month's end here; mktime brings it back into range, so day 31 plus
    // 1 becomes the 1st of the next month.
    local.tm_mday += days;
    local.tm_hour = 12; // away from a daylight-saving edge
    std::mktime(&local);
    // tm_year counts from 1900 and tm_mon from 0, so 130, 2 and 7 give 20300000 + 300 + 7 =
    // 20300307.
    return (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
}

std::string SettingsReply(const std::string& until)
{
    return "<settings><disablepostmetrics until=\"" + until + "\"/></settings>";
}

// A reporting server on 127.0.0.1 named by "site", with the game's identity in the settings.
class MetricsPostsTest : public PlayerRecordsTest
{
protected:
    void SetUp() override
    {
        PlayerRecordsTest::SetUp();
        // A proxy named in the environment could otherwise receive the requests meant for the
        // loopback server.
        setenv("no_proxy", "127.0.0.1", 1);
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // its server.
        ASSERT_TRUE(m_server.IsListening());
        SetSetting("postmetrics", "1");
        SetSetting("site", m_server.Url("").c_str());
        SetSetting("gamename", "manor");
        SetSetting("kvgamehandle", "manor-kv");
        SetSetting("version", "1.2");
        SetSetting("portalname", "web");
        SetSetting("computerid", "c0ffee");
        std::filesystem::create_directories(m_folder / "user");
    }

    void Reply(const std::string& settingsBody, int postStatus, bool silent = false)
    {
        // The server answers on a thread of its own, so the three values change together under the
        // lock its handler takes.
        std::lock_guard lock(m_mutex);
        m_settingsBody = settingsBody;
        m_postStatus = postStatus;
        m_silent = silent;
    }

    std::vector<std::string> Targets() const
    {
        std::vector<std::string> targets;
        for (const LoopbackServer::Request& request : m_server.Requests())
            targets.push_back(request.method + " " + request.target);
        return targets;
    }

    std::string PostBody() const
    {
        for (const LoopbackServer::Request& request : m_server.Requests())
        {
            if (request.method == "POST")
                return request.body;
        }
        return "<none>";
    }

    // The game field comes from kvgamehandle, whereas the settings request names gamename. Only
    // the data is encoded here, as the other values hold no reserved characters.
    static std::string ExpectedBody(const std::string& guid, const std::string& data)
    {
        return "game=manor-kv&game_version=1.2&game_variant=linux&portalname=web&guid=" + guid +
               "&game_data=" + UrlEncode(data.c_str()).c_str();
    }

    // The mutex and the answers are declared before m_server because its handler uses them:
    // members are destroyed in reverse order, so the server goes first.
    std::mutex m_mutex;
    std::string m_settingsBody = "<settings/>";
    int m_postStatus = 200;
    bool m_silent = false;
    int m_postDelayMs = 0;
    LoopbackServer m_server{[this](const LoopbackServer::Request& request)
                            {
                                std::lock_guard lock(m_mutex);
                                LoopbackServer::Reply reply;
                                reply.silent = m_silent;
                                if (request.method == "GET")
                                    reply.body = m_settingsBody;
                                else
                                {
                                    reply.status = m_postStatus;
                                    reply.delayMs = m_postDelayMs;
                                }
                                return reply;
                            }};
};

TEST_F(MetricsPostsTest, SettingsFileSwitchesPostingOff)
{
    EXPECT_FALSE(IsPostMetricsDisabled()); // no file
    const struct
    {
        std::string until;
        bool disabled;
    } cases[] = {
        {"-1", true},
        {std::to_string(LocalDate(0)), false},
        {std::to_string(LocalDate(1)), true},
        {"0", false},
        {"", false},
    };
    // The day named by until is itself open again: today's date no longer blocks, tomorrow's does,
    // and -1 blocks without being a date.
    for (const auto& test : cases)
    {
        m_folder.Write("user/postsettings.xml", SettingsReply(test.until));
        EXPECT_EQ(IsPostMetricsDisabled(), test.disabled) << test.until;
        // With false the answer comes from the file alone, as the empty request list at the end
        // proves, and it is the opposite of the check above.
        EXPECT_EQ(FetchPostSettings(false), !test.disabled) << test.until;
    }
    m_folder.Write("user/postsettings.xml", "<settings><other until=\"-1\"/></settings>");
    EXPECT_FALSE(IsPostMetricsDisabled());
    m_folder.Write("user/postsettings.xml", "not xml <<<");
    EXPECT_FALSE(IsPostMetricsDisabled());
    EXPECT_TRUE(m_server.Requests().empty());
}

TEST_F(MetricsPostsTest, PostingOffMeansNoRequestAndNoRecorder)
{
    ScopedGameStateHost host;
    SetSetting("postmetrics", "0");
    m_folder.Write("user/metrics.txt", "Record,1\r\n");
    PostMetricsAtExit();
    AddMetricsHandlerWhenWanted();
    EXPECT_STREQ(TGameState::Instance()->GetState("elapsed-time x").c_str(), ""); // no recorder
    // The glimmark setting brings in the recorder even though posting is off; the query then
    // answers with a number padded to 12 characters.
    SetSetting("glimmark", "1");
    AddMetricsHandlerWhenWanted();
    EXPECT_STREQ(TGameState::Instance()->GetState("elapsed-time x").c_str(), "           0");
    EXPECT_TRUE(m_server.Requests().empty());
}

TEST_F(MetricsPostsTest, ReplyAtShutdownThatDisablesPostingSuppressesTheUpload)
{
    m_folder.Write("user/metrics.txt", "Record,1\r\n");
    SetSetting("gamename", "Manor Tales"); // a blank in the name stays a valid address
    Reply(SettingsReply("-1"), 200);
    PostMetricsAtExit();
    EXPECT_EQ(Targets(), std::vector<std::string>{"GET /servlet/postSettings?game=Manor%20Tales"});
    EXPECT_EQ(FileBytes(UserFile("metrics.txt")), "Record,1\r\n");
}

TEST_F(MetricsPostsTest, PostCarriesWholeLinesAndAnAcceptedPostRemovesThem)
{
    std::string line(98, 'x');
    line += "\r\n"; // 100 bytes
    std::string metrics;
    // 700 lines make 70000 bytes, more than one post takes: 655 whole lines, 65500 bytes, go first
    // and 4500 remain for the next.
    for (int i = 0; i < 700; ++i)
        metrics += line;
    m_folder.Write("user/metrics.txt", metrics);

    Reply("<settings/>", 500);
    PostMetricsAtExit();
    EXPECT_EQ(Targets(),
              (std::vector<std::string>{"GET /servlet/postSettings?game=manor", "POST /servlet/exitStats"}));
    EXPECT_EQ(PostBody(), ExpectedBody("c0ffee", metrics.substr(0, 65500)));
    EXPECT_EQ(FileBytes(UserFile("metrics.txt")), metrics); // refused: everything kept

    Reply("<settings/>", 200);
    SetSetting("postmetricsid", "given-id");
    PostExitStats();
    EXPECT_EQ(FileBytes(UserFile("metrics.txt")), metrics.substr(65500));
    PostExitStats();
    EXPECT_EQ(FileBytes(UserFile("metrics.txt")), "");
    // Two came from the refused exit, GET and POST, then one POST from each direct call, which
    // fetches no settings.
    EXPECT_EQ(m_server.Requests().size(), 4u);
    EXPECT_EQ(m_server.Requests().back().body, ExpectedBody("given-id", metrics.substr(65500)));

    PostExitStats(); // an empty file posts nothing
    EXPECT_EQ(m_server.Requests().size(), 4u);
    EXPECT_TRUE(LogHas("PostMetrics{ game = 'manor-kv', game_version = '1.2', game_variant = 'linux', "
                       "portalname = 'web', guid = 'given-id' }"));
}

TEST_F(MetricsPostsTest, SilentServerDoesNotHoldTheExit)
{
    m_folder.Write("user/metrics.txt", "Record,1\r\n");
    Reply("<settings/>", 200, true);
    const auto start = std::chrono::steady_clock::now();
    PostExitStats();
    // The server gives no answer, so only the client's own time limit can end the call.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 8s);
    EXPECT_EQ(FileBytes(UserFile("metrics.txt")), "Record,1\r\n");
}

// A server slower than the settings fetch may wait: the post at exit still waits for its answer,
// so the server gets each record once and the file is emptied. The old budget, shared by both
// requests, abandoned such a post and sent its records again at every exit.
TEST_F(MetricsPostsTest, APostAnsweredWithinTheShutdownsDeadlineSendsEachRecordOnce)
{
    m_folder.Write("user/metrics.txt", "Record,1\r\nRecord,2\r\n");
    Reply("<settings/>", 200);
    m_postDelayMs = 2500;
    for (int exit = 0; exit < 2; ++exit)
        PostMetricsAtExit();
    // The second exit finds the file empty and stops after its settings request.
    EXPECT_EQ(Targets(),
              (std::vector<std::string>{"GET /servlet/postSettings?game=manor", "POST /servlet/exitStats",
                                        "GET /servlet/postSettings?game=manor"}));
    EXPECT_EQ(PostBody(), ExpectedBody("c0ffee", "Record,1\r\nRecord,2\r\n"));
    EXPECT_EQ(FileBytes(UserFile("metrics.txt")), "");
}

// A player waits for no server past the shutdown's deadline for requests, which the saves may
// have used up nearly all of: the shutdown then still ends with its own exit code (the watcher
// would end it otherwise). The records stay for the next exit.
TEST_F(MetricsPostsTest, ASilentServerHoldsTheExitNeverPastTheShutdownsDeadline)
{
    m_folder.Write("user/metrics.txt", "Record,1\r\n");
    Reply("<settings/>", 200, true);
    // The server's thread is already running, and forking a process with threads is fragile; this
    // style starts the test program afresh for the child instead.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    constexpr int endMs = 6000;
    // The second round enters the post with just 500 ms left before the deadline for requests.
    for (const bool savesTookTheirTime : {false, true})
    {
        // Exit code 7 is reached only if PostMetricsAtExit returns in time; _exit skips
        // destructors and exit handlers, so none of them can hold the child.
        EXPECT_EXIT(
            {
                WatchTerminationDeadline(endMs, endMs);
                MarkShutdownBegun();
                if (savesTookTheirTime)
                    std::this_thread::sleep_until(ShutdownRequestsDeadline() - 500ms);
                PostMetricsAtExit();
                _exit(7);
            },
            ::testing::ExitedWithCode(7), "")
            << savesTookTheirTime;
        EXPECT_EQ(FileBytes(UserFile("metrics.txt")), "Record,1\r\n");
    }
}

TEST_F(MetricsPostsTest, SiteMustBeHttpsOrThisMachine)
{
    m_folder.Write("user/metrics.txt", "Record,1\r\n");
    // Plain http is accepted for the loopback address elsewhere in this fixture, but not for
    // another host.
    SetSetting("site", "http://reports.example.com");
    PostExitStats();
    SetSetting("site", "");
    PostExitStats();
    EXPECT_TRUE(m_server.Requests().empty());
    EXPECT_TRUE(LogHas("site http://reports.example.com refused"));
    EXPECT_TRUE(LogHas("no reporting site is set"));
}

TEST(MetricsPostLengthTest, CutsAtTheLastLineEndWithinTheLimit)
{
    std::string data(70000, 'x');
    // Data within the limit goes whole, even without a line end.
    EXPECT_EQ(MetricsPostLength(data.data(), 100), 100u);
    EXPECT_EQ(MetricsPostLength(data.data(), kMaxMetricsPost), kMaxMetricsPost);
    EXPECT_EQ(MetricsPostLength(data.data(), data.size()), kMaxMetricsPost); // no line end at all
    data[1000] = '\n';
    data[kMaxMetricsPost] = '\n'; // just past the limit
    // The line end at index 1000 is the last one inside the limit, so 1001 bytes are sent;
    // including the one at index kMaxMetricsPost would make the post a byte too long.
    EXPECT_EQ(MetricsPostLength(data.data(), data.size()), 1001u);
    data[kMaxMetricsPost - 1] = '\n';
    EXPECT_EQ(MetricsPostLength(data.data(), data.size()), kMaxMetricsPost);
}

} // namespace
} // namespace HV50
