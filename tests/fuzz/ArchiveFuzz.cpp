// Feeds arbitrary file bytes to the archive reader: mounts them as a ".kvp" archive, then opens
// and reads every entry that was indexed.

#include "core/files/TArchiveList.h"
#include "core/files/TFile.h"
#include "core/files/TFileIndex.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

// One archive path per process, so that every input re-mounts the same archive number.
const std::string& ArchivePath()
{
    static const std::string path = []
    {
        std::string pattern = "/tmp/hv50-fuzz-kvp-XXXXXX";
        const int descriptor = mkstemp(pattern.data());
        if (descriptor >= 0)
            close(descriptor);
        return pattern;
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Written beside and renamed, as archives are replaced: the mapping of the previous input
    // stays valid until it is mounted over.
    const std::string temporary = ArchivePath() + ".new";
    if (std::FILE* file = std::fopen(temporary.c_str(), "wb"))
    {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
        std::rename(temporary.c_str(), ArchivePath().c_str());
    }

    HV50::ClearFileIndex();
    HV50::MountArchive(HV50::TString("::") + ArchivePath().c_str());

    std::vector<char> buffer(4096);
    HV50::TString name;
    while (HV50::NextIndexedFile("", name, true))
    {
        HV50::TFile entry;
        if (!entry.Open(name, HV50::TFileMode::Read))
            continue;
        while (entry.Read(buffer.data(), buffer.size()) == buffer.size())
        {
        }
        entry.Seek(-1, HV50::TSeekOrigin::End);
        entry.Read(buffer.data(), 2);
    }
    return 0;
}
