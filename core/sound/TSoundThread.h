#pragma once

#include "core/base/TThread.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace HV50
{

class TSoundManager;

// Polls the sound manager every 30 ms until asked to stop. A stop request wakes it at once, so
// that shutdown does not wait out the rest of an interval.
class TSoundThread : public TThread
{
public:
    static constexpr std::chrono::milliseconds kPollInterval{30};

    // `interval`: the pause before each poll (tests choose their own).
    TSoundThread(TSoundManager& manager, std::chrono::milliseconds interval)
        : m_manager(manager)
        , m_interval(interval)
    {
    }
    ~TSoundThread() override;

    void RequestStop() override;

protected:
    void Run(const std::atomic<bool>& stopRequested) override;

private:
    TSoundManager& m_manager;
    const std::chrono::milliseconds m_interval;
    std::mutex m_wakeMutex;
    std::condition_variable m_wake;
};

} // namespace HV50
