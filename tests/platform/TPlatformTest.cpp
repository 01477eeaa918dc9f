/*
 * Exercises the platform facade: key names, the window manager, opening web addresses, the
 * clipboard and random numbers. Key names and the clipboard go through static calls, while the
 * other tests use a fixture whose platform gets its data from a command line. A recorder takes the
 * place of the real process spawner, so no browser starts and the exact arguments can be compared.
 */
#include "platform/TPlatform.h"

#include "compat/UrlOpener.h"
#include "platform/TKeyCodes.h"
#include "platform/TPlatformData.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace HV50
{
namespace
{

TEST(TPlatformTest, KeyNamesOfNamedKeysFunctionKeysAndCharacters)
{
    // Function keys have consecutive negative codes, so Fn is n - 101: F5 is 5 - 101 = -96.
    // Positive codes are characters, and the name is UTF-8, so 0xE9 yields two bytes.
    const std::pair<int, const char*> cases[] = {
        {kKeyEnter, "Enter"},
        {kKeyEscape, "Escape"},
        {kKeyTab, "Tab"},
        {kKeyBackspace, "Backspace"},
        {kKeyUp, "Up"},
        {kKeyDown, "Down"},
        {kKeyLeft, "Left"},
        {kKeyRight, "Right"},
        {kKeyPaste, "Paste"},
        {kKeyPageUp, "PageUp"},
        {kKeyPageDown, "PageDown"},
        {kKeyShift, "ShiftKey"},
        {kKeyControl, "ControlKey"},
        {kKeyAlt, "AltKey"},
        {kKeyDelete, "Delete"},
        {-100, "F1"},
        {-96, "F5"},
        {-89, "F12"},
        {65, "A"},
        {'7', "7"},
        {' ', " "},
        {0xE9, "\xC3\xA9"},
        {36, "$"}, // Home keeps its virtual-key value
    };
    for (const auto& [code, name] : cases)
        EXPECT_STREQ(TPlatform::GetKeyName(code).c_str(), name) << code;
}

class TPlatformFacadeTest : public ::testing::Test
{
protected:
    // The spawner is shared by the whole process and the recorder captures this fixture, so it
    // must be removed before the fixture is destroyed.
    void TearDown() override { UrlOpener::SetSpawner(nullptr); }

    void Attach(const char* commandLine)
    {
        auto data = std::make_unique<TPlatformData>(commandLine, true);
        // Must come before the move below, which leaves the local pointer empty.
        data->SetHosted(TString(commandLine).Find("-wnd=") >= 0);
        platform.AttachPlatformData(std::move(data));
    }

    void RecordSpawns()
    {
        UrlOpener::SetSpawner(
            [this](const std::vector<std::string>& argv)
            {
                spawned.push_back(argv);
                // Reports a successful start, which OpenUrl needs in order to return true.
                return true;
            });
    }

    TPlatform platform;
    std::vector<std::vector<std::string>> spawned;
};

TEST_F(TPlatformFacadeTest, InstanceIsPublishedAtOnceAndHasNoWindowManagerBeforeItsData)
{
    EXPECT_EQ(TPlatform::GetInstance(), &platform);
    EXPECT_EQ(platform.GetWindowManager(), nullptr);
    Attach("game.exe");
    EXPECT_NE(platform.GetWindowManager(), nullptr);
    EXPECT_EQ(platform.GetWindowManager(), platform.GetPlatformData()->GetWindowManager());
}

TEST_F(TPlatformFacadeTest, OpensOnlyWebAddressesThroughTheDesktopBrowser)
{
    Attach("game.exe");
    RecordSpawns();
    // The space stays inside a single argument, because the address is handed over as a list and
    // not as a shell line.
    EXPECT_TRUE(platform.OpenUrl("https://example.org/a b"));
    EXPECT_TRUE(platform.OpenUrl("HTTP://example.org"));
    EXPECT_FALSE(platform.OpenUrl("file:///etc/passwd"));
    EXPECT_FALSE(platform.OpenUrl("-h"));
    EXPECT_FALSE(platform.OpenUrl("javascript:alert(1)"));
    const std::vector<std::vector<std::string>> expected = {{"xdg-open", "https://example.org/a b"},
                                                            {"xdg-open", "HTTP://example.org"}};
    EXPECT_EQ(spawned, expected);
}

TEST_F(TPlatformFacadeTest, HostedGameStartsNoHostProgram)
{
    // The -wnd= option makes Attach mark the data as hosted; even an address that is otherwise
    // accepted is then refused.
    Attach("game.exe -wnd=1f -host=calc.exe");
    RecordSpawns();
    EXPECT_FALSE(platform.OpenUrl("https://example.org"));
    EXPECT_TRUE(spawned.empty());
}

TEST_F(TPlatformFacadeTest, ClipboardKeepsUtf8TextBothWays)
{
    // SDL's clipboard belongs to its video subsystem, so that has to be running first.
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    const TString text = "Grüße, 東京 – ok";
    EXPECT_TRUE(TPlatform::StringToClipboard(text));
    EXPECT_STREQ(TPlatform::GetClipboardString().c_str(), text.c_str());
    EXPECT_TRUE(TPlatform::StringToClipboard(""));
    EXPECT_STREQ(TPlatform::GetClipboardString().c_str(), "");
    SDL_Quit();
}

TEST_F(TPlatformFacadeTest, RandomNumbersComeFromThePlatformGenerator)
{
    Attach("game.exe");
    platform.GetPlatformData()->GetRandom().Seed(5489);
    TRandom reference;
    // Equal seeds give equal sequences only while both generators are drawn from in the same
    // order: first the float, then the range.
    reference.Seed(5489);
    EXPECT_EQ(platform.RandFloat(), reference.RandomFloat());
    EXPECT_EQ(platform.RandRange(3, 9), RandomRange(reference, 3, 9));
}

} // namespace
} // namespace HV50
