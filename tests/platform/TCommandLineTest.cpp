/*
 * Checks how TCommandLine reads option pairs, single words, switches and the host window handle
 * from one flat string. Most tests are tables of inputs and results, with the input printed on
 * failure. Matching is by substring, so several rows place a name in the middle of another word.
 */
#include "platform/TCommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace HV50
{
namespace
{

using Pairs = std::vector<std::pair<std::string, std::string>>;

Pairs OptionsOf(const char* text)
{
    Pairs pairs;
    for (const auto& [name, value] : TCommandLine(text).GetOptions())
        pairs.emplace_back(name.c_str(), value.c_str());
    return pairs;
}

struct OptionsCase
{
    const char* commandLine;
    Pairs expected;
};

TEST(TCommandLineTest, OptionPairs)
{
    // Pairs are split at "&" and at the first "=", so "a=x=y" gives the value "x=y". A blank stays
    // in a value when "&" follows later, as in "1 x", but trailing plain text is dropped. A name
    // without "=" gives no pair.
    const OptionsCase cases[] = {
        {"game options=a=1&b=2 more text", {{"a", "1"}, {"b", "2"}}},
        {"options=a=1&b=2 -wd=x", {{"a", "1"}, {"b", "2"}, {"-wd", "x"}}},
        {"options=a", {}},
        {"options=a=", {{"a", ""}}},
        {"options= a=1", {}},
        {"options=a=1 x&b=2", {{"a", "1 x"}, {"b", "2"}}},
        {"options=a=1&", {{"a", "1"}}},
        {"options=a=x=y", {{"a", "x=y"}}},
        {"-wd=x a=1", {}},
        {"xoptions=k=v", {{"k", "v"}}},
    };
    for (const OptionsCase& test : cases)
        EXPECT_EQ(OptionsOf(test.commandLine), test.expected) << test.commandLine;
}

struct WordCase
{
    const char* commandLine;
    const char* cheatCode;
    const char* url;
};

TEST(TCommandLineTest, CheatCodeAndWords)
{
    // One character after "--cheat" is skipped whatever it is, so "--cheatXYZ" gives "YZ". A word
    // ends at the next blank, not at the next switch, hence "u--cheat=Q".
    const WordCase cases[] = {
        {"--cheat=ABC more", "ABC", ""},
        {"--cheat ABC", "ABC", ""},
        {"-x --cheat", "", ""},
        {"--cheat=", "", ""},
        {"--cheat=A", "A", ""},
        {"--cheatXYZ -url=http://a/b c", "YZ", "http://a/b"},
        {"a-url=u--cheat=Q", "Q", "u--cheat=Q"},
        {"none", "", ""},
    };
    for (const WordCase& test : cases)
    {
        const TCommandLine commandLine(test.commandLine);
        EXPECT_STREQ(commandLine.GetCheatCode().c_str(), test.cheatCode) << test.commandLine;
        EXPECT_STREQ(commandLine.GetWord("-url=").c_str(), test.url) << test.commandLine;
    }
}

TEST(TCommandLineTest, SwitchesAreSubstrings)
{
    const TCommandLine commandLine("game.exe x--multipleY -pq=1");
    EXPECT_TRUE(commandLine.Has("--multiple"));
    EXPECT_TRUE(commandLine.Has("-pq="));
    EXPECT_FALSE(commandLine.Has("--Multiple"));
    EXPECT_FALSE(commandLine.Has("-wnd="));
    EXPECT_FALSE(TCommandLine(nullptr).Has("-pq="));
}

TEST(TCommandLineTest, HostWindow)
{
    // The handle is read as hexadecimal with or without "0x". Text that is no number gives 0, the
    // same as a missing switch.
    const std::pair<const char*, unsigned long> cases[] = {
        {"-wnd=0", 0}, {"-wnd=1f2e", 0x1f2e}, {"-wnd=0x10 x", 0x10}, {"-wnd=zz", 0}, {"-wnd=", 0}, {"none", 0},
    };
    for (const auto& [text, handle] : cases)
        EXPECT_EQ(TCommandLine(text).GetHostWindow(), handle) << text;
}

TEST(TCommandLineTest, WordsThatLookLikeSwitchesButAreNoneAreNamed)
{
    // Dashes inside quotes, inside a value, or in the word after a bare "--cheat" do not start a
    // switch, so "-y", "-1" and "-code" must not be reported.
    const TCommandLine commandLine("--multiple -wd=\"/my games/x -y\" --cheat -code --cheat=abc -fullscreen "
                                   "options=a=-1 --multiplex -x -url=http://a/-b");
    std::vector<std::string> unknown;
    for (const TString& word : commandLine.GetUnknownSwitches())
        unknown.push_back(word.c_str());
    // "--multiplex" begins with a known switch, which the engine finds in it as a substring.
    EXPECT_EQ(unknown, (std::vector<std::string>{"-fullscreen", "-x"}));
    EXPECT_TRUE(TCommandLine("").GetUnknownSwitches().empty());

    const std::string help = TCommandLine::GetHelpText();
    for (const char* name : {"--help", "--multiple", "-wd=<folder>", "options=<name>=<value>", "-wnd="})
        EXPECT_NE(help.find(std::string("  ") + name), std::string::npos) << name << "\n" << help;
}

} // namespace
} // namespace HV50
