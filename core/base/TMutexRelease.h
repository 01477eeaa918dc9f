#pragma once

#include "core/base/TMutex.h"

#include <cstdint>

namespace HV50
{

// Gives up, for a scope, every level of a TMutex that the calling thread holds, and takes the
// same number back (waiting without limit) at the end. A thread that does not hold the mutex
// releases and retakes nothing. Used where a thread waits for another that needs the lock.
class TMutexRelease
{
public:
    explicit TMutexRelease(TMutex& mutex);
    ~TMutexRelease();

    TMutexRelease(const TMutexRelease&) = delete;
    TMutexRelease& operator=(const TMutexRelease&) = delete;

    // Levels released and to be retaken.
    std::int32_t GetCount() const { return m_count; }

private:
    TMutex* m_mutex;
    std::int32_t m_count = 0;
};

} // namespace HV50
