#pragma once

#include "core/base/TString.h"

#include <string>
#include <utility>
#include <vector>

namespace HV50
{

// The process command line as the engine reads it: one text in which every switch is found as a
// plain, case-sensitive substring, wherever it stands (also inside another argument). Nothing is
// split into arguments.
class TCommandLine
{
public:
    using TOptionList = std::vector<std::pair<TString, TString>>;

    explicit TCommandLine(const char* text);

    const char* GetText() const { return m_text.c_str(); }
    bool Has(const char* name) const;

    // The text after the switch up to the first blank or the end; empty without the switch.
    TString GetWord(const char* name) const;

    // "--cheat": the code starts one character after the switch (so "=" or a blank may separate
    // the two) and runs to the first blank or the end. Empty when nothing follows the switch.
    TString GetCheatCode() const;

    // "-wnd=": the hexadecimal handle after it; 0 without the switch or without a number.
    unsigned long GetHostWindow() const;

    // "options=": name=value pairs. Each pair ends at the first "&" after its "="; without one, at
    // the first blank or the end. Reading stops at the end, at a blank where a name would start
    // and at a name without "=".
    TOptionList GetOptions() const;

    // The words that look like switches (they begin with "-") but start with none the engine
    // knows. Words are split at blanks outside double quotes; the word after a bare "--cheat" is
    // its code.
    std::vector<TString> GetUnknownSwitches() const;

    // What "--help" prints: one line per switch the engine understands.
    static std::string GetHelpText();

private:
    // Byte offset just past the switch, or npos.
    std::string::size_type After(const char* name) const;

    std::string m_text;
};

} // namespace HV50
