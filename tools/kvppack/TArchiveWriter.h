#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace HV50
{

// Builds a ".kvp" archive: the magic "KVPK", a 32-bit entry count, the entry table (name length
// byte, name, 32-bit offset, 32-bit size, all little-endian) and then the data of every entry
// in the order the entries were added. The engine only reads archives; tests and the packer
// tool write them with this class.
class TArchiveWriter
{
public:
    // Names are "/"-separated relative paths of 1 to 255 bytes; other names are refused.
    // A name added twice is stored twice: readers let the later entry win.
    bool AddFile(std::string_view name, std::string_view data);
    bool AddFileFromDisk(std::string_view name, const std::filesystem::path& file);

    size_t GetEntryCount() const { return m_entries.size(); }

    // The archive bytes, or nothing when the archive would not fit 32-bit offsets and sizes.
    std::optional<std::string> Build() const;

    // Writes the archive to a temporary file beside the target and renames it into place.
    bool WriteTo(const std::filesystem::path& path) const;

    // Why the last refused call failed.
    const std::string& GetError() const { return m_error; }

private:
    struct Entry
    {
        std::string name;
        std::string data;
    };

    bool Fail(std::string message) const;

    std::vector<Entry> m_entries;
    mutable std::string m_error;
};

} // namespace HV50
