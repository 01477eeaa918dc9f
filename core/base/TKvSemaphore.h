#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace HV50
{

// A counting wake-up signal: Release adds one, Acquire waits until it can take one. The count
// starts at 0 and holds at most MaxCount; releases beyond that are dropped (logged).
class TKvSemaphore
{
public:
    static constexpr std::int32_t MaxCount = 10000000;

    TKvSemaphore() = default;
    virtual ~TKvSemaphore() = default;

    TKvSemaphore(const TKvSemaphore&) = delete;
    TKvSemaphore& operator=(const TKvSemaphore&) = delete;

    void Release();
    void Acquire();

private:
    std::mutex m_state;
    std::condition_variable m_released;
    std::int32_t m_count = 0;
};

} // namespace HV50
