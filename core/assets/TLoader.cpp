#include "core/assets/TLoader.h"

#include "core/assets/TAsset.h"
#include "core/assets/TAssetManager.h"
#include "core/base/Log.h"
#include "core/base/TMutexLock.h"
#include "core/base/TMutexRelease.h"
#include "core/base/TThreadNumber.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <utility>

namespace HV50
{

namespace
{

constexpr std::chrono::milliseconds kPollInterval{5};

std::atomic<TLoader*> gInstance{nullptr};
std::atomic<TMutex*> gDeviceLock{nullptr};
std::atomic<bool (*)()> gNullRendererCheck{nullptr};
// Waiters sleep on this between checks of their asset, so a load the loader thread settles wakes
// them at once.
std::mutex gSettledMutex;
std::condition_variable gSettled;

// Wakes the waiters: a load settled or the loader thread ended.
void NotifySettled()
{
    // Taking the mutex orders the change before a waiter's check, so no wake-up is lost.
    {
        std::lock_guard<std::mutex> settled(gSettledMutex);
    }
    gSettled.notify_all();
}

bool IsNullRenderer()
{
    const auto check = gNullRendererCheck.load();
    return check && check();
}

} // namespace

TLoader::TLoader()
{
    gInstance.store(this);
    m_threadLive.store(true);
    if (!Start(BelowNormal))
        m_threadLive.store(false);
}

TLoader::~TLoader()
{
    // Stops and joins the thread before the members it uses go; queued requests are dropped.
    Join();
    TLoader* self = this;
    gInstance.compare_exchange_strong(self, nullptr);
}

TLoader* TLoader::GetInstance()
{
    return gInstance.load();
}

void TLoader::SetDeviceLock(TMutex* deviceLock)
{
    gDeviceLock.store(deviceLock);
}

void TLoader::SetNullRendererCheck(bool (*isNullRenderer)())
{
    gNullRendererCheck.store(isNullRenderer);
}

void TLoader::Run(const std::atomic<bool>& stopRequested)
{
    m_loaderThreadNumber.store(GetCurrentThreadNumber());
    while (!stopRequested.load())
    {
        m_wakeUp.Acquire();
        if (stopRequested.load())
            break;
        TMutexLock run(m_runMutex);
        // A stop that came while the loader was held suspended drops what is still queued.
        if (stopRequested.load())
            break;
        ProcessNext();
    }
    m_threadLive.store(false);
    NotifySettled();
}

void TLoader::ProcessNext()
{
    std::shared_ptr<TAsset> asset;
    {
        TMutexLock queue(m_queueMutex);
        if (!m_running)
        {
            // Suspend is about to take the loader: keep the request and its wake-up for Resume.
            ++m_deferredWakeUps;
            return;
        }
        if (m_priority)
            m_current = std::move(m_priority);
        else if (!m_queue.empty())
        {
            m_current = std::move(m_queue.front());
            m_queue.pop_front();
        }
        else
            return; // a wake-up whose request a waiter already took out of the queue
        asset = m_current;
    }

    const std::int32_t before = asset->GetLoadState();
    std::int32_t result = before;
    if (before == TAsset::NotLoaded)
        result = asset->Load() ? TAsset::Loaded : TAsset::LoadFailed;
    else if (before != TAsset::Loaded)
        result = TAsset::LoadFailed;

    // The state is settled under the queue lock, so a waiter never sees a result that is then
    // discarded.
    TMutexLock queue(m_queueMutex);
    if (m_cancel || !m_running)
    {
        // Discarded and queued again. After a cancel, which has now reached the load it was meant
        // for, the request is woken at once; while suspended, at Resume.
        asset->SetLoadState(TAsset::NotLoaded);
        m_queue.push_back(asset);
        if (m_running)
        {
            m_cancel = false;
            m_wakeUp.Release();
        }
        else
            ++m_deferredWakeUps;
        return;
    }
    asset->SetLoadState(result);
    m_finished.push_back(std::move(asset));
    m_current.reset();
    NotifySettled();
}

void TLoader::Request(const std::shared_ptr<TAsset>& asset, bool wait)
{
    if (!asset)
        return;
    if (!wait)
    {
        TMutexLock queue(m_queueMutex);
        m_cancel = false;
        m_queue.push_back(asset);
        m_wakeUp.Release();
        return;
    }

    // The loader thread cannot wait for itself, nor run while this thread holds it suspended.
    if (IsLoaderThread() || m_runMutex.IsHeldByCurrentThread() || !m_threadLive.load())
    {
        if (IsLoaderThread() && IsCurrent(asset))
        {
            Log(TString("TLoader::Request: a ") + asset->GetClassName() + " cannot wait for its own load");
            return;
        }
        LoadOnCallingThread(asset);
        return;
    }

    {
        TMutexLock queue(m_queueMutex);
        m_cancel = false;
        if (asset != m_current)
        {
            // An earlier priority request keeps its place ahead of everything queued.
            if (m_priority && m_priority != asset)
                m_queue.push_front(std::move(m_priority));
            m_priority = asset;
            const auto queued = std::find(m_queue.begin(), m_queue.end(), asset);
            if (queued != m_queue.end())
                m_queue.erase(queued);
        }
        m_wakeUp.Release();
    }
    WaitFor(asset);
}

void TLoader::WaitFor(const std::shared_ptr<TAsset>& asset)
{
    std::optional<TMutexRelease> deviceRelease;
    if (TMutex* deviceLock = gDeviceLock.load())
        deviceRelease.emplace(*deviceLock);

    while (asset->GetLoadState() == TAsset::NotLoaded && !IsNullRenderer())
    {
        if (TAssetManager* manager = GetAssetManager())
            manager->ServiceLoader();
        if (asset->GetLoadState() != TAsset::NotLoaded)
            break;
        if (!m_threadLive.load())
        {
            LoadOnCallingThread(asset);
            break;
        }
        // Loads settled by the loader thread wake the wait; the interval bounds it for the rest
        // (a load another thread made, the null renderer switched on).
        std::unique_lock<std::mutex> settled(gSettledMutex);
        gSettled.wait_for(settled, kPollInterval,
                           [&] { return asset->GetLoadState() != TAsset::NotLoaded || !m_threadLive.load(); });
    }
}

void TLoader::LoadOnCallingThread(const std::shared_ptr<TAsset>& asset)
{
    if (asset->GetLoadState() != TAsset::NotLoaded)
        return;
    asset->SetLoadState(asset->Load() ? TAsset::Loaded : TAsset::LoadFailed);
}

bool TLoader::IsCurrent(const std::shared_ptr<TAsset>& asset) const
{
    TMutexLock queue(m_queueMutex);
    return asset == m_current;
}

void TLoader::PushFinished(const std::shared_ptr<TAsset>& asset)
{
    TMutexLock queue(m_queueMutex);
    m_finished.push_back(asset);
}

void TLoader::ReleaseFinished()
{
    if (IsLoaderThread())
        return;
    std::vector<std::shared_ptr<TAsset>> released;
    {
        TMutexLock queue(m_queueMutex);
        released.swap(m_finished);
    }
    // Dropped outside the lock: a last reference may run a destructor that reaches the loader.
}

void TLoader::RequestStop()
{
    TThread::RequestStop();
    // The thread cannot end while the caller itself holds it suspended.
    if (m_runMutex.IsHeldByCurrentThread() && !IsLoaderThread())
        Resume();
    m_wakeUp.Release();
}

void TLoader::CancelCurrent()
{
    TMutexLock queue(m_queueMutex);
    m_cancel = true;
}

bool TLoader::IsCancelledLoaderThread() const
{
    TMutexLock queue(m_queueMutex);
    return m_cancel && IsLoaderThread();
}

void TLoader::Suspend()
{
    {
        TMutexLock queue(m_queueMutex);
        if (!m_running)
            return;
        m_running = false;
        m_cancel = false;
    }
    m_runMutex.Lock();
}

void TLoader::Resume()
{
    std::int32_t wakeUps = 0;
    {
        TMutexLock queue(m_queueMutex);
        if (m_running)
            return;
        m_running = true;
        m_cancel = false;
        std::swap(wakeUps, m_deferredWakeUps);
    }
    m_runMutex.Unlock();
    for (; wakeUps > 0; --wakeUps)
        m_wakeUp.Release();
}

bool TLoader::IsLoaderThread() const
{
    return GetCurrentThreadNumber() == m_loaderThreadNumber.load();
}

} // namespace HV50
