#pragma once

// What the benchmarks that run the game in their own process share: a player folder of their own,
// empty at each start, and the game's settings read as the program reads them.

#include "core/files/LoadSettings.h"
#include "game/app/GameStartup.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace HV50
{

// The folder is returned for the benchmark to remove when it ends.
inline std::filesystem::path PrepareGameInProcess(const std::string& folderName)
{
    const std::filesystem::path data = std::filesystem::temp_directory_path() / folderName;
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data);
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    LoadSettings();
    SetGameIdentitySettings();
    return data;
}

} // namespace HV50
