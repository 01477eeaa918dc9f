// Opens arbitrary bytes as the preferences file: the damage checks, the set-aside path and, for
// bytes that form a database of our layout, reading and deciphering its values, then one write.

#include "core/base/Settings.h"
#include "core/files/VirtualPaths.h"
#include "core/state/TPrefsDB.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{

// A private player folder, emptied before each input and removed at exit.
class TFuzzPlayerFolder
{
public:
    TFuzzPlayerFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "hv50-fuzz-prefs-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        m_path = pattern;
        HV50::SetFolderRoots({pattern.c_str(), pattern.c_str(), pattern.c_str()});
        HV50::SetSetting("encryptionkey", "RnV6ek1lS2V5");
    }
    ~TFuzzPlayerFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }

    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace HV50;
    static const TFuzzPlayerFolder playerFolder;
    const std::filesystem::path& folder = playerFolder.Path();
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        std::filesystem::remove_all(entry.path());
    std::ofstream(folder / "prefsdb.dat", std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    TPrefsDB db(true);
    const int current = db.GetCurrentUser();
    for (int user = -2; user < db.GetNumUsers() && user < 4; ++user)
        db.GetString("name", "", user);
    db.SetString("name", "fuzz", current < 0 ? 0 : current, true);
    return 0;
}
