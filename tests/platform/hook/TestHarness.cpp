// The start-up test hook: adds options to the command line before the engine reads it, so that
// the program ends by itself after two frames with exit code 9.
#include <string>

extern "C" __attribute__((visibility("default"))) int TestHook(char** commandLine)
{
    static std::string replaced;
    replaced = std::string(*commandLine) + " options=quitframes=2&quitcode=9";
    *commandLine = replaced.data();
    return 1;
}
