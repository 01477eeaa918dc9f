#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace HV50
{

// A recursive lock private to this process. The thread holding it may lock it again and must
// unlock it as often. It records the engine thread number of its holder and the number of
// locks it holds, so that TMutexRelease can hand back every level a thread holds.
class TMutex
{
public:
    // Time-out meaning "wait without limit".
    static constexpr std::uint32_t WaitForever = 0xFFFFFFFFu;

    TMutex() = default;
    virtual ~TMutex() = default;

    TMutex(const TMutex&) = delete;
    TMutex& operator=(const TMutex&) = delete;

    // Takes the lock, waiting at most the given milliseconds; false on time-out.
    bool Lock(std::uint32_t milliseconds = WaitForever);

    // Gives up one level. A thread that does not hold the lock changes nothing (logged).
    void Unlock();

    // Locks held minus unlocks: the holder's recursion depth, 0 when free.
    std::int32_t GetCount() const { return m_count.load(); }

    // Engine thread number of the last thread that took the lock.
    std::int32_t GetOwner() const { return m_owner.load(); }

    // True when the calling thread holds the lock.
    bool IsHeldByCurrentThread() const;

private:
    mutable std::mutex m_state;
    std::condition_variable m_freed;
    std::atomic<std::int32_t> m_count{0};
    std::atomic<std::int32_t> m_owner{0};
};

} // namespace HV50
