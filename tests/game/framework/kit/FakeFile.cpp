/*
 * Serves a string from the shared map as a file: Open copies the named entry's bytes and rewinds,
 * and Read hands them out in order.
 */
#include "tests/game/framework/kit/FakeFile.h"

#include <algorithm>
#include <cstring>

namespace HV50
{

bool FakeFile::Open(const TString& name, int mode)
{
    m_open = false;
    const auto found = m_contents->find(name.c_str());
    if (mode != 0 || found == m_contents->end())
    {
        return false;
    }
    m_open = true;
    m_bytes = found->second;
    m_position = 0;
    return true;
}

int FakeFile::Read(void* buffer, int count)
{
    if (!m_open || !buffer || count <= 0)
    {
        return 0;
    }
    // With 10 bytes and the position at 8, asking for 4 takes 2; the next read takes 0.
    const size_t taken = std::min(static_cast<size_t>(count), m_bytes.size() - m_position);
    std::memcpy(buffer, m_bytes.data() + m_position, taken);
    m_position += taken;
    return static_cast<int>(taken);
}

} // namespace HV50
