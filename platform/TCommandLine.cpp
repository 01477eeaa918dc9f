/*
 * Finds switches in one stored text by substring search and cuts out the values behind them. The
 * getters rest on one lookup that gives the offset just past a switch name, and each applies its
 * own end rule to the text from there. The check for unknown switches works differently: it splits
 * the text into words and compares their beginnings with a table, which also supplies the help
 * text. Nothing is cached, so each call searches the text again.
 */
#include "platform/TCommandLine.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace HV50
{

namespace
{

TString ToTString(std::string_view text)
{
    return TString(text.data(), static_cast<int>(text.size()));
}

// The text up to the first blank.
std::string_view FirstWord(std::string_view text)
{
    return text.substr(0, text.find(' '));
}

struct TSwitch
{
    const char* name;
    const char* argument;
    const char* meaning;
};

// Both the help text and the unknown-switch check read this table, so a new switch that begins
// with "-" has to be added here or it is reported as unknown.
constexpr TSwitch kSwitches[] = {
    {"--help", "", "print these switches and exit"},
    {"--multiple", "", "run even while another copy runs on the same player folder"},
    {"-wd=", "<folder>", "run in this working folder (quote a folder with blanks: -wd=\"my folder\")"},
    {"options=", "<name>=<value>&...", "override settings, for example options=quitframes=100&quitcode=0"},
    {"--cheat", "=<code>", "turn on the cheat code"},
    {"-url=", "<address>", "stored as the setting downloadurl"},
    {"--stringtest", "", "string-table test mode"},
    {"-wnd=", "<hex handle>", "run inside a host program's window (the host starts the game so)"},
    {"-pq=", "<value>", "with -wnd=: keep the log and report a windowed game to the host"},
    {"-host=", "<program>", "with -wnd=: the program that opens web addresses"},
    {"--axtest", "", "test the hosted mode without a host"},
    {"-msn", "", "run for the MSN games portal"},
    {"-zylom", "", "run for the Zylom games portal"},
    {"-com_interval", " <seconds>", "with -zylom: seconds of play before a restart is offered"},
    {"-aol", "", "run for the AOL games portal"},
};

bool IsKnownSwitch(std::string_view word)
{
    for (const TSwitch& known : kSwitches)
    {
        // A prefix match, because a value is attached to its name: "-wd=games" matches "-wd=".
        if (word.substr(0, std::strlen(known.name)) == known.name)
            return true;
    }
    return false;
}

// The words of the text, split at blanks outside double quotes.
std::vector<std::string_view> Words(std::string_view text)
{
    std::vector<std::string_view> words;
    std::string_view::size_type start = std::string_view::npos;
    bool quoted = false;
    // Runs one step past the last character, so that the end of the text closes the last word as a
    // blank does.
    for (std::string_view::size_type i = 0; i <= text.size(); ++i)
    {
        const bool end = i == text.size() || (text[i] == ' ' && !quoted);
        if (end)
        {
            if (start != std::string_view::npos)
                words.push_back(text.substr(start, i - start));
            start = std::string_view::npos;
            continue;
        }
        if (start == std::string_view::npos)
            start = i;
        // The quotes stay in the word and only turn the splitting off and on: -wd="my folder"
        // comes out as one word.
        if (text[i] == '"')
            quoted = !quoted;
    }
    return words;
}

} // namespace

TCommandLine::TCommandLine(const char* text)
    : m_text(text ? text : "")
{
}

std::string::size_type TCommandLine::After(const char* name) const
{
    const std::string::size_type at = m_text.find(name);
    return at == std::string::npos ? at : at + std::strlen(name);
}

bool TCommandLine::Has(const char* name) const
{
    return After(name) != std::string::npos;
}

TString TCommandLine::GetWord(const char* name) const
{
    const std::string::size_type start = After(name);
    if (start == std::string::npos)
        return TString();
    return ToTString(FirstWord(std::string_view(m_text).substr(start)));
}

TString TCommandLine::GetCheatCode() const
{
    const std::string::size_type end = After("--cheat");
    // The code starts at end + 1, so a separator with nothing behind it gives an empty code: for
    // "--cheat=" end is 7 and the size 8.
    if (end == std::string::npos || end + 1 >= m_text.size())
        return TString();
    return ToTString(FirstWord(std::string_view(m_text).substr(end + 1)));
}

unsigned long TCommandLine::GetHostWindow() const
{
    const std::string::size_type start = After("-wnd=");
    unsigned handle = 0;
    if (start != std::string::npos && std::sscanf(m_text.c_str() + start, "%x", &handle) != 1)
        handle = 0;
    return handle;
}

TCommandLine::TOptionList TCommandLine::GetOptions() const
{
    TOptionList options;
    const std::string::size_type start = After("options=");
    if (start == std::string::npos)
        return options;
    std::string_view rest = std::string_view(m_text).substr(start);
    while (!rest.empty() && rest.front() != ' ')
    {
        // For "quitframes=100&quitcode=0" the first round takes "quitframes" and "100" and leaves
        // "quitcode=0"; the second finds no "&", takes the rest and leaves nothing, which ends the
        // loop.
        const std::string_view::size_type equals = rest.find('=');
        if (equals == std::string_view::npos)
            break;
        const std::string_view name = rest.substr(0, equals);
        rest.remove_prefix(equals + 1);
        // The "&" is looked for before the blank, so a value may hold blanks as long as another
        // "&" follows.
        std::string_view::size_type end = rest.find('&');
        if (end == std::string_view::npos)
            end = rest.find(' ');
        const std::string_view value = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        options.emplace_back(ToTString(name), ToTString(value));
    }
    return options;
}

std::vector<TString> TCommandLine::GetUnknownSwitches() const
{
    std::vector<TString> unknown;
    bool cheatCodeFollows = false;
    for (const std::string_view word : Words(m_text))
    {
        if (cheatCodeFollows)
        {
            cheatCodeFollows = false;
            continue;
        }
        // In "--cheat=abc" the word carries its code itself, so the next word is checked as usual.
        cheatCodeFollows = word == "--cheat";
        // Words() gives no empty words, so front() has a character to read.
        if (word.front() == '-' && !IsKnownSwitch(word))
            unknown.push_back(ToTString(word));
    }
    return unknown;
}

std::string TCommandLine::GetHelpText()
{
    std::string text = "Switches:\n";
    for (const TSwitch& known : kSwitches)
    {
        std::string usage = std::string("  ") + known.name + known.argument;
        usage.resize(std::max<std::size_t>(usage.size() + 2, 32), ' ');
        text += usage + known.meaning + "\n";
    }
    return text;
}

} // namespace HV50
