/*
 * Feeds states and host events to the portal handlers through the TGameState store and checks what
 * comes out: texts rebuilt from the link's 8-byte groups, cursor calls on the recording host, and
 * the master volume. Two hand-set clocks drive time: the host's ticks space broadcasts and measure
 * pauses, while gClockNow supplies the milliseconds that posts report as whole seconds. The store
 * and the portal state outlive a single object, so the fixture installs the host before a test
 * starts its handlers and clears both afterwards.
 */
#include "core/base/TClock.h"
#include "core/sound/TSoundManager.h"
#include "core/state/PortalHost.h"
#include "core/state/PortalPausedTime.h"
#include "core/state/TGameState.h"
#include "tests/core/state/RecordingGameStateHost.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace HV50
{
namespace
{

// Milliseconds. It outlives each test, so SetUp must zero it or a later test would inherit elapsed
// time.
std::int32_t gClockNow = 0;

std::int32_t FakeClockNow()
{
    return gClockNow;
}

// Portal handlers in a store over a recording host and link, with a sound manager for the
// master volume and a hand-stepped portal clock.
class PortalHandlerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        gClockNow = 0;
        // The time source is shared by all users of TClock, so the old one is kept for TearDown to
        // put back.
        m_previousSource = TClock::SetTimeSource(&FakeClockNow);
        m_sound.SetMasterVolume(0.8f);
    }
    void TearDown() override { TClock::SetTimeSource(m_previousSource); }

    // Runs the init functions in list order, which matters when several portals answer the same
    // state.
    TGameState& Start(std::initializer_list<void (*)()> portals)
    {
        for (void (*init)() : portals)
            init();
        return *TGameState::Instance();
    }

    void Event(int kind) { TGameState::Instance()->SetStateInt("windowmessage", kind); }
    std::vector<std::string> Sent() const { return m_host.host.link.Texts(); }
    float Volume() const { return m_sound.GetGroupVolume(-1); }

    TClock::TTimeSource m_previousSource = nullptr;
    TSoundManager m_sound;
    // Declared after m_sound so that it is destroyed first: the store and its handlers go while
    // the sound manager still exists.
    ScopedGameStateHost m_host;
};

TEST_F(PortalHandlerTest, TextsGoInGroupsOfEightWithTheirNul)
{
    PortalPostToHost("1234567", false); // 8 bytes with the NUL: one group
    EXPECT_EQ(m_host.host.link.groups, 1);
    PortalPostToHost("12345678", false); // 9 bytes: two groups
    EXPECT_EQ(m_host.host.link.groups, 3);
    // The length 16 keeps the NUL inside the string. The literal is split because "\012" written
    // together would be read as one octal escape.
    EXPECT_EQ(m_host.host.link.bytes.substr(0, 16), std::string("1234567\0"
                                                                "12345678",
                                                                16));
    EXPECT_EQ(m_host.host.link.bytes[16], '\0');
}

TEST_F(PortalHandlerTest, MsnSessionFromReadyToGameEnd)
{
    TGameState& state = Start({&InitMsnPortal});
    state.SetState("sessionready", "");
    state.SetState("sessionready", "");  // once only
    state.SetState("loadbroadcast", ""); // not after the session is ready
    // Three states were set but one text went out, so the repeat and the late loadbroadcast were
    // both dropped.
    EXPECT_EQ(Sent(), std::vector<std::string>{"SessionReady(\"<data></data>\")"});
    EXPECT_EQ(Volume(), 0.0f);                                       // silent until the host starts a game
    EXPECT_EQ(m_host.host.calls, std::vector<std::string>{"arrow"}); // paused after the post

    state.SetState("score", "10"); // not in game: no broadcast
    Event(7);
    EXPECT_FLOAT_EQ(Volume(), 0.8f);
    EXPECT_EQ(m_host.host.calls, (std::vector<std::string>{"arrow", "cursor"}));

    // A fresh link empties the record, so Sent() lists just the posts made from here on.
    m_host.host.link = RecordingPortalLink();
    state.SetState("score", "20"); // at once after event 7
    // Broadcasts are at least 5000 ticks apart: 30 comes at 4999 and is dropped, 40 comes at 5000
    // and is sent.
    m_host.host.ticks += 4999;
    state.SetState("score", "30");
    m_host.host.ticks += 1;
    // 12345 ms is reported as 12, the fraction cut off.
    gClockNow = 12345;
    state.SetState("score", "40");
    state.SetState("breaknow", "");
    EXPECT_EQ(Sent(), (std::vector<std::string>{
                          "ScoreBroadcast(\"<game><score>20</score><time>0</time></game>\")",
                          "ScoreBroadcast(\"<game><score>40</score><time>12</time></game>\")",
                          "GameBreak(\"<data><breakpoint>1</breakpoint></data>\")",
                      }));

    // No score is set after this, so the submission must reuse the last one, 40 at 12 seconds.
    m_host.host.link = RecordingPortalLink();
    Event(5);
    state.SetState("gameover", "");
    EXPECT_EQ(Sent(), (std::vector<std::string>{
                          "ScoreSubmit(\"<game><score>40</score><time>12</time></game>\")",
                          "GameEnd(\"<gamedata></gamedata>\")",
                      }));
    EXPECT_EQ(Volume(), 0.0f);
    EXPECT_TRUE(state.QueryMuteGame());
}

TEST_F(PortalHandlerTest, RestartRequestsFromEventSeven)
{
    TGameState& state = Start({&InitMsnPortal});
    Event(7); // right after start-up: jumped starts true
    EXPECT_FALSE(state.QueryRestartMode());
    // With no jump to the menu since the previous event 7, this one asks for a restart; reading
    // the request clears it.
    Event(7);
    EXPECT_TRUE(state.QueryRestartMode());
    EXPECT_FALSE(state.QueryRestartMode()); // once per request

    Event(1);
    EXPECT_TRUE(state.QueryJumpToMenu());
    EXPECT_FALSE(state.QueryJumpToMenu());
    Event(7); // a jump was taken in between
    EXPECT_FALSE(state.QueryRestartMode());

    // A wParam of 2^31 or more arrives negative and is ignored like unknown kinds.
    state.SetState("windowmessage", "-2147483647");
    Event(11);
    EXPECT_FALSE(state.QueryJumpToMenu());
    EXPECT_FALSE(state.QueryRestartMode());
}

TEST_F(PortalHandlerTest, HostSwitchSendsNothingButCountsAsInGame)
{
    m_host.host.hostSwitch = true;
    TGameState& state = Start({&InitMsnPortal, &InitMsnPortal}); // "-msn" and "-pq=": one handler
    Event(3);                                                    // MSN outside a game: silent
    EXPECT_EQ(Volume(), 0.0f);
    state.SetState("breaknow", "");
    Event(3); // the attempted post counts as in game
    EXPECT_FLOAT_EQ(Volume(), 0.8f);
    // The host switch suppresses the groups themselves, yet the handler's in-game state moved on
    // as if they had been sent.
    EXPECT_EQ(m_host.host.link.groups, 0);

    Event(4);
    // The order counts: the mouse capture is released before the arrow is shown.
    EXPECT_EQ(m_host.host.calls, (std::vector<std::string>{"release", "arrow"}));
    EXPECT_TRUE(state.QueryMuteGame());
}

// Registering twice must not double the posts; a second handler would send GameBreak twice.
TEST_F(PortalHandlerTest, OneMsnHandlerForBothSwitches)
{
    TGameState& state = Start({&InitMsnPortal, &InitMsnPortal});
    Event(7);
    state.SetState("breaknow", "");
    EXPECT_EQ(Sent(), std::vector<std::string>{"GameBreak(\"<data><breakpoint>1</breakpoint></data>\")"});
}

TEST_F(PortalHandlerTest, SystemModeNamesThePortal)
{
    {
        // Both portals could answer here, and MSN's name wins.
        TGameState& state = Start({&InitMsnPortal, &InitZylomPortal});
        EXPECT_STREQ(state.GetState("systemmode").c_str(), "msn");
    }
    // The earlier handlers must go with their store, or MSN would still answer in the next block.
    // The block above has closed, so no reference to the old store remains.
    ResetPortalState();
    TGameState::DestroyInstance();
    TGameState::AllowNewInstance();
    {
        TGameState& state = Start({&InitZylomPortal});
        EXPECT_STREQ(state.GetState("systemmode").c_str(), "zylom");
    }
    ResetPortalState();
    TGameState::DestroyInstance();
    TGameState::AllowNewInstance();
    {
        TGameState& state = Start({&InitAolPortal});
        // Unlike the other two, AOL gives its name only once the command line holds its switch.
        EXPECT_STREQ(state.GetState("systemmode").c_str(), "");
        state.SetState("cmdline", "game -aol");
        EXPECT_STREQ(state.GetState("systemmode").c_str(), "aol");
        // Without MSN or Zylom the AOL handler still takes "mute", and changes nothing.
        state.SetState("mute", "1");
        EXPECT_FLOAT_EQ(Volume(), 0.8f);
    }
}

TEST_F(PortalHandlerTest, GameReadyIsCutAt255Bytes)
{
    TGameState& state = Start({&InitMsnPortal});
    state.SetState("gamemode", std::string(400, 'm').c_str());
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(Sent()[0].size(), 255u);
    // The cut falls inside the mode text, so the closing tags are lost and the quote stays open.
    EXPECT_EQ(Sent()[0], ("GameReady(\"<data><mode>" + std::string(400, 'm')).substr(0, 255));
    EXPECT_EQ(m_host.host.link.groups, 32); // 256 bytes with the NUL
}

TEST_F(PortalHandlerTest, ZylomScoreSubmitPauseAndRestart)
{
    TGameState& state = Start({&InitZylomPortal});
    state.SetState("cmdline", "game -zylom -com_interval 2");
    // Score, level and sublevel are set before event 7 and must survive it, since the submission
    // below still reports them.
    state.SetState("sublevel", "2");
    state.SetState("level", "3");
    state.SetState("score", "50");
    Event(7);
    EXPECT_FLOAT_EQ(Volume(), 0.8f); // Zylom keeps the sound between games
    state.SetState("pause", "1");
    EXPECT_EQ(Volume(), 0.0f);
    state.SetState("pause", "0");
    EXPECT_FLOAT_EQ(Volume(), 0.8f);

    // 3000 ms becomes the time of 3 in the submission.
    gClockNow = 3000;
    EXPECT_STREQ(state.GetState("restartbutton").c_str(), "1");
    // Sends nothing; the same state after gameover posts "Restart", because a score has gone out
    // by then.
    state.SetState("restartbutton", ""); // no score submitted yet
    state.SetState("gameover", "");
    state.SetState("restartbutton", "");
    EXPECT_EQ(Sent(), (std::vector<std::string>{
                          "GamePause(\"<data>true</data>\")",
                          "GamePause(\"<data>false</data>\")",
                          "ScoreSubmit(\"<game><score>50</score><time>3</time><level>3</level>"
                          "<sublevel>2</sublevel></game>\")",
                          "GameEnd(\"<gamedata></gamedata>\")",
                          "Restart",
                      }));
    EXPECT_TRUE(m_host.host.calls.empty()); // Zylom never pauses after a post
}

TEST_F(PortalHandlerTest, HostPausesAddUpForThePlatformTimer)
{
    // Read before any handler starts: the total begins at zero.
    EXPECT_EQ(GetPortalPausedTime(), 0u);
    Start({&InitMsnPortal});
    Event(4);
    m_host.host.ticks += 3000;
    // Events 6 and 9 both end a pause begun by event 4. The two spans are 3000 and 500 ticks, and
    // the total keeps both: 3500.
    Event(6);
    Event(4);
    m_host.host.ticks += 500;
    Event(9);
    EXPECT_EQ(GetPortalPausedTime(), 3500u);
    EXPECT_EQ(m_host.host.calls, (std::vector<std::string>{"arrow", "cursor", "arrow", "cursor"}));
}

} // namespace
} // namespace HV50
