// kvppack OUTPUT.kvp FOLDER
// Packs every file below FOLDER into one archive, each under its "/"-separated path relative to
// FOLDER, in sorted order. The archive is written beside OUTPUT and renamed into place.

#include "tools/kvppack/TArchiveWriter.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: kvppack OUTPUT.kvp FOLDER\n";
        return 2;
    }
    const fs::path output = argv[1];
    const fs::path folder = argv[2];

    std::error_code error;
    std::vector<fs::path> files;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    {
        std::error_code ignored; // an output that does not exist yet is equivalent to nothing
        if (it->is_regular_file(ignored) && !fs::equivalent(it->path(), output, ignored))
        {
            files.push_back(it->path());
        }
    }
    if (error)
    {
        std::cerr << "kvppack: cannot list " << folder << ": " << error.message() << "\n";
        return 1;
    }

    std::vector<std::pair<std::string, fs::path>> entries;
    for (const fs::path& file : files)
    {
        entries.emplace_back(file.lexically_relative(folder).generic_string(), file);
    }
    std::sort(entries.begin(), entries.end());

    HV50::TArchiveWriter writer;
    for (const auto& [name, file] : entries)
    {
        if (!writer.AddFileFromDisk(name, file))
        {
            std::cerr << "kvppack: " << writer.GetError() << "\n";
            return 1;
        }
    }
    if (!writer.WriteTo(output))
    {
        std::cerr << "kvppack: " << writer.GetError() << "\n";
        return 1;
    }
    std::cout << "kvppack: " << writer.GetEntryCount() << " entries written to " << output.string() << "\n";
    return 0;
}
