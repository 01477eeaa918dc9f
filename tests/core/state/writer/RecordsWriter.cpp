// Writes player records in a loop until it is killed, reporting each finished write on standard
// output as its number and a line feed: "prefs" commits the global value "k<n>" = "value-<n>",
// "hiscore" adds the score n. Arguments: the mode, the folder holding "user/", the cipher key.
#include "core/base/Settings.h"
#include "core/files/VirtualPaths.h"
#include "core/state/TKvHiscores.h"
#include "core/state/TPrefsDB.h"

#include <cstring>
#include <string>
#include <unistd.h>

namespace
{

constexpr int kMaxWrites = 100000;

void Report(int number)
{
    const std::string line = std::to_string(number) + "\n";
    if (::write(STDOUT_FILENO, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
        _exit(3);
}

} // namespace

int main(int argc, char** argv)
{
    using namespace HV50;
    if (argc != 4)
        return 2;
    const std::string root = argv[2];
    SetFolderRoots({(root + "/user").c_str(), (root + "/common").c_str(), (root + "/desktop").c_str()});
    SetSetting("encryptionkey", argv[3]);

    if (std::strcmp(argv[1], "prefs") == 0)
    {
        TPrefsDB db(true);
        for (int n = 0; n < kMaxWrites; ++n)
        {
            db.SetString(("k" + std::to_string(n)).c_str(), ("value-" + std::to_string(n)).c_str(), -1, true);
            Report(n);
        }
        return 0;
    }
    TKvHiscores hiscores(true);
    hiscores.SetPlayerValue(TKvHiscores::PlayerName, "ann");
    for (int n = 0; n < kMaxWrites; ++n)
    {
        hiscores.AddScore(n, false, "");
        Report(n);
    }
    return 0;
}
