/*
 * Rebuilds one command-line text from argv; without arguments the result is empty.
 */
#include "platform/ProgramArguments.h"

namespace HV50
{

std::string JoinArguments(int argc, char** argv)
{
    std::string commandLine;
    for (int i = 1; i < argc; ++i)
    {
        if (i > 1)
            commandLine += ' ';
        commandLine += argv[i];
    }
    return commandLine;
}

} // namespace HV50
