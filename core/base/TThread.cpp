#include "core/base/TThread.h"

#include "core/base/Log.h"
#include "core/base/TThreadNumber.h"

#include <cerrno>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <system_error>
#include <unistd.h>

namespace HV50
{

namespace
{

// Nice steps standing in for one priority level above and below the creating thread's.
constexpr int kNiceStep = 5;

// A new thread starts with its creator's nice value; on Linux a nice value belongs to a thread.
void ShiftNice(int step)
{
    const id_t self = static_cast<id_t>(gettid());
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, self);
    if (errno == 0)
        setpriority(PRIO_PROCESS, self, current + step);
}

void ApplyPriority(int priority)
{
    switch (priority)
    {
    case TThread::AboveNormal:
        // Refused without the right to raise priority; the thread then stays at normal.
        ShiftNice(-kNiceStep);
        break;
    case TThread::BelowNormal:
        ShiftNice(kNiceStep);
        break;
    case TThread::Lowest: {
        const sched_param parameters{};
        pthread_setschedparam(pthread_self(), SCHED_IDLE, &parameters);
        break;
    }
    default:
        break;
    }
}

} // namespace

TThread::~TThread()
{
    Join();
}

bool TThread::Start(int priority)
{
    if (m_running.load())
    {
        Log("TThread::Start: the thread is still running");
        return false;
    }
    if (m_thread.joinable())
        m_thread.join(); // an earlier run that has finished

    m_running.store(true);
    try
    {
        m_thread = std::thread(&TThread::Entry, this, priority);
    }
    catch (const std::system_error& error)
    {
        m_running.store(false);
        Log(TString("TThread::Start: cannot create a thread: ") + error.what());
        return false;
    }
    return true;
}

void TThread::Entry(int priority)
{
    InitThreadNumber();
    ApplyPriority(priority);
    Run(m_stopRequested);
    m_running.store(false);
}

void TThread::RequestStop()
{
    m_stopRequested.store(true);
}

void TThread::Join()
{
    RequestStop();
    if (m_thread.joinable())
    {
        if (m_thread.get_id() == std::this_thread::get_id())
        {
            Log("TThread::Join: a thread cannot wait for itself");
            return;
        }
        m_thread.join();
    }
    m_stopRequested.store(false);
}

} // namespace HV50
