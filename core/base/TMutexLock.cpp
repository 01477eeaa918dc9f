/*
 * Ties one level of a mutex to a scope, remembering in m_held whether there is a level to give
 * back.
 */
#include "core/base/TMutexLock.h"

namespace HV50
{

TMutexLock::TMutexLock(TMutex& mutex, std::uint32_t milliseconds)
    : m_mutex(&mutex)
    , m_held(mutex.Lock(milliseconds))
{
}

TMutexLock::~TMutexLock()
{
    Unlock();
}

void TMutexLock::Unlock()
{
    if (!m_held)
        return;
    // Cleared so that the destructor does not unlock again after an early release.
    m_held = false;
    m_mutex->Unlock();
}

} // namespace HV50
