/*
 * Maps a whole file read-only and unmaps it again. A null base marks the closed state, so closing
 * twice is harmless and a failed Open leaves the object empty.
 */
#include "core/files/TFileMapData.h"

#include "core/files/RegularFile.h"

#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace HV50
{

bool TFileMapData::Open(const TString& path)
{
    Close();
    const char* systemPath = path.c_str();
    if (std::strncmp(systemPath, "::", 2) == 0)
    {
        systemPath += 2;
    }
    const int descriptor = OpenRegularFile(systemPath, O_RDONLY);
    if (descriptor < 0)
    {
        return false;
    }
    struct stat status = {};
    // Starting from the failure value sends a failed fstat and an empty file down the same path as
    // a failed mmap, which rejects a length of zero.
    void* view = MAP_FAILED;
    if (fstat(descriptor, &status) == 0 && status.st_size > 0)
    {
        view = mmap(nullptr, static_cast<size_t>(status.st_size), PROT_READ, MAP_PRIVATE, descriptor, 0);
    }
    // The mapping keeps the file alive on its own.
    close(descriptor);
    if (view == MAP_FAILED)
    {
        return false;
    }
    m_base = static_cast<const unsigned char*>(view);
    m_length = static_cast<size_t>(status.st_size);
    return true;
}

void TFileMapData::Close()
{
    if (m_base)
    {
        // munmap needs the length that was mapped, so both fields are cleared only afterwards.
        munmap(const_cast<unsigned char*>(m_base), m_length);
        m_base = nullptr;
        m_length = 0;
    }
}

} // namespace HV50
