#include "core/sound/TSoundThread.h"

#include "core/sound/TSoundManager.h"

#include <chrono>
#include <thread>

namespace HV50
{

namespace
{
constexpr std::chrono::milliseconds kPollInterval{30};
}

TSoundThread::~TSoundThread()
{
    Join();
}

void TSoundThread::Run(const std::atomic<bool>& stopRequested)
{
    while (!stopRequested.load())
    {
        std::this_thread::sleep_for(kPollInterval);
        m_manager.Poll();
    }
}

} // namespace HV50
