/*
 * Drives TKvHiscores through whole submissions against an HTTP server on the loopback address and
 * checks both what is sent and what is kept afterwards. The fixture writes an endpoint file and an
 * enciphered score file, a test sets the canned reply, submits, polls until the request ends, then
 * decodes the recorded form body and deciphers its payload. The last fixture puts a stub library
 * in the working folder, so that submissions go there and the HTTP server must stay idle. Files,
 * settings and libraries are put in place before the TKvHiscores object that is to use them is
 * made.
 */
#include "core/base/TCrypt.h"
#include "core/state/HiscoreEndpoint.h"
#include "core/state/HiscoreFile.h"
#include "core/state/HiscoreReply.h"
#include "core/state/TKvHiscores.h"
#include "tests/core/net/LoopbackServer.h"
#include "tests/core/state/PlayerRecordsTest.h"

#include <chrono>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <thread>
#include <tinyxml.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace HV50
{
namespace
{

using namespace std::chrono_literals;
using Fields = std::vector<std::pair<std::string, std::string>>;

// Decodes one form value: "a%26b+c" gives "a&b c". An escape needs two characters after the
// percent sign, so the cut-off "%4" is copied as it stands, while "%41" at the very end still
// decodes to "A". Non-hex digits make std::stoi throw, which fails the test.
std::string UrlDecode(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '%' && i + 2 < text.size())
        {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        }
        else
        {
            out += text[i] == '+' ? ' ' : text[i];
        }
    }
    return out;
}

// Splits at the separators first and decodes afterwards, so an encoded "&" or "=" inside a value
// cannot break a pair apart. "a=1&b" gives {a, 1} and {b, empty}. Order and duplicates are kept,
// which lets the tests compare the exact sequence of names.
Fields FormFields(const std::string& body)
{
    Fields fields;
    std::size_t start = 0;
    while (start < body.size())
    {
        std::size_t end = body.find('&', start);
        if (end == std::string::npos)
            end = body.size();
        const std::string pair = body.substr(start, end - start);
        const std::size_t equals = pair.find('=');
        // Only the first "=" divides the pair; later ones belong to the value. Without one, the
        // npos length makes the whole pair the name.
        fields.emplace_back(UrlDecode(pair.substr(0, equals)),
                            equals == std::string::npos ? std::string() : UrlDecode(pair.substr(equals + 1)));
        start = end + 1;
    }
    return fields;
}

std::vector<std::string> Names(const Fields& fields)
{
    std::vector<std::string> names;
    for (const auto& field : fields)
        names.push_back(field.first);
    return names;
}

// Attribute names and values of an element, in order.
Fields Attributes(const TiXmlElement& element)
{
    Fields attributes;
    for (const TiXmlAttribute* a = element.FirstAttribute(); a; a = a->Next())
        attributes.emplace_back(a->Name(), a->Value());
    return attributes;
}

// A loopback hiscore service with a reply the test sets, named in "hiscoreserver.txt" in the
// working folder; the player "ann" has a score of 70 and the medals of the fixture.
class TKvHiscoresServerTest : public PlayerRecordsTest
{
protected:
    void SetUp() override
    {
        PlayerRecordsTest::SetUp();
        // A proxy configured in the environment would otherwise receive the requests meant for the
        // loopback server.
        setenv("no_proxy", "127.0.0.1", 1);
        ASSERT_TRUE(getcwd(m_oldFolder, sizeof m_oldFolder));
        // The endpoint file and the stub library are found through the working folder, so the
        // process moves into the test's own folder and TearDown moves it back.
        ASSERT_EQ(chdir(m_folder.Path().c_str()), 0);
        ASSERT_TRUE(m_server.IsListening());
        // The carriage return and the second line check that only the first line is used and that
        // its line ending does not end up in the URL.
        m_folder.Write("hiscoreserver.txt", m_server.Url("/hiscore") + "\r\nsecond line\n");
        SetSetting("kvgamehandle", "manor");
        SetSetting("version", "1.2");

        THiscoreData data;
        THiscoreRow row;
        row.score = 70;
        row.name = "ann";
        row.gameData = "level 4";
        // Differs on purpose from the "version" setting of 1.2, so a test can tell that a
        // submission carries the version stored with the row.
        row.version = "1.1";
        row.guid = "0123456789abcdef0123456789abcdef";
        data.tables[""] = {row};
        // The names hold quotes, angle brackets and an ampersand to exercise XML escaping, and the
        // two medals cover one with a type and one without.
        data.medals["ann"] = {{"Gold \"star\"", "game", "", "", false},
                              {"<fast> & sure", "type", "timed", "", false}};
        // An account is already stored, so the tests can tell replacing it and forgetting it from
        // never having had one.
        data.accounts["ann"] = {"old@web", "oldpass"};
        TCrypt cipher(kKey);
        // The score file and the request payloads use the same key; LastRequest deciphers with it
        // too.
        m_folder.Write("user/hiscore.dat", EncodeHiscoreFile(data, cipher));
    }

    void TearDown() override
    {
        // Leaves the test folder before the base class tears down, so the process is not left
        // standing in a folder that may go away.
        ASSERT_EQ(chdir(m_oldFolder), 0);
        PlayerRecordsTest::TearDown();
    }

    void SetReply(int status, const std::string& body)
    {
        // The server's handler copies m_reply under the same mutex, so a request sees status and
        // body from one call and not a mixture of two.
        std::lock_guard lock(m_replyMutex);
        m_reply.status = status;
        m_reply.body = body;
    }

    // Makes a fresh object that reads the score file again. A second call in one test therefore
    // shows what the first object has saved, not what it still holds in memory.
    std::unique_ptr<TKvHiscores> MakeHiscores()
    {
        auto hiscores = std::make_unique<TKvHiscores>(true);
        hiscores->SetPlayerValue(TKvHiscores::PlayerName, "ann");
        return hiscores;
    }

    // Polls as the submission window does until the request has ended.
    static int Poll(TKvHiscores& hiscores, TString& error, bool& qualified)
    {
        // After ten seconds the loop gives up and returns Running, which matches no expected
        // result, so a stuck request fails the test instead of hanging it.
        const auto end = std::chrono::steady_clock::now() + 10s;
        int result;
        while ((result = hiscores.PollServer(&error, &qualified)) == TKvHiscores::Running &&
               std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(5ms);
        return result;
    }

    // The fields of the last request, its payload deciphered under the payload's own name.
    Fields LastRequest()
    {
        const std::vector<LoopbackServer::Request> requests = m_server.Requests();
        // With nothing received the result is empty, and Field then answers "<missing>" for
        // whatever name is asked.
        if (requests.empty())
            return {};
        Fields fields = FormFields(requests.back().body);
        TCrypt cipher(kKey);
        for (auto& [name, value] : fields)
        {
            // These two fields carry the enciphered XML; the others travel as plain form text. The
            // loop binds by reference, so the value is replaced in place.
            if (name == "score" || name == "medals")
                value = cipher.DecryptString(value.c_str()).c_str();
        }
        return fields;
    }

    static std::string Field(const Fields& fields, const std::string& name)
    {
        for (const auto& field : fields)
        {
            if (field.first == name)
                return field.second;
        }
        // A visible marker keeps an absent field apart from one that was sent empty.
        return "<missing>";
    }

    char m_oldFolder[4096] = {};
    // The mutex and the reply are declared before m_server because its handler uses both: members
    // are destroyed in reverse order, so the server goes first.
    std::mutex m_replyMutex;
    LoopbackServer::Reply m_reply = [] {
        LoopbackServer::Reply reply;
        reply.body = "<hiscore><score/></hiscore>";
        return reply;
    }();
    LoopbackServer m_server{[this](const LoopbackServer::Request&)
                            {
                                std::lock_guard lock(m_replyMutex);
                                return m_reply;
                            }};
};

TEST_F(TKvHiscoresServerTest, ScoreSubmissionSendsTheRowAndEscapedMedals)
{
    auto hiscores = MakeHiscores();
    ASSERT_TRUE(hiscores->SubmitToServer("ann@web", "pw", true,
                                         TKvHiscores::SubmitScore | TKvHiscores::SubmitMedals));
    TString error;
    // Starts as the opposite of the expected value, so the check below also proves that PollServer
    // wrote it.
    bool qualified = false;
    ASSERT_EQ(Poll(*hiscores, error, qualified), TKvHiscores::Finished) << error.c_str();
    EXPECT_TRUE(qualified);

    const Fields fields = LastRequest();
    EXPECT_EQ(m_server.Requests().back().target, "/hiscore")
        << "the endpoint's first line, line break trimmed";
    EXPECT_EQ(Names(fields), (std::vector<std::string>{"lang", "ver", "game", "action", "score"}));
    EXPECT_EQ(Field(fields, "lang"), "en");
    EXPECT_EQ(Field(fields, "ver"), "1.0");
    EXPECT_EQ(Field(fields, "game"), "manor");
    EXPECT_EQ(Field(fields, "action"), "submit");

    const std::string payload = Field(fields, "score");
    // A search backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(payload.rfind("<?xml version=\"1.0\"?>\n", 0), 0u) << payload;
    TiXmlDocument document;
    document.Parse(payload.c_str());
    const TiXmlElement* score = document.FirstChildElement("score");
    ASSERT_TRUE(score) << payload;
    // The name is the account given to SubmitToServer, not the player "ann", and "ver" is the
    // row's 1.1. The form field "ver" checked above is a separate value, 1.0. The type is empty
    // because the row sits in the table with the empty key.
    EXPECT_EQ(Attributes(*score), (Fields{{"guid", "0123456789abcdef0123456789abcdef"},
                                          {"name", "ann@web"},
                                          {"password", "pw"},
                                          {"type", ""},
                                          {"game", "manor"},
                                          {"score", "70"},
                                          {"data", "level 4"},
                                          {"ver", "1.1"}}));
    std::vector<Fields> medals;
    for (const TiXmlElement* medal = score->FirstChildElement(); medal; medal = medal->NextSiblingElement())
        medals.push_back(Attributes(*medal));
    // Inside a score the second medal goes without its type "timed"; the separate medal request
    // does send it.
    EXPECT_EQ(medals, (std::vector<Fields>{{{"name", "Gold \"star\""}, {"per", "game"}},
                                           {{"name", "<fast> & sure"}, {"per", "type"}}}));

    // Accepted: the row and the medals are retired and the account kept, all in the file.
    auto reloaded = MakeHiscores();
    EXPECT_FALSE(reloaded->GetPlayerScore(TKvHiscores::BestUnsubmitted, nullptr, nullptr, nullptr));
    EXPECT_EQ(reloaded->GetNumUnsubmittedMedals(), 0);
    TString account, password;
    ASSERT_TRUE(reloaded->GetAccount(&account, &password));
    EXPECT_EQ(account, "ann@web");
    EXPECT_EQ(password, "pw");
    // The quote after "pw" matches how the payload would print it, as in password="pw", and avoids
    // a hit on other text that merely contains those letters.
    EXPECT_FALSE(LogHas("pw\"")) << "no password in the log";
}

// The medal flag is set, but without a password the medals are neither sent nor retired, so both
// are still counted after the score has been accepted. The account stored by the fixture is
// dropped.
TEST_F(TKvHiscoresServerTest, EmptyPasswordSendsTheNameAloneAndForgetsTheAccount)
{
    auto hiscores = MakeHiscores();
    ASSERT_TRUE(
        hiscores->SubmitToServer("Anon", "", false, TKvHiscores::SubmitScore | TKvHiscores::SubmitMedals));
    TString error;
    bool qualified = true;
    ASSERT_EQ(Poll(*hiscores, error, qualified), TKvHiscores::Finished);

    TiXmlDocument document;
    document.Parse(Field(LastRequest(), "score").c_str());
    const TiXmlElement* score = document.FirstChildElement("score");
    ASSERT_TRUE(score);
    EXPECT_STREQ(score->Attribute("name"), "Anon");
    EXPECT_EQ(score->Attribute("password"), nullptr);
    EXPECT_EQ(score->FirstChildElement(), nullptr) << "no medals without a password";
    EXPECT_FALSE(hiscores->GetAccount(nullptr, nullptr));
    EXPECT_EQ(hiscores->GetNumUnsubmittedMedals(), 2);
}

// A reply with a medals element finishes the request without qualifying. It retires just the
// medals; the unsent score must still be there for a later submission.
TEST_F(TKvHiscoresServerTest, MedalSubmissionCarriesTheModes)
{
    SetReply(200, "<hiscore><medals/></hiscore>");
    auto hiscores = MakeHiscores();
    ASSERT_TRUE(hiscores->SubmitToServer("ann@web", "pw", false, TKvHiscores::SubmitMedals));
    TString error;
    bool qualified = true;
    ASSERT_EQ(Poll(*hiscores, error, qualified), TKvHiscores::Finished);
    EXPECT_FALSE(qualified);
    EXPECT_EQ(hiscores->GetNumUnsubmittedMedals(), 0);
    EXPECT_TRUE(hiscores->GetPlayerScore(TKvHiscores::BestUnsubmitted, nullptr, nullptr, nullptr))
        << "a medal reply leaves the score";

    const Fields fields = LastRequest();
    EXPECT_EQ(Names(fields), (std::vector<std::string>{"lang", "ver", "game", "action", "medals"}));
    EXPECT_EQ(Field(fields, "action"), "medals");
    TiXmlDocument document;
    document.Parse(Field(fields, "medals").c_str());
    const TiXmlElement* list = document.FirstChildElement("medals");
    ASSERT_TRUE(list);
    EXPECT_EQ(Attributes(*list), (Fields{{"name", "ann@web"}, {"password", "pw"}, {"game", "manor"}}));
    // Medals keep their stored order, so the second one is the typed medal, the one that needs the
    // extra attribute.
    const TiXmlElement* second = list->FirstChildElement()->NextSiblingElement();
    ASSERT_TRUE(second);
    EXPECT_EQ(Attributes(*second), (Fields{{"name", "<fast> & sure"}, {"per", "type"}, {"type", "timed"}}));
}

TEST_F(TKvHiscoresServerTest, RepliesDecideTheOutcome)
{
    // Stands in for failures with no text meant for the player: a protocol error while
    // "hiscoreverbose" is off, a body that is not XML, or an HTTP status of 500, even when its
    // body alone would have been a success.
    constexpr const char* kDefault = "Unable to connect to server. Please try again later.";
    const struct
    {
        int status;
        const char* reply;
        bool verbose;
        int result;
        const char* error;
        bool qualified;
    } cases[] = {
        {200, "<hiscore><score/></hiscore>", false, TKvHiscores::Finished, "", true},
        {200, "<hiscore/>", false, TKvHiscores::Finished, "", false},
        {200, "<hiscore><message>Try tomorrow</message></hiscore>", false, TKvHiscores::Failed,
         "Try tomorrow", false},
        {200, "<hiscore><protocolError>bad field</protocolError></hiscore>", false, TKvHiscores::Failed,
         kDefault, false},
        {200, "<hiscore><protocolError>bad field</protocolError></hiscore>", true, TKvHiscores::Failed,
         "bad field", false},
        {200, "<hiscore><protocolError>x</protocolError><message>Both</message></hiscore>", true,
         TKvHiscores::Failed, "Both", false},
        {200, "not xml at all", false, TKvHiscores::Failed, kDefault, false},
        {500, "<hiscore><score/></hiscore>", false, TKvHiscores::Failed, kDefault, false},
    };
    // One object serves the whole table, so each submission must also start properly after a
    // finished or failed one, and after the first case has already accepted the row.
    auto hiscores = MakeHiscores();
    for (const auto& c : cases)
    {
        // Written on every pass, in both directions, so a verbose case does not leak into the next
        // one.
        SetSetting("hiscoreverbose", c.verbose ? "1" : "0");
        SetReply(c.status, c.reply);
        ASSERT_TRUE(hiscores->SubmitToServer("ann@web", "pw", true, TKvHiscores::SubmitScore)) << c.reply;
        TString error;
        // Preset to the wrong answer: for the "<hiscore/>" case it starts as true and PollServer
        // has to turn it to false.
        bool qualified = !c.qualified;
        EXPECT_EQ(Poll(*hiscores, error, qualified), c.result) << c.reply;
        // The error text is compared for failures and the qualified flag for finished requests, as
        // the other value has no expected content in each case.
        if (c.result == TKvHiscores::Failed)
            EXPECT_EQ(error, c.error) << c.reply;
        else
            EXPECT_EQ(qualified, c.qualified) << c.reply;
    }
    EXPECT_TRUE(LogHas("HiScore XML parsing error!"));
    EXPECT_TRUE(LogHas("HiScore Protocol Error: bad field"));
    EXPECT_TRUE(LogHas("HiScore User Message: Try tomorrow"));
}

// The submission asks to keep the account, yet this particular message must remove it, so that the
// refused name and password are not offered again. The message text itself is still passed on as
// the error.
TEST_F(TKvHiscoresServerTest, RefusedAccountIsForgotten)
{
    auto hiscores = MakeHiscores();
    SetReply(200, "<hiscore><message>hiscore.error.invalidUsernameOrPassword</message></hiscore>");
    ASSERT_TRUE(hiscores->SubmitToServer("ann@web", "wrong", true, TKvHiscores::SubmitScore));
    TString error;
    bool qualified = false;
    EXPECT_EQ(Poll(*hiscores, error, qualified), TKvHiscores::Failed);
    EXPECT_EQ(error, "hiscore.error.invalidUsernameOrPassword");
    EXPECT_FALSE(hiscores->GetAccount(nullptr, nullptr));
}

TEST_F(TKvHiscoresServerTest, SubmissionsThatStartNothingEndTheLastRequest)
{
    auto hiscores = MakeHiscores();
    ASSERT_TRUE(hiscores->SubmitToServer("ann@web", "pw", true, TKvHiscores::SubmitScore));
    TString error;
    bool qualified = false;
    ASSERT_EQ(Poll(*hiscores, error, qualified), TKvHiscores::Finished);
    // Remembered so that the end of the test can prove that none of the refused submissions
    // reached the server.
    const std::size_t sent = m_server.Requests().size();

    // A player without a row and without medals, a non-ASCII account, no medals to send.
    hiscores->SetPlayerValue(TKvHiscores::PlayerName, "bob");
    EXPECT_FALSE(hiscores->SubmitToServer("bob@web", "pw", true,
                                          TKvHiscores::SubmitScore | TKvHiscores::SubmitMedals));
    // The earlier request had ended as Finished; a submission that starts nothing must replace
    // that result, or a caller polling now would take the old success for its own.
    EXPECT_EQ(hiscores->PollServer(&error, &qualified), TKvHiscores::Failed);
    EXPECT_EQ(error, "Unable to connect to server. Please try again later.");
    EXPECT_FALSE(hiscores->SubmitToServer("bob@web", "pw", true, TKvHiscores::SubmitMedals));
    hiscores->SetPlayerValue(TKvHiscores::PlayerName, "ann");
    EXPECT_FALSE(hiscores->SubmitToServer("änn", "pw", true, TKvHiscores::SubmitScore));
    EXPECT_TRUE(LogHas("ERROR -------- ERROR -------- Invalid User name änn"));
    // The qualified pointer may be null when the caller has no use for it.
    EXPECT_EQ(hiscores->PollServer(&error, nullptr), TKvHiscores::Failed);
    EXPECT_EQ(m_server.Requests().size(), sent);
}

TEST_F(TKvHiscoresServerTest, SettingsFileSetsLanguageAndDefaultError)
{
    PlaceAsset("settings.xml", "<settings><hiscorelanguage>de</hiscorelanguage>"
                               "<hiscoredefaulterror>Server busy</hiscoredefaulterror></settings>");
    auto hiscores = MakeHiscores();
    // Set after the object is made, and still without effect, because the language from
    // settings.xml takes precedence.
    hiscores->SetPlayerValue(TKvHiscores::Language, "fr");
    SetReply(200, "<hiscore><protocolError>x</protocolError></hiscore>");
    ASSERT_TRUE(hiscores->SubmitToServer("ann@web", "pw", false, TKvHiscores::SubmitScore));
    TString error;
    bool qualified = false;
    // The setting "hiscoreverbose" is not turned on here, so the protocol error "x" is not shown
    // and the default text, now taken from settings.xml, appears instead.
    EXPECT_EQ(Poll(*hiscores, error, qualified), TKvHiscores::Failed);
    EXPECT_EQ(error, "Server busy");
    EXPECT_EQ(Field(LastRequest(), "lang"), "de") << "the settings file fixes the language";
}

TEST_F(TKvHiscoresServerTest, EndpointsOffThisMachineNeedHttps)
{
    const struct
    {
        const char* url;
        bool allowed;
    } cases[] = {
        {"http://127.0.0.1:8080/hs", true},
        {"http://localhost/hs", true},
        {"http://[::1]:81/hs", true},
        {"http://user@127.0.0.1/hs", true},
        {"https://scores.example.com/", true},
        {"http://scores.example.com/", false},
        {"http://127.0.0.1.example.com/", false},
        {"http://127.0.0.1@example.com/", false},
        {"ftp://127.0.0.1/", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsAllowedHiscoreEndpoint(c.url), c.allowed) << c.url;

    // Replaces the fixture's loopback endpoint with a plain HTTP one on another host.
    m_folder.Write("hiscoreserver.txt", "http://scores.example.com/hs\n");
    auto hiscores = MakeHiscores();
    EXPECT_FALSE(hiscores->SubmitToServer("ann@web", "pw", true, TKvHiscores::SubmitScore));
    EXPECT_TRUE(LogHas("http://scores.example.com/hs is refused"));

    // Without the file there is no endpoint at all.
    std::filesystem::remove(m_folder / "hiscoreserver.txt");
    auto noEndpoint = MakeHiscores();
    EXPECT_FALSE(noEndpoint->SubmitToServer("ann@web", "pw", true, TKvHiscores::SubmitScore));
    EXPECT_TRUE(LogHas("no hiscore server is set"));
    TString error;
    EXPECT_EQ(noEndpoint->PollServer(&error, nullptr), TKvHiscores::Failed);
    EXPECT_TRUE(m_server.Requests().empty());
}

TEST_F(TKvHiscoresServerTest, ScoreListRepliesNameThePlayersRow)
{
    std::vector<THiscoreRow> rows;
    int own = 0;
    TString message;
    EXPECT_TRUE(
        ReadServerScoreList("<hiscore><scores><score name=\"a\" score=\"9\" rank=\"1\" anonymous=\"true\"/>"
                            "<score name=\"b\" score=\"8\" rank=\"2\" account=\"true\" guid=\"g\"/>"
                            "</scores></hiscore>",
                            rows, own, message));
    ASSERT_EQ(rows.size(), 2u);
    // This is the zero-based position in rows of the entry marked account="true", here "b", and
    // not its rank, which is 2.
    EXPECT_EQ(own, 1);
    EXPECT_TRUE(rows[0].anonymous);
    EXPECT_FALSE(rows[1].anonymous);
    EXPECT_EQ(rows[1].rank, 2);
    // Well-formed XML without a score list counts as a failure, unlike a submission reply, where a
    // bare hiscore element ends the request normally.
    EXPECT_FALSE(ReadServerScoreList("<hiscore/>", rows, own, message));
    EXPECT_TRUE(LogHas("HiScores parsed incorrectly"));

    std::vector<std::pair<TString, TString>> tables;
    EXPECT_TRUE(ReadServerTableList("<hiscore><tables><table table=\"1\" name=\"Timed\"/></tables></hiscore>",
                                    tables, message));
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables[0].second, "Timed");
}

// The local server library beside the program takes the submissions instead of HTTP.
class LocalServerTest : public TKvHiscoresServerTest
{
protected:
    // Must run before MakeHiscores, since the library is looked for when the object is made. The
    // settings give the mode and medal names that the library is told about, in the order of their
    // numbers.
    void PlaceLibrary(const char* built)
    {
        std::filesystem::copy_file(built, m_folder / "kvservlet_stub.so");
        SetSetting("kvgamemodename1", "relaxed");
        SetSetting("kvgamemodename2", "timed");
        SetSetting("kvgamemedalname1", "gold");
    }

    std::string Calls()
    {
        // Asks for the copy already in the process, because the record lives in that copy; the
        // hiscores object must therefore still be alive when this is called.
        void* module = dlopen((m_folder / "kvservlet_stub.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (!module)
            return "<not loaded>";
        auto calls = reinterpret_cast<const char* (*)()>(dlsym(module, "FakeServlet_Calls"));
        // The text is copied before dlclose, as the returned pointer may refer to memory inside
        // the library.
        const std::string text = calls ? calls() : "<no record>";
        dlclose(module);
        return text;
    }
};

TEST_F(LocalServerTest, TakesSubmissionsInsteadOfHttp)
{
    PlaceLibrary(HV50_FAKE_SERVLET);
    {
        auto hiscores = MakeHiscores();
        ASSERT_TRUE(hiscores->SubmitToServer("ann@web", "pw", false,
                                             TKvHiscores::SubmitScore | TKvHiscores::SubmitMedals));
        TString error;
        bool qualified = false;
        EXPECT_EQ(Poll(*hiscores, error, qualified), TKvHiscores::Finished);
        EXPECT_TRUE(qualified);
        ASSERT_TRUE(hiscores->SubmitToServer("ann@web", "pw", false, TKvHiscores::SubmitMedals));
        // The record is compared as a whole, so the order of the calls counts too. Both medals
        // appear again in the second submission although they already went out with the score.
        // TinyXML puts a value containing double quotes between single ones, hence the mixed
        // quoting.
        EXPECT_EQ(Calls(), "create\n"
                           "info 7 manor modes relaxed timed medals gold\n"
                           "score manor||ann@web|pw|32|1.1|level 4|70|"
                           "<medal name='Gold &quot;star&quot;' per=\"game\" />"
                           "<medal name=\"&lt;fast&gt; &amp; sure\" per=\"type\" />\n"
                           "medals manor||ann@web|pw|"
                           "<medal name='Gold &quot;star&quot;' per=\"game\" />"
                           "<medal name=\"&lt;fast&gt; &amp; sure\" per=\"type\" type=\"timed\" />\n");
    }
    EXPECT_TRUE(m_server.Requests().empty());
}

TEST_F(LocalServerTest, ALibraryLackingAnExportIsNotUsed)
{
    PlaceLibrary(HV50_FAKE_SERVLET_PARTIAL);
    auto hiscores = MakeHiscores();
    // The refusal is logged while the object is being made, before a submission is tried.
    EXPECT_TRUE(LogHas("lacks a required export"));
    ASSERT_TRUE(hiscores->SubmitToServer("ann@web", "pw", false, TKvHiscores::SubmitScore));
    TString error;
    bool qualified = false;
    EXPECT_EQ(Poll(*hiscores, error, qualified), TKvHiscores::Finished);
    // Exactly one request shows that the score went over HTTP once the incomplete library had been
    // turned down.
    EXPECT_EQ(m_server.Requests().size(), 1u);
}

} // namespace
} // namespace HV50
