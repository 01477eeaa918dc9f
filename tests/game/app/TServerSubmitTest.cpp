/*
 * Checks how a player's score is sent to a hiscore service and how the dialog acts on the reply. A
 * test calls the script function SubmitToServer and then drives the dialog's polling until it has
 * closed or shown a failure, while a loopback server answers with the reply the test has chosen
 * and keeps the requests for counting. What a submission leaves behind is read back through the
 * text of SetupVars, which is run as a Lua chunk and sets globals such as gAccountEdit. A reply
 * other than the default must be set before the submission starts.
 */
#include "core/state/TKvHiscores.h"
#include "core/ui/TButton.h"
#include "core/ui/TText.h"
#include "game/app/TServerSubmit.h"
#include "tests/core/net/LoopbackServer.h"
#include "tests/game/app/DialogTestSupport.h"

#include <chrono>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace HV50
{
namespace
{

using namespace std::chrono_literals;

// There is no password field here, so most tests hand the password to SubmitToServer as an
// argument. The names matter: the tests find the windows by them.
constexpr char kDialog[] = R"(
  SubmitWindow{name = 'submit', w = 500, h = 300,
    TextEdit{name = 'nameedit', w = 200, h = 24, length = 20, label = ''},
    TextEdit{name = 'accountedit', y = 30, w = 200, h = 24, length = 20, label = ''},
    Button{name = 'submittoserver', y = 60, w = 100, h = 30},
    Text{name = 'submiterror', y = 100, w = 400, h = 48, label = '#'},
    Window{name = 'submitconnect', y = 150, w = 100, h = 20},
    Window{name = 'submiterrorok', y = 180, w = 100, h = 20},
  })";

// The submission dialog against a loopback hiscore service named in "hiscoreserver.txt"; the
// player "ann" has a best score of 70.
class ServerSubmitTest : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // HTTP clients that honour this variable then reach the loopback address directly, even on
        // a machine with a proxy configured.
        setenv("no_proxy", "127.0.0.1", 1);
        // The working folder belongs to the whole process, so the old one is kept for TearDown to
        // go back to.
        ASSERT_TRUE(getcwd(m_oldFolder, sizeof m_oldFolder));
        ASSERT_EQ(chdir(m_folder.Path().c_str()), 0);
        ASSERT_TRUE(m_server.IsListening());
        m_folder.Write("hiscoreserver.txt", m_server.Url("/hiscore") + "\n");
        // The hiscore client reads the service's address when it is made.
        CreateGameApplication();
        Player("ann");
        GetGameApplication()->LogHighScore(70);
        ASSERT_TRUE(Run("function SwitchModes(waiting) switched = tostring(waiting) end"));
        OpenDialog();
    }
    // The failure's windows start disabled, as a dialog would show them.
    void OpenDialog()
    {
        Dialog(kDialog);
        // PollUntilDone takes an enabled submiterrorok for a shown failure, so the window must
        // start without that flag or the polling would end at once.
        Window<TWindow>("submiterror")->SetFlags(TWindow::FlagVisible);
        Window<TWindow>("submiterrorok")->SetFlags(TWindow::FlagVisible);
    }
    void TearDown() override
    {
        ASSERT_EQ(chdir(m_oldFolder), 0);
        DialogTest::TearDown();
    }
    void SetReply(const std::string& body)
    {
        // The server's handler copies the reply under the same lock, so a request gets either the
        // old body or the new one, never a half-written mixture.
        std::lock_guard lock(m_replyMutex);
        m_reply.body = body;
    }
    bool Open() { return m_windows->GetTopModal()->FindChild("submit", -1) != nullptr; }
    // Runs the window's polling until the dialog has closed or shown a failure.
    void PollUntilDone()
    {
        // The limit keeps a lost reply from hanging the run. Reaching it is not reported here, so
        // a caller has to check the outcome itself, for example with Open().
        const auto end = std::chrono::steady_clock::now() + 10s;
        while (Open() && !Window<TWindow>("submiterrorok")->HasFlags(TWindow::FlagEnabled) &&
               std::chrono::steady_clock::now() < end)
        {
            // The update runs the dialog's polling; the sleep gives the exchange with the server
            // real time to proceed between polls.
            Update(20);
            std::this_thread::sleep_for(5ms);
        }
    }
    bool Enabled(const char* name) { return Window<TWindow>(name)->HasFlags(TWindow::FlagEnabled); }
    std::string Setup(bool medals) { return TServerSubmit::SetupVars(m_script->GetState(), medals).c_str(); }

    char m_oldFolder[4096] = {};
    std::mutex m_replyMutex;
    LoopbackServer::Reply m_reply = []
    {
        LoopbackServer::Reply reply;
        reply.body = "<hiscore><score/></hiscore>";
        return reply;
    }();
    // Declared after the mutex and the reply its handler uses: members are destroyed in reverse
    // order, so the server goes while both still exist.
    LoopbackServer m_server{[this](const LoopbackServer::Request&)
                            {
                                std::lock_guard lock(m_replyMutex);
                                return m_reply;
                            }};
};

TEST_F(ServerSubmitTest, TheSubmitButtonIsEnabledOnlyWhileANameOrAnAccountIsTyped)
{
    m_windows->SetFocus(Window<TWindow>("nameedit"));
    Type("a");
    EXPECT_TRUE(Enabled("submittoserver"));
    // Character 8 is backspace. It empties the name again, and with no account typed the button
    // has to go back to disabled.
    Event(TInputEvent::kCharacter, 8);
    m_windows->DispatchMessages();
    EXPECT_FALSE(Enabled("submittoserver"));
    m_windows->SetFocus(Window<TWindow>("accountedit"));
    Type("b");
    m_windows->DispatchMessages();
    EXPECT_TRUE(Enabled("submittoserver"));
}

TEST_F(ServerSubmitTest, AnAnonymousSubmissionKeepsTheNameAndTheServersReplyClosesTheDialog)
{
    // The name holds both kinds of quote and a line break, the characters that would break a Lua
    // string if they were pasted into the setup text as they are.
    ASSERT_TRUE(RunOnKey("SubmitToServer([[it's \"me\"]] .. '\\n', '', 'unused', true, false)"));
    EXPECT_EQ(Eval("switched"), "true");
    PollUntilDone();
    EXPECT_FALSE(Open()) << Window<TText>("submiterror")->GetText().c_str();
    EXPECT_EQ(Eval("gReturnValue"), "qualified");
    EXPECT_EQ(Prefs().GetString("_anonusername", "", -2), "it's \"me\"\n");
    ASSERT_EQ(m_server.Requests().size(), 1u);

    // The long brackets pass the setup text to loadstring without touching its quotes or escapes,
    // and assert turns a text that does not compile into a failed Run.
    ASSERT_TRUE(Run(("assert(loadstring([==[" + Setup(false) + "]==]))()").c_str()));
    EXPECT_EQ(Eval("gNameEdit == [[it's \"me\"]] .. '\\n'"), "true");
    EXPECT_EQ(Eval("gRemember"), "false") << "an anonymous submission remembers no account";
    EXPECT_EQ(Eval("gEligibleScore"), "70");
}

TEST_F(ServerSubmitTest, NothingIsSentButInAnswerToThePlayersPress)
{
    // Run makes the call outside any key press, while RunOnKey makes the same call in answer to
    // one. Here the call itself succeeds, but nothing is sent and the dialog stays as it was.
    ASSERT_TRUE(Run("SubmitToServer('', 'ann@web', 'pw', false, false)"));
    EXPECT_EQ(Eval("switched"), "nil");
    EXPECT_TRUE(m_server.Requests().empty());
    EXPECT_TRUE(Open());
    EXPECT_TRUE(Logged("Not done: sending to the server")) << LogText();
}

TEST_F(ServerSubmitTest, AReplyWithoutAScoreEndsInSuccess)
{
    // Without a score element the dialog returns "success"; the default reply, which has one,
    // gives "qualified".
    SetReply("<hiscore/>");
    ASSERT_TRUE(RunOnKey("SubmitToServer('', 'ann@web', 'pw', false, false)"));
    PollUntilDone();
    EXPECT_FALSE(Open());
    EXPECT_EQ(Eval("gReturnValue"), "success");
}

TEST_F(ServerSubmitTest, ARememberedAccountComesBackButItsPasswordNeverEntersTheText)
{
    ASSERT_TRUE(RunOnKey("SubmitToServer('', 'ann@web', 's3cr\\'et', true, false)"));
    PollUntilDone();
    const std::string setup = Setup(false);
    // Searches for the part before the quote, so the password would be found even if the quote in
    // it had been escaped.
    EXPECT_EQ(setup.find("s3cr"), std::string::npos) << setup;
    ASSERT_TRUE(Run(("assert(loadstring([==[" + setup + "]==]))()").c_str()));
    EXPECT_EQ(Eval("gAccountEdit"), "ann@web");
    EXPECT_EQ(Eval("gPassEdit"), "s3cr'et");
    EXPECT_EQ(Eval("gRemember"), "true");
    EXPECT_EQ(Eval("gMedalsMode"), "false");

    // The first submission closed the dialog, so the second needs a new one. It passes false for
    // remembering, which must also drop the account kept before.
    OpenDialog();
    ASSERT_TRUE(RunOnKey("SubmitToServer('', 'ann@web', 'pw', false, false)"));
    PollUntilDone();
    // A leftover value shows whether the setup text really overwrites the password with an empty
    // one or merely leaves the global alone.
    ASSERT_TRUE(Run("gPassEdit = 'stale'"));
    ASSERT_TRUE(Run(("assert(loadstring([==[" + Setup(true) + "]==]))()").c_str()));
    EXPECT_EQ(Eval("gAccountEdit"), "");
    EXPECT_EQ(Eval("gPassEdit"), "");
    EXPECT_EQ(Eval("gRemember"), "false");
    EXPECT_EQ(Eval("gMedalsMode"), "true");
    EXPECT_EQ(Setup(true).find("gEligibleScore"), std::string::npos) << "medals mode has no score";
}

TEST_F(ServerSubmitTest, TheRememberedPasswordPrefilledInItsFieldIsSentAndRememberedUnchanged)
{
    ASSERT_TRUE(RunOnKey("SubmitToServer('', 'ann@web', 's3cr<t', true, false)"));
    PollUntilDone();
    ASSERT_TRUE(Run(("assert(loadstring([==[" + Setup(false) + "]==]))()").c_str()));
    ASSERT_EQ(Eval("gPassEdit"), "s3cr<t");

    // The dialog as the game makes it: the password field starts with the remembered password.
    Dialog("SubmitWindow{name = 'submit', w = 500, h = 300,"
           "  TextEdit{name = 'accountedit', w = 200, h = 24, length = 20, label = gAccountEdit},"
           "  TextEdit{name = 'passedit', y = 30, w = 200, h = 24, length = 20, password = true,"
           "           label = gPassEdit},"
           "  Button{name = 'submittoserver', y = 60, w = 100, h = 30},"
           "  Text{name = 'submiterror', y = 100, w = 400, h = 48, label = '#'},"
           "  Window{name = 'submitconnect', y = 150, w = 100, h = 20},"
           "  Window{name = 'submiterrorok', y = 180, w = 100, h = 20}}");
    // Account and password now come from the fields, so a prefilled password that was masked or
    // altered on the way would be remembered in its altered form.
    ASSERT_TRUE(RunOnKey("SubmitToServer('', GetLabel('accountedit'), GetLabel('passedit'), true, false)"));
    PollUntilDone();
    // Clears the value set by the earlier setup, so the check below can only pass on what the
    // second submission stored.
    ASSERT_TRUE(Run("gPassEdit = nil"));
    ASSERT_TRUE(Run(("assert(loadstring([==[" + Setup(false) + "]==]))()").c_str()));
    EXPECT_EQ(Eval("gAccountEdit"), "ann@web");
    EXPECT_EQ(Eval("gPassEdit"), "s3cr<t");
}

TEST_F(ServerSubmitTest, ARefusedSubmissionShowsTheFailureWithoutARequest)
{
    // Medals alone, and the player has none: nothing to send.
    Window<TWindow>("submitconnect")->SetFlags(TWindow::FlagEnabled | TWindow::FlagVisible);
    ASSERT_TRUE(RunOnKey("SubmitToServer('ann', '', '', false, true)"));
    EXPECT_TRUE(Open());
    EXPECT_TRUE(Enabled("submiterror"));
    EXPECT_FALSE(Window<TText>("submiterror")->GetText().IsEmpty());
    EXPECT_FALSE(Enabled("submitconnect"));
    EXPECT_TRUE(Enabled("submiterrorok"));
    // One more round of polling, so that a request started in spite of the refusal has a chance to
    // show up.
    Update(100);
    EXPECT_TRUE(m_server.Requests().empty());
}

TEST_F(ServerSubmitTest, TheServersMessageIsShownAndTheDialogStays)
{
    SetReply("<hiscore><message>Wrong password</message></hiscore>");
    ASSERT_TRUE(RunOnKey("SubmitToServer('', 'ann@web', 'bad', false, false)"));
    PollUntilDone();
    EXPECT_TRUE(Open());
    EXPECT_EQ(Window<TText>("submiterror")->GetText(), "Wrong password");
    EXPECT_TRUE(Enabled("submiterrorok"));
    // The return value is set when the dialog ends; a refusal from the server leaves it open, so
    // there is none yet.
    EXPECT_EQ(Eval("gReturnValue"), "nil");
}

} // namespace
} // namespace HV50
