/*
 * Feeds made-up SDL events to the adapter and checks the Windows-style messages that come out. An
 * event goes into SDL's own queue, the adapter's Pump translates it into the message queue, and
 * the test takes the messages from there in order. Time comes from a counter that the tests
 * advance themselves, so hover delays need no waiting. The keyboard state is shared by the whole
 * process, and the window keeps the tracking requests and the cursor position that some tests read
 * back.
 */
#include "compat/KeyboardState.h"
#include "compat/MessageQueue.h"
#include "compat/SdlAdapter.h"
#include "compat/Window.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace HV50
{
namespace
{

// Gives each test a fresh SDL video session, window, queue and adapter. The Push helpers only
// queue an event; nothing is translated until Pump runs, so several pushes followed by one Pump
// also test the order of the messages.
class SdlAdapterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        // The keyboard state outlives a test. One test leaves Alt held down, which would otherwise
        // carry over into the next.
        KeyboardState::Instance().Clear();
        // The queue reads the time from the fixture, so it stands still until a test adds to it.
        queue.SetClock([this] { return now; });
        window = Window::Create("adapter", 320, 240, false, nullptr);
        ASSERT_NE(window, nullptr);
        adapter = std::make_unique<SdlAdapter>(*window, queue);
        adapter->Pump(); // what SDL says about the new window itself
        // Creating the window yields events of its own; dropping their messages here lets the
        // tests count exact numbers.
        queue.Clear();
    }

    void TearDown() override
    {
        // The adapter was built on the window and the window on SDL, so they go in the reverse
        // order.
        adapter.reset();
        window.reset();
        SDL_Quit();
    }

    void Push(SDL_Event event)
    {
        // SDL returns 1 for a queued event, 0 for one that an event filter dropped and a negative
        // number on failure, so only 1 will do. A failure here returns from the helper, not from
        // the test.
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }

    // The modifiers travel in the event itself, so a test can state Ctrl or Alt without pressing
    // that key first. The scancode is the key's place and the keycode its meaning in the layout;
    // they are given apart so that a test can make them differ.
    void PushKey(SDL_Scancode scancode, SDL_Keycode keycode, Uint16 mod, bool down = true)
    {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.windowID = window->GetId();
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.scancode = scancode;
        event.key.keysym.sym = keycode;
        event.key.keysym.mod = mod;
        Push(event);
    }

    void PushText(const char* text)
    {
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        event.text.windowID = window->GetId();
        // The event holds its text in a fixed array; a longer string is cut off and still
        // terminated.
        SDL_strlcpy(event.text.text, text, sizeof event.text.text);
        Push(event);
    }

    void PushMotion(int x, int y)
    {
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        event.motion.windowID = window->GetId();
        event.motion.x = x;
        event.motion.y = y;
        Push(event);
    }

    void PushWindowEvent(SDL_WindowEventID id)
    {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = window->GetId();
        event.window.event = id;
        Push(event);
    }

    // Runs the adapter once and empties the queue, so the next call returns only what came later.
    // It is also called with no event pushed, to see whether a hover has come due.
    std::vector<WinMessage> Pump()
    {
        adapter->Pump();
        std::vector<WinMessage> messages;
        while (auto message = queue.Take())
            messages.push_back(*message);
        return messages;
    }

    // Test time in milliseconds.
    std::uint32_t now = 1000;
    // Declared before the window and the adapter, so it is destroyed after both.
    MessageQueue queue;
    std::unique_ptr<Window> window;
    std::unique_ptr<SdlAdapter> adapter;
};

// One key press and what must come of it. The message kind and the Alt bit are separate fields
// because neither follows from the other: F10 is a system key without the bit, and Alt+Ctrl+A has
// the bit but is an ordinary key-down.
struct KeyCase
{
    const char* name;
    SDL_Scancode scancode;
    SDL_Keycode keycode;
    Uint16 mod;
    UINT keyMessage;
    WPARAM virtualKey;
    // Tells apart keys that share a virtual key: the pad's Enter has the bit and the main Enter
    // has not, while Home has it and the pad's 7 without Num Lock has not.
    bool extended;
    bool altBit;
    int character; // -1: no character message follows
};

TEST_F(SdlAdapterTest, KeyDownsGiveKeyMessagesAndTheCharactersWindowsMakes)
{
    // Ctrl with a letter gives the letter's place in the alphabet, so Ctrl+Shift+Z gives 26, and
    // Ctrl turns Enter's 13 into 10. A plain letter gives no character here, since it arrives as a
    // text event and would otherwise be typed twice. In the AZERTY case the scancode says Q and
    // the keycode a, and the keycode decides.
    const KeyCase cases[] = {
        {"Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_NONE, WM_KEYDOWN, VK_BACK, false, false, 8},
        {"Tab", SDL_SCANCODE_TAB, SDLK_TAB, KMOD_NONE, WM_KEYDOWN, VK_TAB, false, false, 9},
        {"Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE, WM_KEYDOWN, VK_RETURN, false, false, 13},
        {"Ctrl+Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LCTRL, WM_KEYDOWN, VK_RETURN, false, false, 10},
        {"pad Enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NUM, WM_KEYDOWN, VK_RETURN, true, false, 13},
        {"Escape", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE, WM_KEYDOWN, VK_ESCAPE, false, false, 27},
        {"Ctrl+A", SDL_SCANCODE_A, SDLK_a, KMOD_RCTRL, WM_KEYDOWN, 'A', false, false, 1},
        {"Ctrl+Shift+Z", SDL_SCANCODE_Z, SDLK_z, KMOD_LCTRL | KMOD_LSHIFT, WM_KEYDOWN, 'Z', false, false, 26},
        {"plain A types through text input", SDL_SCANCODE_A, SDLK_a, KMOD_NONE, WM_KEYDOWN, 'A', false, false, -1},
        {"Alt+Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT, WM_SYSKEYDOWN, VK_RETURN, false, true, -1},
        {"Alt+Ctrl+A", SDL_SCANCODE_A, SDLK_a, KMOD_LALT | KMOD_LCTRL, WM_KEYDOWN, 'A', false, true, -1},
        {"Alt+Escape", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_RALT, WM_SYSKEYDOWN, VK_ESCAPE, false, true, -1},
        {"F10", SDL_SCANCODE_F10, SDLK_F10, KMOD_NONE, WM_SYSKEYDOWN, VK_F10, false, false, -1},
        {"F13", SDL_SCANCODE_F13, SDLK_F13, KMOD_NONE, WM_KEYDOWN, VK_F13, false, false, -1},
        {"Home", SDL_SCANCODE_HOME, SDLK_HOME, KMOD_NONE, WM_KEYDOWN, VK_HOME, true, false, -1},
        {"pad 7 without Num Lock", SDL_SCANCODE_KP_7, SDLK_KP_7, KMOD_NONE, WM_KEYDOWN, VK_HOME, false, false, -1},
        {"pad 7 with Num Lock", SDL_SCANCODE_KP_7, SDLK_KP_7, KMOD_NUM, WM_KEYDOWN, VK_NUMPAD0 + 7, false, false, -1},
        {"Insert", SDL_SCANCODE_INSERT, SDLK_INSERT, KMOD_LSHIFT, WM_KEYDOWN, VK_INSERT, true, false, -1},
        {"AZERTY A by its letter", SDL_SCANCODE_Q, SDLK_a, KMOD_NONE, WM_KEYDOWN, 'A', false, false, -1},
    };
    for (const KeyCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        PushKey(c.scancode, c.keycode, c.mod);
        const std::vector<WinMessage> messages = Pump();
        // The character must come out of the same Pump as its key-down and directly after it. The
        // size is asserted because the lines below index into the list.
        ASSERT_EQ(messages.size(), c.character >= 0 ? 2u : 1u);
        EXPECT_EQ(messages[0].window, window.get());
        EXPECT_EQ(messages[0].message, c.keyMessage);
        EXPECT_EQ(messages[0].wParam, c.virtualKey);
        EXPECT_EQ((messages[0].lParam & kKeyExtendedBit) != 0, c.extended);
        EXPECT_EQ((messages[0].lParam & kKeyAltDownBit) != 0, c.altBit);
        EXPECT_EQ(messages[0].lParam & kKeyReleasedBit, 0);
        if (c.character >= 0)
        {
            EXPECT_EQ(messages[1].message, WM_CHAR);
            EXPECT_EQ(messages[1].wParam, static_cast<WPARAM>(c.character));
        }
    }
}

TEST_F(SdlAdapterTest, KeyUpsCarryTheReleaseBitsAndNoCharacter)
{
    PushKey(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE, false);
    PushKey(SDL_SCANCODE_F4, SDLK_F4, KMOD_LALT, false);
    // Alt's own release carries no modifier, as Alt is already up by then.
    PushKey(SDL_SCANCODE_LALT, SDLK_LALT, KMOD_NONE, false);
    const std::vector<WinMessage> messages = Pump();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].message, WM_KEYUP);
    EXPECT_EQ(messages[0].wParam, WPARAM(VK_ESCAPE));
    EXPECT_NE(messages[0].lParam & kKeyReleasedBit, 0);
    EXPECT_NE(messages[0].lParam & kKeyWasDownBit, 0);
    EXPECT_EQ(messages[1].message, WM_SYSKEYUP);
    EXPECT_NE(messages[1].lParam & kKeyAltDownBit, 0);
    // It is still a system key-up, though the Alt bit is clear.
    EXPECT_EQ(messages[2].message, WM_SYSKEYUP);
    EXPECT_EQ(messages[2].wParam, WPARAM(VK_MENU));
    EXPECT_EQ(messages[2].lParam & kKeyAltDownBit, 0);
}

TEST_F(SdlAdapterTest, KeyEventsKeepTheKeyboardStateForTheWindowProcedure)
{
    PushKey(SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL);
    Pump();
    // The high bit of GetKeyState means that the key is down. Shift is checked as well, to show
    // that the left Ctrl key sets its own state and not another modifier's.
    EXPECT_NE(GetKeyState(VK_CONTROL) & 0x8000, 0);
    EXPECT_EQ(GetKeyState(VK_SHIFT) & 0x8000, 0);
    PushKey(SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_NONE, false);
    Pump();
    EXPECT_EQ(GetKeyState(VK_CONTROL) & 0x8000, 0);
}

TEST_F(SdlAdapterTest, TextArrivesAsUtf16Characters)
{
    // One, two and four bytes of UTF-8. C3 A9 is U+00E9 and fits one unit. The last four are
    // U+1F600, which needs a surrogate pair: less 0x10000 it is 0xF600, whose upper ten bits 0x3D
    // give 0xD83D and whose lower ten bits 0x200 give 0xDE00. Each unit is a message of its own,
    // the high one first.
    PushText("a\xC3\xA9\xF0\x9F\x98\x80");
    const std::vector<WinMessage> messages = Pump();
    const std::vector<WPARAM> expected = {'a', 0xE9, 0xD83D, 0xDE00};
    ASSERT_EQ(messages.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(messages[i].message, WM_CHAR);
        EXPECT_EQ(messages[i].wParam, expected[i]);
    }
}

TEST_F(SdlAdapterTest, NoTextWhileAltIsHeld)
{
    // A text event has no modifier field, so the key-down before it is what tells the adapter that
    // Alt is held.
    PushKey(SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT);
    PushText("x");
    const std::vector<WinMessage> messages = Pump();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].message, WM_SYSKEYDOWN);
}

TEST_F(SdlAdapterTest, WheelTurnsBecomeSignedDeltasAndSidewaysScrollsNothing)
{
    // One notch is 120, and a flipped direction reverses the sign, so y = 1 becomes -120. A
    // sideways turn must give no message at all, not one with a delta of zero.
    struct
    {
        int x;
        int y;
        Uint32 direction;
        int delta; // 0: no message
    } const cases[] = {
        {0, 1, SDL_MOUSEWHEEL_NORMAL, 120},
        {0, -2, SDL_MOUSEWHEEL_NORMAL, -240},
        {0, 1, SDL_MOUSEWHEEL_FLIPPED, -120},
        {3, 0, SDL_MOUSEWHEEL_NORMAL, 0},
        {-1, 0, SDL_MOUSEWHEEL_FLIPPED, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        SDL_Event event{};
        event.type = SDL_MOUSEWHEEL;
        event.wheel.windowID = window->GetId();
        event.wheel.x = c.x;
        event.wheel.y = c.y;
        event.wheel.direction = c.direction;
        Push(event);
        const std::vector<WinMessage> messages = Pump();
        if (c.delta == 0)
        {
            EXPECT_TRUE(messages.empty());
            continue;
        }
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].message, WM_MOUSEWHEEL);
        EXPECT_EQ(WheelDelta(messages[0].wParam), c.delta);
    }
}

TEST_F(SdlAdapterTest, HoverComesOnceAfterThePointerRestsWhileArmed)
{
    PushMotion(10, 20);
    Pump();
    now += 1000;
    // Called directly, as the clock has moved but no event has come.
    adapter->CheckHover();
    EXPECT_FALSE(queue.Take()) << "hover without a tracking request";

    window->TrackMouseEvent(TME_HOVER, now);
    now += 300;
    PushMotion(11, 20); // moving starts the rest over
    Pump();
    // The request was made at 2000 and the move came at 2300, so the hover is due at 2300 plus the
    // delay. This stops one millisecond short of it; a rest counted from the request would already
    // have ended 299 ms before and the queue would not be empty.
    now += SdlAdapter::kHoverDelayMs - 1;
    EXPECT_TRUE(Pump().empty());
    now += 1;
    std::vector<WinMessage> messages = Pump();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].message, WM_MOUSEHOVER);
    // The hover reports where the pointer came to rest, not where it was when tracking was asked
    // for.
    EXPECT_EQ(PointParamX(messages[0].lParam), 11);
    EXPECT_EQ(PointParamY(messages[0].lParam), 20);

    now += 5000;
    EXPECT_TRUE(Pump().empty()) << "delivered hover disarms tracking";
}

TEST_F(SdlAdapterTest, LeaveIsReportedOnlyWhenTracked)
{
    // Nothing is tracked yet, so only the move gives a message and the leave is dropped.
    PushMotion(5, 5);
    PushWindowEvent(SDL_WINDOWEVENT_LEAVE);
    std::vector<WinMessage> messages = Pump();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].message, WM_MOUSEMOVE);

    window->TrackMouseEvent(TME_HOVER | TME_LEAVE, now);
    PushMotion(6, 5);
    PushWindowEvent(SDL_WINDOWEVENT_LEAVE);
    messages = Pump();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].message, WM_MOUSELEAVE);
    // Leaving uses up the leave request and cancels the waiting hover too, so a new request is
    // needed for either.
    EXPECT_FALSE(window->Tracking().leaveArmed);
    EXPECT_FALSE(window->Tracking().hoverArmed);
    now += 1000;
    EXPECT_TRUE(Pump().empty()) << "no hover outside the window";
}

TEST_F(SdlAdapterTest, ButtonsGiveWindowsButtonMessages)
{
    // The rows are one sequence and cannot be reordered, because held buttons carry over. The
    // third left click is still down when the right button is pressed, hence both bits there, and
    // X1 is never released, so X2 shows both too. The state is the one after the event: a release
    // no longer includes its own button. Only a click count of 2 gives a double click here; the
    // third is a plain press again.
    struct
    {
        Uint8 button;
        bool down;
        Uint8 clicks;
        UINT message;
        WPARAM keyState;
        WPARAM extraButton;
    } const cases[] = {
        {SDL_BUTTON_LEFT, true, 1, WM_LBUTTONDOWN, MK_LBUTTON, 0},
        {SDL_BUTTON_LEFT, false, 1, WM_LBUTTONUP, 0, 0},
        {SDL_BUTTON_LEFT, true, 2, WM_LBUTTONDBLCLK, MK_LBUTTON, 0},
        {SDL_BUTTON_LEFT, false, 2, WM_LBUTTONUP, 0, 0},
        {SDL_BUTTON_LEFT, true, 3, WM_LBUTTONDOWN, MK_LBUTTON, 0},
        {SDL_BUTTON_RIGHT, true, 1, WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, 0},
        {SDL_BUTTON_RIGHT, false, 1, WM_RBUTTONUP, MK_LBUTTON, 0},
        {SDL_BUTTON_LEFT, false, 1, WM_LBUTTONUP, 0, 0},
        {SDL_BUTTON_MIDDLE, true, 1, WM_MBUTTONDOWN, MK_MBUTTON, 0},
        {SDL_BUTTON_MIDDLE, false, 1, WM_MBUTTONUP, 0, 0},
        {SDL_BUTTON_X1, true, 1, WM_XBUTTONDOWN, MK_XBUTTON1, XBUTTON1},
        {SDL_BUTTON_X2, true, 1, WM_XBUTTONDOWN, MK_XBUTTON1 | MK_XBUTTON2, XBUTTON2},
    };
    int x = 30;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "message " << std::hex << c.message);
        SDL_Event event{};
        event.type = c.down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.windowID = window->GetId();
        event.button.button = c.button;
        event.button.clicks = c.clicks;
        // A new x for each row, 31 to 42, so a position left over from the row before would be
        // noticed.
        event.button.x = ++x;
        event.button.y = 40;
        Push(event);
        const std::vector<WinMessage> messages = Pump();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].message, c.message);
        // The low word holds the held buttons; the high word names the X button and is 0 for the
        // others.
        EXPECT_EQ(LowWord(messages[0].wParam), c.keyState);
        EXPECT_EQ(HighWord(messages[0].wParam), c.extraButton);
        EXPECT_EQ(PointParamX(messages[0].lParam), x);
        EXPECT_EQ(PointParamY(messages[0].lParam), 40);
    }
}

TEST_F(SdlAdapterTest, PointerPositionsAreInBackBufferPixelsWhenScaled)
{
    ASSERT_TRUE(window->SetFullScreen(true));
    int width = 0;
    int height = 0;
    // Read after the switch to full screen, which can change the size.
    window->GetPixelSize(width, height);
    window->SetBackBufferSize(width / 2, height / 2);

    // With 1920 by 1080 pixels the back buffer is 960 by 540, and the pointer at 961, 1079 becomes
    // 480, 539. Halves round down, so the bottom row stays inside the back buffer.
    PushMotion(width / 2 + 1, height - 1);
    const std::vector<WinMessage> messages = Pump();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(PointParamX(messages[0].lParam), width / 4);
    EXPECT_EQ(PointParamY(messages[0].lParam), height / 2 - 1);
    int x = 0;
    int y = 0;
    // The polled position must agree with the one in the message, so both have to be scaled alike.
    window->GetCursorPos(x, y);
    EXPECT_EQ(x, width / 4);
    EXPECT_EQ(y, height / 2 - 1);
}

TEST_F(SdlAdapterTest, WindowEventsAndQuit)
{
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    // A key event with another window's number must be dropped, which is why three messages are
    // expected from four events. The quit event names no window and still becomes a close message.
    SDL_Event otherWindow{};
    otherWindow.type = SDL_KEYDOWN;
    otherWindow.key.windowID = window->GetId() + 1;
    otherWindow.key.keysym.scancode = SDL_SCANCODE_A;
    Push(otherWindow);

    const std::vector<WinMessage> messages = Pump();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].message, WM_ACTIVATE);
    EXPECT_EQ(messages[0].wParam, WA_INACTIVE);
    EXPECT_EQ(messages[1].message, WM_ACTIVATE);
    EXPECT_EQ(messages[1].wParam, WA_ACTIVE);
    EXPECT_EQ(messages[2].message, WM_CLOSE);
}

} // namespace
} // namespace HV50
