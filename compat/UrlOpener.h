#pragma once

#include <functional>
#include <string>
#include <vector>

namespace HV50
{

// Opens web addresses in the desktop's browser. Only http:// and https:// addresses are opened;
// anything else is logged and refused. The program runs with an argument vector, never a shell.
class UrlOpener
{
public:
    // Starts a program with its arguments (argv[0] is the program, found on PATH); false when it
    // cannot be started.
    using Spawner = std::function<bool(const std::vector<std::string>& argv)>;

    static bool OpenUrl(const std::string& address, const std::string& program = "xdg-open");
    static bool IsWebAddress(const std::string& address);

    // Tests replace the spawner; an empty one restores the real one.
    static void SetSpawner(Spawner spawner);
};

} // namespace HV50
