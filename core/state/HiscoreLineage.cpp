/*
 * Ties a file's bytes to a lineage name through a one-line note that ends in their digest. A note
 * is believed only while its digest matches the bytes given; otherwise the name comes from the
 * digest, so the same bytes get the same name each time.
 */
#include "core/state/HiscoreLineage.h"

#include "core/base/TGuid.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>

namespace HV50
{

namespace
{

constexpr const char* kNoteWord = "lineage";

// FNV-1a: a file's fingerprint, not a defence against someone who crafts files.
std::string Digest(const std::string& bytes)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (const char byte : bytes)
    {
        // Without the cast a byte from 0x80 up could sign-extend and change the digest.
        hash ^= static_cast<unsigned char>(byte);
        hash *= 1099511628211ull;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, hash);
    return text;
}

} // namespace

std::string HiscoreLineage(const std::string& fileBytes, const std::string& note)
{
    const std::string digest = Digest(fileBytes);
    // "lineage <name> <digest>\n"; the name holds no blank.
    const std::string start = std::string(kNoteWord) + ' ';
    const std::string end = ' ' + digest + '\n';
    if (note.size() > start.size() + end.size() && note.compare(0, start.size(), start) == 0 &&
        note.compare(note.size() - end.size(), end.size(), end) == 0)
    {
        const std::string name = note.substr(start.size(), note.size() - start.size() - end.size());
        // Two notes run together could pass the checks above; the blank inside gives them away.
        if (name.find_first_of(" \n") == std::string::npos)
            return name;
    }
    return "file-" + digest;
}

std::string NewHiscoreLineage()
{
    return CreateGuidString().c_str();
}

// The lineage must be non-empty and free of blanks and line breaks, or HiscoreLineage will not
// take the note.
std::string HiscoreLineageNote(const std::string& lineage, const std::string& fileBytes)
{
    return std::string(kNoteWord) + ' ' + lineage + ' ' + Digest(fileBytes) + '\n';
}

} // namespace HV50
