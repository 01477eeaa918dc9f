/*
 * Drives a TLoader from several threads and checks what is loaded, how often, in which order and
 * on which thread. Requests go into a queue that the loader thread works through, and a waiting
 * request normally blocks its caller until the asset is settled. Gated assets hold a load open
 * after setting started, so a test can cancel, suspend or queue more in the middle of it. Drain
 * lets the queue run empty before load counts and use counts are compared.
 */
#include "core/assets/TLoader.h"

#include "core/base/TMutex.h"
#include "tests/core/assets/AssetTestSupport.h"

#include <gtest/gtest.h>
#include <random>
#include <set>

namespace HV50
{
namespace
{

// The hook that records waiting threads takes no arguments, so its data is global; the waiting
// threads write it and the test reads it, both under this mutex.
std::mutex gWaitingMutex;
std::set<std::thread::id> gWaiting;

bool RecordWaitingThread()
{
    std::lock_guard<std::mutex> lock(gWaitingMutex);
    gWaiting.insert(std::this_thread::get_id());
    // False means a real renderer, so the wait goes on; true would end it at once.
    return false;
}

bool IsWaiting(std::thread::id thread)
{
    std::lock_guard<std::mutex> lock(gWaitingMutex);
    return gWaiting.count(thread) > 0;
}

// The caller must open the gate later, or the loader thread stays inside this load.
std::shared_ptr<TTestAsset> GatedAsset()
{
    auto asset = std::make_shared<TTestAsset>();
    asset->gate = std::make_shared<TGate>();
    return asset;
}

// A loader on its own, without an asset manager, so that finished requests stay on its
// finished list where the tests can count them (each one holds a reference).
class TLoaderTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // These hooks are static and would otherwise carry over into the next test.
        TLoader::SetDeviceLock(nullptr);
        TLoader::SetNullRendererCheck(nullptr);
    }

    // Returns once every request queued so far has been processed.
    void Drain()
    {
        // Goes to the end of the queue, so once it is settled everything queued before it has been
        // handled. Its finished entry refers to the sentinel alone and leaves the use counts of
        // other assets as they are.
        const auto sentinel = std::make_shared<TTestAsset>();
        m_loader->Request(sentinel, false);
        AwaitOrDie([&] { return sentinel->GetLoadState() != TAsset::NotLoaded; }, "the queue drains");
    }

    std::unique_ptr<TLoader> m_loader = std::make_unique<TLoader>();
};

TEST_F(TLoaderTest, AWaitForTheAssetUnderLoadReturnsWhenItIsDoneWithoutQueueingItAgain)
{
    const auto asset = GatedAsset();
    m_loader->Request(asset, false);
    AwaitOrDie([&] { return asset->started.load(); }, "the load starts");

    std::atomic<bool> returned{false};
    std::thread waiter([&] {
        m_loader->Request(asset, true);
        returned = true;
    });
    // Gives a waiter that fails to block the time to return, which the next check would catch.
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(returned.load());
    asset->gate->Open();
    AwaitOrDie([&] { return returned.load(); }, "the waiter returns");
    waiter.join();

    EXPECT_EQ(asset->GetLoadState(), TAsset::Loaded);
    // A request wrongly queued a second time would be handled by now and show in the two counts
    // below.
    Drain();
    EXPECT_EQ(asset->loads.load(), 1);
    EXPECT_EQ(asset.use_count(), 2); // this test and one finished entry
}

TEST_F(TLoaderTest, ARequestQueuedTwiceIsProcessedTwiceButLoadedOnce)
{
    const auto asset = std::make_shared<TTestAsset>();
    m_loader->Request(asset, false);
    m_loader->Request(asset, false);
    Drain();
    EXPECT_EQ(asset->GetLoadState(), TAsset::Loaded);
    EXPECT_EQ(asset->loads.load(), 1);
    // One reference here plus one finished entry for each of the two requests.
    EXPECT_EQ(asset.use_count(), 3);

    m_loader->ReleaseFinished();
    EXPECT_EQ(asset.use_count(), 1);
}

TEST_F(TLoaderTest, ACancelledLoadIsQueuedAgainAndFinishes)
{
    struct TCase
    {
        bool requestAfterCancel; // any request clears the cancel before the load ends
        int expectedLoads;
        bool firstLoadSawCancel;
    };
    // With the cancel left in place the first load sees it, is thrown away and runs again: 2
    // loads. A request made in between clears it, so the one load counts.
    const TCase cases[] = {{false, 2, true}, {true, 1, false}};
    for (const TCase& c : cases)
    {
        const auto asset = GatedAsset();
        std::vector<bool> sawCancel; // written on the loader thread only
        asset->onLoad = [&] { sawCancel.push_back(m_loader->IsCancelledLoaderThread()); };
        m_loader->Request(asset, false);
        AwaitOrDie([&] { return asset->started.load(); }, "the load starts");

        m_loader->CancelCurrent();
        EXPECT_FALSE(m_loader->IsCancelledLoaderThread()); // asked from another thread
        if (c.requestAfterCancel)
            m_loader->Request(std::make_shared<TTestAsset>(), false);
        asset->gate->Open();

        AwaitOrDie([&] { return asset->GetLoadState() == TAsset::Loaded; }, "the cancelled asset loads");
        Drain();
        EXPECT_EQ(asset->loads.load(), c.expectedLoads) << c.requestAfterCancel;
        ASSERT_FALSE(sawCancel.empty());
        EXPECT_EQ(sawCancel.front(), c.firstLoadSawCancel) << c.requestAfterCancel;
        EXPECT_FALSE(sawCancel.back());
    }
}

TEST_F(TLoaderTest, SuspendHoldsRequestsUntilResume)
{
    m_loader->Suspend(); // idle: takes the loader at once
    const auto asset = std::make_shared<TTestAsset>();
    m_loader->Request(asset, false);
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(asset->loads.load(), 0);
    m_loader->Resume();
    AwaitOrDie([&] { return asset->GetLoadState() == TAsset::Loaded; }, "the load runs after resume");

    // Suspended during a load: its result is discarded and it loads again after resume.
    const auto gated = GatedAsset();
    m_loader->Request(gated, false);
    AwaitOrDie([&] { return gated->started.load(); }, "the load starts");
    // Generous, so that Suspend has marked the loader held before the load ends.
    std::thread opener([&] {
        std::this_thread::sleep_for(300ms);
        gated->gate->Open();
    });
    m_loader->Suspend(); // returns once the load under way has ended
    opener.join();
    EXPECT_EQ(gated->GetLoadState(), TAsset::NotLoaded);
    // The discarded load is queued again, but it must not start before Resume.
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(gated->loads.load(), 1);
    m_loader->Resume();
    AwaitOrDie([&] { return gated->GetLoadState() == TAsset::Loaded; }, "the discarded load runs again");
    EXPECT_EQ(gated->loads.load(), 2);
}

TEST_F(TLoaderTest, AWaitForADiscardedLoadKeepsItsPlaceInTheQueue)
{
    const auto discarded = GatedAsset();
    const auto next = std::make_shared<TTestAsset>();
    std::vector<TTestAsset*> order; // written on the loader thread only
    for (TTestAsset* asset : {discarded.get(), next.get()})
        asset->onLoad = [&order, asset] { order.push_back(asset); };
    m_loader->Request(discarded, false);
    AwaitOrDie([&] { return discarded->started.load(); }, "the load starts");
    m_loader->Request(next, false);
    std::thread opener([&] {
        std::this_thread::sleep_for(300ms);
        discarded->gate->Open();
    });
    m_loader->Suspend(); // the load under way is discarded and queued behind the next one
    opener.join();

    {
        std::lock_guard<std::mutex> lock(gWaitingMutex);
        gWaiting.clear();
    }
    TLoader::SetNullRendererCheck(&RecordWaitingThread);
    std::atomic<bool> returned{false};
    std::thread waiter([&] {
        m_loader->Request(discarded, true);
        returned = true;
    });
    // Resume has to come after the waiter has entered its wait; otherwise the load could finish
    // before the wait is tested.
    AwaitOrDie([&] { return IsWaiting(waiter.get_id()); }, "the waiter waits");
    m_loader->Resume();
    AwaitOrDie([&] { return returned.load(); }, "the waiter returns");
    waiter.join();
    Drain();
    // The queue after the suspend is next, then discarded. Had the wait moved its asset to the
    // front, discarded would come twice before next.
    EXPECT_EQ(order, (std::vector<TTestAsset*>{discarded.get(), next.get(), discarded.get()}));
}

TEST_F(TLoaderTest, WaitsTheLoaderCannotServeLoadOnTheCallingThread)
{
    // On the loader thread itself: an asset whose load needs another one at once.
    const auto inner = std::make_shared<TTestAsset>();
    std::thread::id innerThread;
    inner->onLoad = [&] { innerThread = std::this_thread::get_id(); };
    const auto outer = std::make_shared<TTestAsset>();
    std::int32_t innerStateSeen = -1;
    std::thread::id outerThread;
    outer->onLoad = [&] {
        outerThread = std::this_thread::get_id();
        // Runs on the loader thread, which would block for ever if it waited for itself to serve
        // the queue.
        m_loader->Request(inner, true);
        innerStateSeen = inner->GetLoadState();
    };
    m_loader->Request(outer, false);
    Drain();
    EXPECT_EQ(innerStateSeen, TAsset::Loaded);
    EXPECT_EQ(innerThread, outerThread);

    // By the thread that holds the loader suspended.
    m_loader->Suspend();
    const auto asset = std::make_shared<TTestAsset>();
    std::thread::id loadThread;
    asset->onLoad = [&] { loadThread = std::this_thread::get_id(); };
    // The loader thread cannot run until Resume, which this same thread calls afterwards, so the
    // load has to happen right here.
    m_loader->Request(asset, true);
    EXPECT_EQ(asset->GetLoadState(), TAsset::Loaded);
    EXPECT_EQ(loadThread, std::this_thread::get_id());
    m_loader->Resume();
}

TEST_F(TLoaderTest, ADisplacedPriorityRequestStillLoads)
{
    const auto busy = GatedAsset();
    std::vector<TTestAsset*> order; // written on the loader thread only
    const auto first = std::make_shared<TTestAsset>();
    const auto second = std::make_shared<TTestAsset>();
    for (TTestAsset* asset : {busy.get(), first.get(), second.get()})
        asset->onLoad = [&order, asset] { order.push_back(asset); };
    m_loader->Request(busy, false);
    AwaitOrDie([&] { return busy->started.load(); }, "the load starts");

    // The renderer check runs in every poll of a wait: it tells which threads are waiting.
    {
        std::lock_guard<std::mutex> lock(gWaitingMutex);
        gWaiting.clear(); // thread ids are reused
    }
    TLoader::SetNullRendererCheck(&RecordWaitingThread);
    std::atomic<int> returned{0};
    std::thread firstWaiter([&] {
        m_loader->Request(first, true);
        ++returned;
    });
    // The waiters enter one after the other, so it is certain that the second displaces the first
    // from the priority place while busy still loads.
    AwaitOrDie([&] { return IsWaiting(firstWaiter.get_id()); }, "the first waiter waits");
    std::thread secondWaiter([&] {
        m_loader->Request(second, true);
        ++returned;
    });
    AwaitOrDie([&] { return IsWaiting(secondWaiter.get_id()); }, "the second waiter waits");
    busy->gate->Open();
    AwaitOrDie([&] { return returned.load() == 2; }, "both waiters return");
    firstWaiter.join();
    secondWaiter.join();
    EXPECT_EQ(order, (std::vector<TTestAsset*>{busy.get(), second.get(), first.get()}));
}

TEST_F(TLoaderTest, AWaitGivesUpEveryLevelOfTheDeviceLockAndTakesThemBack)
{
    TMutex device;
    TLoader::SetDeviceLock(&device);
    device.Lock();
    // Two levels are held; giving up just one would still shut the loader thread out.
    device.Lock();

    const auto asset = std::make_shared<TTestAsset>();
    bool loaderGotDevice = false;
    asset->onLoad = [&] {
        // The time limit turns a device that was not released into false instead of a hang.
        loaderGotDevice = device.Lock(5000);
        if (loaderGotDevice)
            device.Unlock();
    };
    m_loader->Request(asset, true);

    EXPECT_TRUE(loaderGotDevice);
    EXPECT_TRUE(device.IsHeldByCurrentThread());
    EXPECT_EQ(device.GetCount(), 2);
    device.Unlock();
    device.Unlock();
}

TEST_F(TLoaderTest, TheNullRendererDoesNotWait)
{
    TLoader::SetNullRendererCheck([] { return true; });
    const auto asset = GatedAsset();
    m_loader->Request(asset, true);
    EXPECT_EQ(asset->GetLoadState(), TAsset::NotLoaded);
    // Lets the loader thread finish the load, so that the fixture can be torn down.
    asset->gate->Open();
}

TEST_F(TLoaderTest, ManyRequestsWaitsAndCancelsFromTwoThreadsAllFinish)
{
    // The fixture's loader goes first, so that TLoader::GetInstance() below gives the one that
    // belongs to the manager.
    m_loader.reset();
    TAssetManager manager; // waits service its finished list, as on the main thread
    manager.ServiceLoader();
    TLoader& loader = *TLoader::GetInstance();

    constexpr int kThreads = 2;
    constexpr int kRequests = 300;
    // Each thread touches its own list only, so the lists need no lock; the final loop reads them
    // after the join.
    std::vector<std::shared_ptr<TTestAsset>> assets[kThreads];
    const auto work = [&](int thread) {
        // Fixed seeds repeat the same choices in each run, while the interleaving of the threads
        // still varies.
        std::mt19937 random(1234u + static_cast<unsigned>(thread));
        auto& mine = assets[thread];
        for (int i = 0; i < kRequests; ++i)
        {
            auto asset = std::make_shared<TTestAsset>();
            asset->succeed = random() % 5 != 0;
            mine.push_back(asset);
            // Of the ten values, 0 to 2 wait for the new asset, 3 queues it and then waits for one
            // of this thread's assets so far, 8 and 9 queue it and cancel the current load; the
            // rest just queue.
            const unsigned action = random() % 10;
            if (action < 3)
            {
                loader.Request(asset, true);
                EXPECT_NE(asset->GetLoadState(), TAsset::NotLoaded);
            }
            else
                loader.Request(asset, false);
            if (action == 3)
                loader.Request(mine[random() % mine.size()], true); // maybe queued, maybe done
            if (action >= 8)
                loader.CancelCurrent();
        }
    };
    RunBounded([&] {
        std::thread other(work, 1);
        work(0);
        other.join();
    });
    loader.CancelCurrent(); // left set with nothing requested after it
    for (const auto& mine : assets)
    {
        for (const auto& asset : mine)
        {
            AwaitOrDie([&] { return asset->GetLoadState() != TAsset::NotLoaded; }, "every request finishes");
            EXPECT_EQ(asset->GetLoadState(), asset->succeed ? TAsset::Loaded : TAsset::LoadFailed);
        }
    }
}

TEST_F(TLoaderTest, ShutdownDropsRequestsStillQueued)
{
    const auto busy = GatedAsset();
    m_loader->Request(busy, false);
    AwaitOrDie([&] { return busy->started.load(); }, "the load starts");
    std::vector<std::shared_ptr<TTestAsset>> queued;
    std::vector<std::weak_ptr<TTestAsset>> watch;
    for (int i = 0; i < 50; ++i)
    {
        queued.push_back(std::make_shared<TTestAsset>());
        watch.push_back(queued.back());
        m_loader->Request(queued.back(), false);
    }

    // The opener needs its own pointer: reset() clears m_loader before the destructor runs.
    TLoader* loader = m_loader.get();
    std::thread opener([&] {
        // Opening the gate earlier would let the loader go on to the queued assets before the
        // stop.
        AwaitOrDie([&] { return loader->IsStopRequested(); }, "the stop is requested");
        busy->gate->Open();
    });
    RunBounded([&] { m_loader.reset(); });
    opener.join();

    EXPECT_EQ(TLoader::GetInstance(), nullptr);
    for (const auto& asset : queued)
    {
        EXPECT_EQ(asset->loads.load(), 0);
        EXPECT_EQ(asset->GetLoadState(), TAsset::NotLoaded);
    }
    // With these references gone, an asset still alive would be one that the loader had kept.
    queued.clear();
    for (const auto& weak : watch)
        EXPECT_TRUE(weak.expired());
}

TEST_F(TLoaderTest, ShutdownByTheThreadHoldingTheLoaderSuspendedEnds)
{
    const auto queued = std::make_shared<TTestAsset>();
    // Suspend, request and shutdown run on one thread, since the suspension belongs to the thread
    // that took it.
    RunBounded([&] {
        m_loader->Suspend();
        m_loader->Request(queued, false);
        std::this_thread::sleep_for(50ms); // the loader thread takes the wake-up and waits to run
        m_loader.reset();
    });
    EXPECT_EQ(queued->loads.load(), 0);
    EXPECT_EQ(queued.use_count(), 1);
}

} // namespace
} // namespace HV50
