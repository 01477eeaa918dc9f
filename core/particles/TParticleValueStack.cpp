/*
 * Copies an entry's floats onto the stack top, or refuses before writing.
 */
#include "core/particles/TParticleValueStack.h"

#include <cstring>

namespace HV50
{

bool TParticleValueStack::Push(const float* values, int k)
{
    const int offset = m_offsets[m_base];
    if (m_base >= kMaxEntries || k < 0 || k > kMaxFloats - offset)
        return false;
    // memmove lets values overlap the stack's own floats.
    std::memmove(m_data + offset, values, static_cast<std::size_t>(k) * sizeof(float));
    return Commit(k);
}

} // namespace HV50
