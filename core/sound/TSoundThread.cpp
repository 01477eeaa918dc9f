#include "core/sound/TSoundThread.h"

#include "core/sound/TSoundManager.h"

namespace HV50
{

TSoundThread::~TSoundThread()
{
    Join();
}

void TSoundThread::RequestStop()
{
    {
        // Raised under the lock, so that the flag cannot change between the thread's check and
        // its wait.
        std::lock_guard<std::mutex> lock(m_wakeMutex);
        TThread::RequestStop();
    }
    m_wake.notify_all();
}

void TSoundThread::Run(const std::atomic<bool>& stopRequested)
{
    std::unique_lock<std::mutex> lock(m_wakeMutex);
    while (!m_wake.wait_for(lock, m_interval, [&] { return stopRequested.load(); }))
    {
        lock.unlock();
        m_manager.Poll();
        lock.lock();
    }
}

} // namespace HV50
