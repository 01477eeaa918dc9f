#pragma once

#include <string>

namespace HV50
{

// The program's arguments after its name, joined by single blanks into one command line.
std::string JoinArguments(int argc, char** argv);

} // namespace HV50
