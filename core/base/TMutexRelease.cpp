#include "core/base/TMutexRelease.h"

namespace HV50
{

TMutexRelease::TMutexRelease(TMutex& mutex)
    : m_mutex(&mutex)
{
    // Only the holder can change the count while it holds the lock, so this read is stable.
    if (!mutex.IsHeldByCurrentThread())
        return;
    m_count = mutex.GetCount();
    for (std::int32_t level = 0; level < m_count; ++level)
        mutex.Unlock();
}

TMutexRelease::~TMutexRelease()
{
    for (std::int32_t level = 0; level < m_count; ++level)
        m_mutex->Lock(TMutex::WaitForever);
    m_count = 0;
}

} // namespace HV50
