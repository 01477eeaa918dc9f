#pragma once

#include "core/base/TKvSemaphore.h"
#include "core/base/TMutex.h"
#include "core/base/TThread.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace HV50
{

class TAsset;

// The background loading thread. It takes asset requests from a queue, calls each asset's Load,
// records the load state and hands the request to the finished list, which the main thread
// empties so that last references drop there. A thread that needs an asset at once makes it the
// priority request and waits, giving up the renderer's device lock meanwhile.
//
// Locks: the run mutex is held around each load and by Suspend until Resume; the queue mutex
// guards the queue, the slots, the lists and the flags, and is never held across a load or
// while waiting for another lock.
//
// One loader per process (GetInstance). The asset manager creates and deletes it.
class TLoader : public TThread
{
public:
    TLoader();
    ~TLoader() override;

    static TLoader* GetInstance();

    // The renderer's device lock, given up (every level the waiting thread holds) while a
    // thread waits for an asset and taken back after. Null when there is none.
    static void SetDeviceLock(TMutex* deviceLock);
    // True while the null renderer runs: waits then return at once (it loads no device data).
    static void SetNullRendererCheck(bool (*isNullRenderer)());

    // Queues the asset. With wait, makes it the priority request and returns once its load
    // state has left NotLoaded. A wait the loader thread cannot serve (made on the loader thread
    // itself, by the thread that holds the loader suspended, or after the thread has ended)
    // loads the asset on the calling thread instead.
    void Request(const std::shared_ptr<TAsset>& asset, bool wait);

    void PushFinished(const std::shared_ptr<TAsset>& asset);
    // Drops the finished list on the calling thread; does nothing on the loader thread.
    void ReleaseFinished();

    // Also resumes a loader that the calling thread holds suspended, so that a join can end.
    void RequestStop() override;

    // Discards the result of the load under way (or of the next one to start when idle) and
    // queues that asset again. Cleared by the discard and by every Request.
    void CancelCurrent();
    bool IsCancelledLoaderThread() const;

    // Suspend waits for the load under way to end (it is discarded and queued again) and holds
    // the loader until Resume, which the same thread calls.
    void Suspend();
    void Resume();

    bool IsLoaderThread() const;

protected:
    void Run(const std::atomic<bool>& stopRequested) override;

private:
    void ProcessNext();
    void WaitFor(const std::shared_ptr<TAsset>& asset);
    bool IsCurrent(const std::shared_ptr<TAsset>& asset) const;
    static void LoadOnCallingThread(const std::shared_ptr<TAsset>& asset);

    TMutex m_runMutex;
    mutable TMutex m_queueMutex;
    TKvSemaphore m_wakeUp; // one release per queued request, re-queue included
    std::atomic<std::int32_t> m_loaderThreadNumber{-1};
    std::atomic<bool> m_threadLive{false};
    bool m_running = true;
    bool m_cancel = false;
    std::int32_t m_deferredWakeUps = 0; // wake-ups held back while suspended, given at Resume
    std::shared_ptr<TAsset> m_current;
    std::shared_ptr<TAsset> m_priority;
    std::deque<std::shared_ptr<TAsset>> m_queue;
    std::vector<std::shared_ptr<TAsset>> m_finished;
};

} // namespace HV50
