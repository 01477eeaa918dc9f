/*
 * Entries gather in memory as copies of name and bytes, and nothing touches the target path until
 * WriteTo, which lays out the whole archive through Build before it opens a file. Build walks the
 * entry list twice in the same order, once for the table and once for the data, and the offsets it
 * stores hold only because both walks agree. Refused calls go through Fail, whose message stays in
 * m_error until the next failure replaces it.
 */
#include "tools/kvppack/TArchiveWriter.h"

#include <fstream>
#include <iterator>
#include <system_error>

namespace HV50
{

namespace
{

constexpr size_t kHeaderBytes = 8;     // magic and entry count
constexpr size_t kEntryFixedBytes = 9; // name length byte, offset and size
constexpr size_t kMaxNameBytes = 255;

// Low byte first whatever the host's byte order: 0x01020304 is appended as 04 03 02 01.
void AppendUint32(std::string& out, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
    {
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
    }
}

} // namespace

// Returns false so that a caller can record the reason and leave in one statement. It is const,
// writing a mutable member, because Build and WriteTo are const.
bool TArchiveWriter::Fail(std::string message) const
{
    m_error = std::move(message);
    return false;
}

bool TArchiveWriter::AddFile(std::string_view name, std::string_view data)
{
    if (name.empty() || name.size() > kMaxNameBytes)
    {
        return Fail("entry name must be 1 to 255 bytes: \"" + std::string(name) + "\"");
    }
    m_entries.push_back({std::string(name), std::string(data)});
    return true;
}

bool TArchiveWriter::AddFileFromDisk(std::string_view name, const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
    {
        return Fail("cannot read " + file.string());
    }
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
    {
        return Fail("cannot read " + file.string());
    }
    return AddFile(name, data);
}

std::optional<std::string> TArchiveWriter::Build() const
{
    // Summed in 64 bits so that the sizes cannot wrap before the limit check below sees them.
    uint64_t tableBytes = 0;
    uint64_t dataBytes = 0;
    for (const Entry& entry : m_entries)
    {
        tableBytes += kEntryFixedBytes + entry.name.size();
        dataBytes += entry.data.size();
    }
    const uint64_t totalBytes = kHeaderBytes + tableBytes + dataBytes;
    // No offset or size can exceed the total, so this one test makes all the narrowing casts below
    // lossless.
    if (totalBytes > UINT32_MAX || m_entries.size() > INT32_MAX)
    {
        Fail("archive would exceed 4 GiB");
        return std::nullopt;
    }

    std::string out;
    out.reserve(static_cast<size_t>(totalBytes));
    out.append("KVPK");
    AppendUint32(out, static_cast<uint32_t>(m_entries.size()));
    // Offsets count from the start of the archive. A single entry "a.txt" of 10 bytes has a table
    // of 9 + 5 = 14 bytes, so its data starts at 8 + 14 = 22 and the archive is 32 bytes long.
    uint64_t offset = kHeaderBytes + tableBytes;
    for (const Entry& entry : m_entries)
    {
        // One byte is enough because AddFile refuses names above kMaxNameBytes.
        out.push_back(static_cast<char>(entry.name.size()));
        out.append(entry.name);
        AppendUint32(out, static_cast<uint32_t>(offset));
        AppendUint32(out, static_cast<uint32_t>(entry.data.size()));
        offset += entry.data.size();
    }
    for (const Entry& entry : m_entries)
    {
        out.append(entry.data);
    }
    return out;
}

bool TArchiveWriter::WriteTo(const std::filesystem::path& path) const
{
    const std::optional<std::string> bytes = Build();
    if (!bytes)
    {
        return false;
    }
    std::filesystem::path temporary = path;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes->data(), static_cast<std::streamsize>(bytes->size()));
        // Closing flushes the buffer, so a write that fails only then is still caught by the test
        // below.
        out.close();
        if (!out)
        {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return Fail("cannot write " + temporary.string());
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error)
    {
        std::filesystem::remove(temporary, error);
        return Fail("cannot rename " + temporary.string() + " to " + path.string());
    }
    return true;
}

} // namespace HV50
