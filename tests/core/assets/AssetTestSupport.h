#pragma once

#include "core/assets/AssetKinds.h"
#include "core/assets/TAsset.h"
#include "core/assets/TAssetManager.h"
#include "core/sound/TSound.h"
#include "tests/core/files/FileLayerTest.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace HV50
{

using namespace std::chrono_literals;

// A latch that test assets block on inside Load until the test opens it. Waits are bounded so
// that a fault shows as a failure, not as a hang.
class TGate
{
public:
    void Open()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    bool Wait()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, 20s, [&] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
};

// Polls a condition for at most the time-out.
inline bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 20s)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Waits for a condition that must come true; a fault that would hang instead fails the test
// and ends the process, since threads stuck in the code under test cannot be joined.
inline void AwaitOrDie(const std::function<bool()>& condition, const char* what)
{
    if (!WaitUntil(condition))
    {
        ADD_FAILURE() << "never happened: " << what;
        std::_Exit(1);
    }
}

// Runs work on its own thread; a run that does not end in time fails the test and ends the
// process, since a hung thread cannot be joined.
inline void RunBounded(const std::function<void()>& work, std::chrono::seconds timeout = 60s)
{
    std::packaged_task<void()> task(work);
    std::future<void> done = task.get_future();
    std::thread runner(std::move(task));
    if (done.wait_for(timeout) != std::future_status::ready)
    {
        ADD_FAILURE() << "did not finish in time";
        std::_Exit(1);
    }
    runner.join();
}

// An asset whose Load counts its calls, can block on a gate, and can run a hook.
class TTestAsset : public TAsset
{
public:
    explicit TTestAsset(TAssetKind kind = TAssetKind::None, const TString& name = TString())
        : kind(kind), name(name)
    {
    }

    static const void* ClassId()
    {
        static const char marker = 0;
        return &marker;
    }
    const char* GetClassName() const override { return "TTestAsset"; }
    bool IsKindOf(const void* classId) const override { return classId == ClassId() || TAsset::IsKindOf(classId); }
    bool IsA(const void* classId) const override { return IsKindOf(classId); }

    bool Load() override
    {
        ++loads;
        started = true;
        if (gate && !gate->Wait())
            return false;
        if (onLoad)
            onLoad();
        return succeed;
    }
    void Unload() override { ++unloads; }
    void Reload() override { ++reloads; }

    const TAssetKind kind;
    const TString name;
    std::atomic<int> loads{0};
    std::atomic<bool> started{false};
    std::atomic<int> unloads{0};
    std::atomic<int> reloads{0};
    std::shared_ptr<TGate> gate;
    std::function<void()> onLoad;
    bool succeed = true;
};

class TTestSound : public TSound
{
public:
    bool Load() override { return true; }
};

// Asset kinds made for the tests. Like the real kinds, a finder returns the asset registered
// under the file name or creates one, registers it under that name and queues its load.
struct TTestKinds
{
    struct TCall
    {
        TAssetKind kind;
        std::string fileName;
    };

    static std::vector<TCall>& Calls()
    {
        static std::vector<TCall> calls;
        return calls;
    }

    template <TAssetKind Kind>
    static std::shared_ptr<TAsset> Find(const TString& fileName)
    {
        Calls().push_back({Kind, fileName.c_str()});
        TAssetManager* manager = GetAssetManager();
        if (std::shared_ptr<TAsset> found = manager->FindAsset(fileName))
            return found;
        std::shared_ptr<TAsset> asset;
        if constexpr (Kind == TAssetKind::Sound)
            asset = std::make_shared<TTestSound>();
        else
            asset = std::make_shared<TTestAsset>(Kind, fileName);
        manager->AddAsset(fileName, asset, false);
        asset->RequestLoad(false);
        return asset;
    }

    static void Install()
    {
        Calls().clear();
        SetAssetFinder(TAssetKind::Texture, &Find<TAssetKind::Texture>);
        SetAssetFinder(TAssetKind::AnimatedTexture, &Find<TAssetKind::AnimatedTexture>);
        SetAssetFinder(TAssetKind::Sound, &Find<TAssetKind::Sound>);
        SetAssetFinder(TAssetKind::Container, &Find<TAssetKind::Container>);
        SetAssetFinder(TAssetKind::Script, nullptr); // a kind that is not there
    }
};

// A file layer over a temporary asset folder, the test kinds and a fresh asset manager.
class AssetTest : public FileLayerTest
{
protected:
    void SetUp() override
    {
        FileLayerTest::SetUp();
        TTestKinds::Install();
        m_manager = std::make_unique<TAssetManager>();
    }
    void TearDown() override
    {
        m_manager.reset();
        FileLayerTest::TearDown();
    }

    void ClearLog() const { std::ofstream(m_folder / "log/logfile.txt", std::ios::trunc); }
    bool Logged(const std::string& text) const { return LogText().find(text) != std::string::npos; }

    std::unique_ptr<TAssetManager> m_manager;
};

} // namespace HV50
