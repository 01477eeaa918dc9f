#pragma once

#include "core/files/VirtualPaths.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace HV50
{

// A private folder that is every data folder of the engine, emptied for each input and removed
// at exit.
class FuzzTempFolder
{
public:
    FuzzTempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "hv50-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        m_path = pattern;
        SetFolderRoots({pattern.c_str(), pattern.c_str(), pattern.c_str()});
    }
    ~FuzzTempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    FuzzTempFolder(const FuzzTempFolder&) = delete;
    FuzzTempFolder& operator=(const FuzzTempFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }

    // Empties the folder and writes the bytes as the one file in it.
    void Place(const std::string& name, const void* data, std::size_t size) const
    {
        for (const auto& entry : std::filesystem::directory_iterator(m_path))
            std::filesystem::remove_all(entry.path());
        std::ofstream(m_path / name, std::ios::binary)
            .write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    }

private:
    std::filesystem::path m_path;
};

} // namespace HV50
