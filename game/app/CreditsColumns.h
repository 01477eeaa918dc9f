#pragma once

#include "core/base/TColor.h"
#include "core/base/TString.h"

#include <string>

namespace HV50
{

// The credits laid out as three column texts with the same number of lines: a line with "|" is
// a pair (left and right columns), any other line is wide (the wide column). Each starts with one
// empty line. Parts lose their leading and trailing blanks and tabs; "[" and "]" open and close
// the header colour.
struct TCreditsColumns
{
    TString left;
    TString right;
    TString wide;
};

// The colour as 8 hex digits of red, green, blue and alpha, each x 255 and truncated.
TString HeaderColourText(const TColor& colour);

// Splits the text at line ends ("\n", "\r\n"); a last line without one counts too.
TCreditsColumns LayOutCredits(const std::string& text, const TString& headerColour);

// The file through the engine's file layer; false (logged) when it does not open.
bool ReadCreditsFile(const TString& name, std::string& text);

} // namespace HV50
