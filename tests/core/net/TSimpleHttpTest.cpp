/*
 * Runs TSimpleHttp against loopback servers and checks what the caller sees, what the server
 * received, what was stored and what was logged. A typical test starts a server whose handler
 * picks the reply, describes a request with SetRequest and AddParam, calls Send, polls with
 * WaitForEnd, and then compares the status, the response and the recorded request. Handlers may
 * run while the test goes on, so whatever they capture by reference is declared before the server
 * and outlives it. The HTTPS tests add certificates signed by an authority made afresh for each
 * test.
 */
#include "core/net/TSimpleHttp.h"

#include "tests/core/files/FileLayerTest.h"
#include "tests/core/files/FileSizeLimit.h"
#include "tests/core/net/LoopbackServer.h"
#include "tests/core/net/TestAuthority.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace HV50
{
namespace
{

using namespace std::chrono_literals;
using Reply = LoopbackServer::Reply;

// The other fields keep their defaults, so the reply goes out at once with its true length; a test
// that needs a delay, silence or a false length changes the returned copy.
Reply Answer(int status, const std::string& body, const std::string& extraHeaders = "")
{
    Reply reply;
    reply.status = status;
    reply.body = body;
    reply.extraHeaders = extraHeaders;
    return reply;
}

// A data folder for response files and a log to read; requests to the loopback server never
// go through a proxy the environment may name.
class TSimpleHttpTest : public FileLayerTest
{
protected:
    void SetUp() override
    {
        FileLayerTest::SetUp();
        setenv("no_proxy", "127.0.0.1", 1);
    }

    // Polls as a frame loop does until the request has ended; the last status seen.
    static int32_t WaitForEnd(const TSimpleHttp& http, std::chrono::milliseconds limit = 10s)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (http.GetStatus() == THttpStatus::Running && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(5ms);
        // When the limit runs out this is still Running, so the caller's comparison with Finished
        // or Failed fails instead of the test hanging.
        return http.GetStatus();
    }

    // Building a std::string from a null pointer is undefined, so null becomes a marker text. That
    // also keeps a request without a response apart from one whose response is empty.
    static std::string Response(const TSimpleHttp& http)
    {
        const char* response = http.GetResponse();
        return response ? response : "<null>";
    }
};

TEST_F(TSimpleHttpTest, NothingSentIsAFailure)
{
    TSimpleHttp http;
    EXPECT_EQ(http.GetStatus(), THttpStatus::Failed);
    EXPECT_EQ(http.GetResponse(), nullptr);
    // Without Send the status stays Failed and does not become Running, so the status alone cannot
    // tell an unsent request from a failed one.
    http.SetRequest("http://127.0.0.1:9/", false, "", "");
    EXPECT_EQ(http.GetStatus(), THttpStatus::Failed) << "set up but not sent";
}

TEST_F(TSimpleHttpTest, GetAppendsTheEncodedParametersInOrder)
{
    LoopbackServer server([](const LoopbackServer::Request&) { return Answer(200, "hello"); });
    ASSERT_TRUE(server.IsListening());
    // The parameters follow a question mark, or an ampersand when the address already has a query.
    // Names and values are both encoded: the space becomes %20, the & in k&y becomes %26 and the =
    // in v=1 becomes %3D, so the last pair arrives as k%26y=v%3D1 and still splits at its one
    // plain equals sign.
    const struct
    {
        const char* target;
        const char* expected;
    } cases[] = {
        {"/query", "/query?a=1&b=x%20y&k%26y=v%3D1"},
        {"/query?game=manor", "/query?game=manor&a=1&b=x%20y&k%26y=v%3D1"},
    };
    for (const auto& c : cases)
    {
        TSimpleHttp http;
        http.SetRequest(server.Url(c.target).c_str(), false, "", "");
        http.AddParam("a", "1");
        http.AddParam("b", "x y");
        http.AddParam("k&y", "v=1");
        http.Send(1);
        ASSERT_EQ(WaitForEnd(http), THttpStatus::Finished) << c.target;
        EXPECT_EQ(Response(http), "hello");
        EXPECT_EQ(http.GetHttpCode(), 200);
        // Requests returns a copy of the list that is gone after this statement, so the entry is
        // copied and not held by reference.
        const LoopbackServer::Request sent = server.Requests().back();
        EXPECT_EQ(sent.method, "GET");
        EXPECT_EQ(sent.target, c.expected);
        EXPECT_EQ(sent.body, "");
        EXPECT_EQ(sent.Header("User-Agent"), "verav");
    }
}

TEST_F(TSimpleHttpTest, PostSendsTheFormBodyWithTheHeaderTextOrTheFormContentType)
{
    LoopbackServer server([](const LoopbackServer::Request&) { return Answer(200, "<ok/>"); });
    ASSERT_TRUE(server.IsListening());
    // Without header text the form content type is sent; a Content-Type in the header text takes
    // its place, and the text's other lines are sent too. X-Game is absent in the first case,
    // where Header gives an empty string and so matches the empty third column.
    const struct
    {
        const char* headers;
        const char* contentType;
        const char* extra;
    } cases[] = {
        {"", "application/x-www-form-urlencoded", ""},
        {"Content-Type: text/xml\r\nX-Game: manor\r\n", "text/xml", "manor"},
    };
    for (const auto& c : cases)
    {
        TSimpleHttp http;
        http.SetRequest(server.Url("/servlet/exitStats").c_str(), true, c.headers, "");
        http.AddParam("a", "1");
        http.AddParam("b", "x y");
        http.Send(1);
        ASSERT_EQ(WaitForEnd(http), THttpStatus::Finished);
        EXPECT_EQ(Response(http), "<ok/>");
        const LoopbackServer::Request sent = server.Requests().back();
        EXPECT_EQ(sent.method, "POST");
        EXPECT_EQ(sent.target, "/servlet/exitStats");
        EXPECT_EQ(sent.body, "a=1&b=x%20y");
        EXPECT_EQ(sent.Header("Content-Type"), c.contentType);
        EXPECT_EQ(sent.Header("X-Game"), c.extra);
        EXPECT_EQ(sent.Header("Pragma"), "no-cache");
    }
}

TEST_F(TSimpleHttpTest, EmptyBodyFinishesWithAnEmptyResponse)
{
    LoopbackServer server([](const LoopbackServer::Request&) { return Answer(200, ""); });
    ASSERT_TRUE(server.IsListening());
    for (const bool post : {false, true})
    {
        TSimpleHttp http;
        http.SetRequest(server.Url("/empty").c_str(), post, "", "");
        http.Send(1);
        ASSERT_EQ(WaitForEnd(http), THttpStatus::Finished);
        // Null stands for the lack of a usable response, so an empty body has to give a valid
        // pointer to an empty string.
        ASSERT_NE(http.GetResponse(), nullptr);
        EXPECT_STREQ(http.GetResponse(), "");
    }
    EXPECT_EQ(server.Requests().back().body, "") << "a POST without parameters sends no body";
}

TEST_F(TSimpleHttpTest, ResponseFileReceivesTheBodyOfASuccessOnly)
{
    const std::string settings = "<settings><disablepostmetrics until=\"-1\"/></settings>";
    LoopbackServer server(
        [&](const LoopbackServer::Request& request)
        { return request.target == "/postSettings" ? Answer(200, settings) : Answer(404, "gone"); });
    ASSERT_TRUE(server.IsListening());

    // One client carries all three requests, and their order matters: the first stores the file
    // that the second must leave alone.
    TSimpleHttp http;
    http.SetRequest(server.Url("/postSettings").c_str(), false, "", "user:postsettings.xml");
    http.Send(1);
    ASSERT_EQ(WaitForEnd(http), THttpStatus::Finished);
    EXPECT_EQ(Response(http), settings);
    EXPECT_EQ(ReadAll("user:postsettings.xml"), settings);

    // A failed request leaves the stored file as it was.
    http.SetRequest(server.Url("/missing").c_str(), false, "", "user:postsettings.xml");
    http.Send(1);
    ASSERT_EQ(WaitForEnd(http), THttpStatus::Failed);
    EXPECT_EQ(ReadAll("user:postsettings.xml"), settings);

    // A file that cannot be written: its folder's name is taken by a file.
    m_folder.Write("user/blocked", "a file, not a folder");
    http.SetRequest(server.Url("/postSettings").c_str(), false, "", "user:blocked/postsettings.xml");
    http.Send(1);
    // The server answers 200 here, so FileNotWritten tells the caller that only the storing
    // failed. The response is withheld even so.
    EXPECT_EQ(WaitForEnd(http), THttpStatus::FileNotWritten);
    EXPECT_EQ(http.GetResponse(), nullptr);
    EXPECT_NE(LogText().find("cannot write the response to user:blocked/postsettings.xml"),
              std::string::npos);
}

TEST_F(TSimpleHttpTest, ErrorStatusIsAFailureWithItsCode)
{
    for (const int status : {404, 500})
    {
        LoopbackServer server([&](const LoopbackServer::Request&)
                              { return Answer(status, "<html>error</html>"); });
        ASSERT_TRUE(server.IsListening());
        TSimpleHttp http;
        http.SetRequest(server.Url("/hiscores").c_str(), true, "", "user:reply.xml");
        http.AddParam("score", "100");
        http.Send(1);
        ASSERT_EQ(WaitForEnd(http), THttpStatus::Failed) << status;
        // The code stays readable after the failure, so a caller can tell a server's refusal, such
        // as 404, from a request that got no answer and reports 0.
        EXPECT_EQ(http.GetHttpCode(), status);
        EXPECT_EQ(http.GetResponse(), nullptr);
        EXPECT_FALSE(ReadAll("user:reply.xml").has_value()) << "an error page is not stored";
        EXPECT_NE(LogText().find("HTTP status " + std::to_string(status)), std::string::npos);
    }
}

TEST_F(TSimpleHttpTest, RedirectsAreFollowedToHttpOnlyAndNotForever)
{
    std::string self;
    LoopbackServer server(
        [&](const LoopbackServer::Request& request)
        {
            if (request.target == "/moved")
                return Answer(302, "", "Location: " + self + "/final\r\n");
            if (request.target == "/to-file")
                return Answer(302, "", "Location: file:///etc/hostname\r\n");
            if (request.target == "/to-ftp")
                return Answer(302, "", "Location: ftp://127.0.0.1:9/file\r\n");
            if (request.target == "/loop")
                return Answer(301, "", "Location: " + self + "/loop\r\n");
            return Answer(200, "final");
        });
    ASSERT_TRUE(server.IsListening());
    // The port is known only once the server listens, so the handler's prefix is filled in now.
    // This has to happen before the first Send, since the handler reads the string while serving a
    // request and nothing guards it.
    self = server.Url("");
    // Only /moved ends in a response, that of the address it leads to. The file and ftp targets
    // must be refused, and /loop must end by itself instead of running into the limit of
    // WaitForEnd.
    const struct
    {
        const char* target;
        int32_t status;
        const char* response;
    } cases[] = {
        {"/moved", THttpStatus::Finished, "final"},
        {"/to-file", THttpStatus::Failed, "<null>"},
        {"/to-ftp", THttpStatus::Failed, "<null>"},
        {"/loop", THttpStatus::Failed, "<null>"},
    };
    for (const auto& c : cases)
    {
        TSimpleHttp http;
        http.SetRequest(server.Url(c.target).c_str(), false, "", "");
        http.Send(1);
        EXPECT_EQ(WaitForEnd(http), c.status) << c.target;
        EXPECT_EQ(Response(http), c.response) << c.target;
    }
    // Each hop of /loop is a request of its own in the server's record. The first one plus five
    // redirects gives 6 at most, and at least 2 shows that a redirect was followed at all.
    size_t loops = 0;
    for (const LoopbackServer::Request& request : server.Requests())
        loops += request.target == "/loop" ? 1 : 0;
    EXPECT_GE(loops, 2u);
    EXPECT_LE(loops, 6u) << "the first request and at most five redirects";
    EXPECT_NE(LogText().find("Maximum (5) redirects followed"), std::string::npos) << LogText();
    for (const char* refused : {"/to-file refused a redirect", "/to-ftp refused a redirect"})
        EXPECT_NE(LogText().find(refused), std::string::npos) << LogText();
}

TEST_F(TSimpleHttpTest, OversizedResponsesFail)
{
    // The size is 9 MiB, or 9437184 bytes. The target /announced claims that length over a body of
    // 5 bytes; /streamed sends it all without a length, so only counting the received bytes can
    // stop it; /endless repeats 64 KiB until the client hangs up.
    const std::string large(9u << 20, 'x');
    LoopbackServer server(
        [&](const LoopbackServer::Request& request)
        {
            Reply reply = Answer(200, large);
            if (request.target == "/announced")
            {
                reply.body = "short";
                reply.announcedLength = static_cast<long long>(large.size());
            }
            else if (request.target == "/endless")
            {
                reply.body = std::string(64 << 10, 'y');
                reply.endless = true;
            }
            else
                reply.announceLength = false;
            return reply;
        });
    ASSERT_TRUE(server.IsListening());
    for (const char* target : {"/announced", "/streamed", "/endless"})
    {
        TSimpleHttp http;
        http.SetRequest(server.Url(target).c_str(), false, "", "");
        http.Send(1);
        EXPECT_EQ(WaitForEnd(http), THttpStatus::Failed) << target;
        EXPECT_EQ(http.GetResponse(), nullptr);
    }
    EXPECT_NE(LogText().find("is larger than"), std::string::npos);
}

// libcurl gives up on a header line past its limit as on a lack of memory; the log says what it was.
TEST_F(TSimpleHttpTest, OversizedHeaderIsReportedAsSuch)
{
    LoopbackServer server(
        [&](const LoopbackServer::Request&)
        {
            Reply reply = Answer(200, "body");
            reply.extraHeaders = "X-Large: " + std::string(10u << 20, 'h') + "\r\n";
            return reply;
        });
    ASSERT_TRUE(server.IsListening());
    TSimpleHttp http;
    http.SetRequest(server.Url("/large-header").c_str(), false, "", "");
    http.Send(1);
    EXPECT_EQ(WaitForEnd(http), THttpStatus::Failed);
    EXPECT_NE(LogText().find("the response headers from " + server.Url("/large-header") + " are too large"),
              std::string::npos)
        << LogText();
    EXPECT_EQ(LogText().find("Out of memory"), std::string::npos) << LogText();
}

TEST_F(TSimpleHttpTest, SecondSendAbandonsTheFirstRequest)
{
    // The first request is answered at once and the second later, so a client that still
    // reported the first one would show its response.
    LoopbackServer server(
        [](const LoopbackServer::Request& request)
        {
            if (request.target == "/first")
                return Answer(200, "first");
            Reply reply = Answer(200, "second");
            // The delay leaves time to see Running after the second Send; an immediate answer
            // could already have finished the request by then.
            reply.delayMs = 300;
            return reply;
        });
    ASSERT_TRUE(server.IsListening());
    TSimpleHttp http;
    http.SetRequest(server.Url("/first").c_str(), false, "", "");
    http.Send(1);
    http.SetRequest(server.Url("/second").c_str(), false, "", "");
    http.Send(1);
    EXPECT_EQ(http.GetStatus(), THttpStatus::Running);
    ASSERT_EQ(WaitForEnd(http), THttpStatus::Finished);
    EXPECT_EQ(Response(http), "second");
}

TEST_F(TSimpleHttpTest, RefusedConnectionsAreLoggedByTheWayTheyWereSent)
{
    // The server lives only inside the block, long enough to be given a free port. Once it is
    // destroyed nothing listens there, so a connection is refused. The string stays outside
    // because the cases need it afterwards.
    std::string hostAndPort;
    {
        LoopbackServer closed([](const LoopbackServer::Request&) { return Answer(200, ""); });
        ASSERT_TRUE(closed.IsListening());
        hostAndPort = closed.Url("").substr(std::string("http://").size());
    }
    // The label in the log line depends on scheme and method: https gives HTTPS, plain http gives
    // POST or, for a GET, InternetOpenUrl. The three texts differ, so a line logged by an earlier
    // pass cannot satisfy a later one.
    const struct
    {
        const char* scheme;
        bool post;
        const char* logLine;
    } cases[] = {
        {"https://", false, "Error creating connection (HTTPS) 7"},
        {"http://", true, "Error creating connection (POST) 7"},
        {"http://", false, "Error creating connection (InternetOpenUrl) 7"},
    };
    for (const auto& c : cases)
    {
        TSimpleHttp http;
        http.SetRequest((c.scheme + hostAndPort + "/score").c_str(), c.post, "", "");
        http.Send(1);
        EXPECT_EQ(WaitForEnd(http), THttpStatus::Failed) << c.logLine;
        EXPECT_NE(LogText().find(c.logLine), std::string::npos) << LogText();
    }
}

TEST_F(TSimpleHttpTest, ServerThatNeverAnswersOrDripsIsCutByTheTimeOut)
{
    LoopbackServer server(
        [](const LoopbackServer::Request& request)
        {
            // Twenty bytes sent 1000 ms apart take about 20 s, yet data keeps arriving all the
            // while. A limit on idle time alone might never trip, so /drip needs one on the whole
            // request.
            Reply reply = Answer(200, std::string(20, 'z'));
            reply.silent = request.target == "/silent";
            reply.dripIntervalMs = 1000;
            return reply;
        });
    ASSERT_TRUE(server.IsListening());
    int hangUps = 0;
    for (const char* target : {"/silent", "/drip"})
    {
        TSimpleHttp http;
        http.SetTimeouts(1000, 1500);
        http.SetRequest(server.Url(target).c_str(), true, "", "");
        const auto start = std::chrono::steady_clock::now();
        http.Send(1);
        ASSERT_EQ(WaitForEnd(http, 5s), THttpStatus::Failed) << target;
        const auto elapsed = std::chrono::steady_clock::now() - start;
        // The bounds sit around the 1500 ms set above: an end before 1400 ms would point to some
        // other failure. WaitForEnd is given 5 s, more than the upper bound, so an end that comes
        // too late is still measured.
        EXPECT_GE(elapsed, 1400ms) << target;
        EXPECT_LT(elapsed, 4s) << target;
        EXPECT_EQ(http.GetResponse(), nullptr);
        if (std::string(target) == "/silent")
        {
            // No status line arrived, so there is no code to report. For /drip it may arrive
            // before the body, so that target is not checked.
            EXPECT_EQ(http.GetHttpCode(), 0);
            EXPECT_TRUE(server.WaitForHangUps(++hangUps, 2s));
        }
    }
    EXPECT_NE(LogText().find("timed out"), std::string::npos) << LogText();
}

TEST_F(TSimpleHttpTest, AbandonedRequestHangsUpWhileTheOwnerMovesOn)
{
    // Destroying the client or beginning another request must stop the one under way without
    // waiting for it; its worker then drops the connection by itself.
    for (const bool destroy : {true, false})
    {
        LoopbackServer server(
            [](const LoopbackServer::Request&)
            {
                Reply reply;
                reply.silent = true;
                return reply;
            });
        ASSERT_TRUE(server.IsListening());
        auto http = std::make_unique<TSimpleHttp>();
        http->SetRequest(server.Url("/silent").c_str(), false, "", "user:never.xml");
        http->Send(1);
        // Waits up to 2 s, 400 times 5 ms, until the server has recorded the request. Otherwise
        // the client could be dropped before it connected, leaving no silent connection for the
        // server to see closed.
        ASSERT_TRUE(
            [&]
            {
                for (int i = 0; i < 400 && server.Requests().empty(); ++i)
                    std::this_thread::sleep_for(5ms);
                return !server.Requests().empty();
            }());
        // The server never answers, so an owner that waited for its request would overrun the 100
        // ms by far. The hang-up itself may take up to 5 s and is checked separately.
        const auto start = std::chrono::steady_clock::now();
        if (destroy)
            http.reset();
        else
            http->SetRequest(server.Url("/next").c_str(), false, "", "");
        EXPECT_LT(std::chrono::steady_clock::now() - start, 100ms) << "the owner never waits";
        EXPECT_TRUE(server.WaitForHangUps(1, 5s)) << (destroy ? "destroyed" : "replaced");
        EXPECT_FALSE(ReadAll("user:never.xml").has_value());
    }
}

// An authority made for the test, and HTTPS servers on 127.0.0.1 with certificates it signed.
class TSimpleHttpsTest : public TSimpleHttpTest
{
protected:
    void SetUp() override
    {
        TSimpleHttpTest::SetUp();
        // The folder must exist first, because the authority writes its files into it and an
        // output stream creates no folders.
        std::filesystem::create_directories(m_folder / "tls");
        m_authority = std::make_unique<TestAuthority>(m_folder / "tls");
        ASSERT_TRUE(m_authority->IsReady()) << "the openssl command made no authority";
    }

    // "::" + the authority's certificate: the engine path the client is pointed at.
    std::string AuthorityPath() const { return "::" + m_authority->CertificateFile(); }

    // Held by pointer because it can be made only once SetUp has created its folder; null until
    // then.
    std::unique_ptr<TestAuthority> m_authority;
};

TEST_F(TSimpleHttpsTest, CertificatesAreCheckedAgainstTheTrustedAuthoritiesAndTheHostName)
{
    // Both certificates come from the same authority, so the name they cover decides the outcome.
    // The client connects by address, which the IP entry matches and a DNS entry for another host
    // does not.
    const LoopbackServer::Tls loopback = m_authority->Issue("loopback", "IP:127.0.0.1");
    const LoopbackServer::Tls elsewhere = m_authority->Issue("elsewhere", "DNS:elsewhere.invalid");
    // Issue returns empty paths when it fails. A server given those would not speak TLS, and the
    // cases below would fail for the wrong reason.
    ASSERT_FALSE(loopback.certificateFile.empty());
    ASSERT_FALSE(elsewhere.certificateFile.empty());
    const auto handler = [](const LoopbackServer::Request&) { return Answer(200, "secure"); };
    LoopbackServer rightName(handler, 20s, loopback);
    LoopbackServer wrongName(handler, 20s, elsewhere);
    ASSERT_TRUE(rightName.IsListening());
    ASSERT_TRUE(wrongName.IsListening());

    const std::string missing = "::" + (m_folder / "tls/missing.pem");
    const struct
    {
        const char* what;
        const LoopbackServer* server;
        std::string authorities;
        int32_t status;
        const char* logLine;
    } cases[] = {
        {"system store only", &rightName, "", THttpStatus::Failed,
         "Error creating connection (HTTPS) 60: SSL certificate problem"},
        {"test authority", &rightName, AuthorityPath(), THttpStatus::Finished, ""},
        {"wrong host name", &wrongName, AuthorityPath(), THttpStatus::Failed,
         "no alternative certificate subject name matches target host name '127.0.0.1'"},
        {"unreadable authority file", &rightName, missing, THttpStatus::Failed,
         "cannot read the certificate authorities"},
    };
    for (const auto& c : cases)
    {
        // The server rightName takes part in three cases and keeps its record between them, so the
        // count is taken first. The second case raises it from 0 to 1, and the last must leave it
        // at 1.
        const size_t served = c.server->Requests().size();
        TSimpleHttp http;
        http.SetCertificateAuthorities(c.authorities.c_str());
        http.SetRequest(c.server->Url("/hiscores").c_str(), true, "", "");
        http.AddParam("score", "100");
        http.Send(1);
        ASSERT_EQ(WaitForEnd(http), c.status) << c.what << "\n" << LogText();
        if (c.status == THttpStatus::Finished)
        {
            EXPECT_EQ(Response(http), "secure");
            EXPECT_EQ(c.server->Requests().back().body, "score=100");
            continue;
        }
        EXPECT_EQ(c.server->Requests().size(), served) << c.what << ": nothing reaches a refused server";
        EXPECT_NE(LogText().find(c.logLine), std::string::npos) << c.what << "\n" << LogText();
    }
}

TEST_F(TSimpleHttpsTest, RedirectFromHttpsStaysOnHttps)
{
    const LoopbackServer::Tls loopback = m_authority->Issue("loopback", "IP:127.0.0.1");
    ASSERT_FALSE(loopback.certificateFile.empty());
    LoopbackServer plain([](const LoopbackServer::Request&) { return Answer(200, "in clear text"); });
    std::string self;
    LoopbackServer secure(
        [&](const LoopbackServer::Request& request)
        {
            if (request.target == "/to-http")
                return Answer(302, "", "Location: " + plain.Url("/final") + "\r\n");
            if (request.target == "/to-https")
                return Answer(302, "", "Location: " + self + "/final\r\n");
            return Answer(200, "still secure");
        },
        20s, loopback);
    ASSERT_TRUE(plain.IsListening());
    ASSERT_TRUE(secure.IsListening());
    self = secure.Url("");
    // The /to-https case shows that redirects as such work under TLS, so the failure of /to-http
    // comes from the change of scheme and not from redirecting.
    const struct
    {
        const char* target;
        int32_t status;
        const char* response;
    } cases[] = {
        {"/to-https", THttpStatus::Finished, "still secure"},
        {"/to-http", THttpStatus::Failed, "<null>"},
    };
    for (const auto& c : cases)
    {
        TSimpleHttp http;
        http.SetCertificateAuthorities(AuthorityPath().c_str());
        http.SetRequest(secure.Url(c.target).c_str(), false, "", "");
        http.Send(1);
        EXPECT_EQ(WaitForEnd(http), c.status) << c.target << "\n" << LogText();
        EXPECT_EQ(Response(http), c.response) << c.target;
    }
    EXPECT_TRUE(plain.Requests().empty()) << "the downgrade never sent anything in clear text";
    EXPECT_NE(LogText().find("/to-http refused a redirect: Protocol \"http\""), std::string::npos)
        << LogText();
}

// The disk refuses the response part-way (as a full one does): the stored file stays whole and
// the request reports the file as not written.
TEST_F(TSimpleHttpTest, ResponseFileThatCannotBeWrittenWhollyKeepsTheOldFile)
{
    // These are 204800 bytes against the 65536 allowed below, so the write fails part-way.
    const std::string body(200 * 1024, 's');
    LoopbackServer server([&](const LoopbackServer::Request&) { return Answer(200, body); });
    ASSERT_TRUE(server.IsListening());
    // This is the file the client knows as user:postsettings.xml; it has to exist beforehand to
    // show that a broken write leaves it alone.
    m_folder.Write("user/postsettings.xml", "<settings/>");

    TSimpleHttp http;
    http.SetRequest(server.Url("/postSettings").c_str(), false, "", "user:postsettings.xml");
    {
        // The limit must cover the wait as well as the Send, because the file is written while the
        // request runs. The block ends it before the results are read.
        FileSizeLimit limit(64 * 1024);
        ASSERT_TRUE(limit.IsActive());
        http.Send(1);
        EXPECT_EQ(WaitForEnd(http), THttpStatus::FileNotWritten);
    }
    EXPECT_EQ(http.GetResponse(), nullptr);
    EXPECT_EQ(ReadAll("user:postsettings.xml"), "<settings/>");
    EXPECT_NE(LogText().find("the old file is kept"), std::string::npos) << LogText();
    EXPECT_NE(LogText().find("cannot write the response to user:postsettings.xml"), std::string::npos);
}

} // namespace
} // namespace HV50
