/*
 * Turns a credits file into three column texts. ReadCreditsFile fills a string, and LayOutCredits
 * walks it line by line, adding one line to each column per source line, so that row n of all
 * three belongs to the same source line. HeaderColourText writes a colour in the hex form that
 * fits the font markup put in for "[".
 */
#include "game/app/CreditsColumns.h"

#include "core/base/Log.h"
#include "core/files/TFile.h"

#include <algorithm>

namespace HV50
{
namespace
{

std::string Trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    // With nothing but blanks there is no start position, and substr at npos would throw.
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// One trimmed part with its brackets turned into header-colour markup, and its line end.
TString ColumnLine(const std::string& part, const std::string& headerOpen)
{
    std::string line;
    for (const char c : Trimmed(part))
    {
        if (c == '[')
            line += headerOpen;
        else if (c == ']')
            line += "</font>";
        else
            line += c;
    }
    line += '\n';
    return TString(line.c_str(), static_cast<int>(line.size()));
}

} // namespace

TString HeaderColourText(const TColor& colour)
{
    // Truncates, so 0.5 gives 127 and prints as 7f; the mask holds each channel to two digits.
    const auto byte = [](float value) { return static_cast<unsigned>(static_cast<int>(value * 255.0f)) & 0xffu; };
    return TString::Printf("%02x%02x%02x%02x", byte(colour.r), byte(colour.g), byte(colour.b), byte(colour.a));
}

TCreditsColumns LayOutCredits(const std::string& text, const TString& headerColour)
{
    const std::string headerOpen = std::string("<font color='") + headerColour.c_str() + "'>";
    TCreditsColumns columns{"\n", "\n", "\n"};
    std::size_t start = 0;
    while (start < text.size())
    {
        std::size_t end = text.find('\n', start);
        // Taken before "\r" is cut off, so the next pass starts behind the whole line end.
        // "A|B\r\nC" gives left "\nA\n\n", right "\nB\n\n" and wide "\n\nC\n".
        const std::size_t next = end == std::string::npos ? text.size() : end + 1;
        if (end == std::string::npos)
            end = text.size();
        if (end > start && text[end - 1] == '\r')
            --end;
        const std::string line = text.substr(start, end - start);
        // Only the first bar splits; later ones stay in the right part as text.
        const std::size_t bar = line.find('|');
        if (bar != std::string::npos)
        {
            columns.left += ColumnLine(line.substr(0, bar), headerOpen);
            columns.right += ColumnLine(line.substr(bar + 1), headerOpen);
            columns.wide += "\n";
        }
        else
        {
            columns.left += "\n";
            columns.right += "\n";
            columns.wide += ColumnLine(line, headerOpen);
        }
        start = next;
    }
    return columns;
}

bool ReadCreditsFile(const TString& name, std::string& text)
{
    TFile file;
    if (name.IsEmpty() || !file.Open(name, TFileMode::Read))
    {
        Log(TString::Printf("TCredits: cannot open the credits file \"%s\"", name.c_str()));
        return false;
    }
    text.resize(static_cast<std::size_t>(std::max<std::int32_t>(file.GetLength(), 0)));
    // Cuts the text to the count Read returns, so a short read leaves no padding behind.
    text.resize(file.Read(text.data(), text.size()));
    return true;
}

} // namespace HV50
