#pragma once

#include "core/base/TMutex.h"
#include "core/sound/TSoundThread.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>

namespace HV50
{

class TSoundCallBack;
class TSoundInstance;
class TSoundManagerData;

// The process-wide owner of everything that is playing: the set of playing instances, the master
// and group volumes, the mute state and the queue of end notices for the main thread. Its sound
// thread polls it every 30 ms to refill the instances' buffers and drop finished instances.
//
// One recursive lock serialises the main thread and the sound thread. Lock order: this lock,
// then an instance's own lock; sound-end callbacks run on the main thread outside both.
class TSoundManager
{
public:
    // One waiting end notice.
    struct TCallBackRecord
    {
        std::shared_ptr<TSoundInstance> instance; // kept alive while the notice waits
        TSoundCallBack* callback = nullptr;       // nulled when the callback is destroyed
        // 0: delivered through OnCompleted at once; otherwise through OnPositionReached once the
        // instance's clock has reached this many milliseconds.
        std::uint32_t position = 0;
    };

    // Makes the sound device (the manager works without one) and starts the sound thread, which
    // polls every `pollInterval` (30 ms unless a test chooses). The device's audio output opens
    // with BeginOpeningOutput.
    explicit TSoundManager(std::chrono::milliseconds pollInterval = TSoundThread::kPollInterval);
    // Stops the sound thread, stops every instance, drops the notices and closes the device.
    virtual ~TSoundManager();

    TSoundManager(const TSoundManager&) = delete;
    TSoundManager& operator=(const TSoundManager&) = delete;

    // The one manager; null before it is made and after it is destroyed.
    static TSoundManager* GetInstance();

    // Starts opening the audio output and returns at once: SDL can take a few hundred
    // milliseconds to find a driver, which the platform does not let its first frame wait for.
    // Sounds played before the output is open start from their beginning when it is.
    void BeginOpeningOutput();

    // At the end of the game: the audio output starts closing while the rest of the shutdown
    // runs (the device drains for some tens of milliseconds). Nothing is heard afterwards; the
    // manager itself goes on working until it is destroyed.
    void BeginClosingOutput();

    // Pauses (true) or resumes every playing instance; a repeated value changes nothing.
    void SetMute(bool muted);
    bool IsMuted() const { return m_muted.load(); }

    // Kills and drops every instance of the group, or of every group with -1.
    void StopGroup(int group);
    void AddInstance(const std::shared_ptr<TSoundInstance>& instance);
    void QueueCallBack(const TCallBackRecord& record);
    // Forgets the callback in every playing instance and every queued notice.
    void RemoveCallBack(const TSoundCallBack* callback);

    // Main thread: delivers the notices queued before the call; a notice whose position the
    // instance's clock has not reached goes back to the queue.
    void Update();

    // Group -1: the master volume; a group with a volume of its own: master * that volume;
    // any other group: the master volume.
    float GetGroupVolume(int group) const;
    // What instances of the group play at: master * the group's volume, or the master volume.
    float GetEffectiveVolume(int group);
    void SetMasterVolume(float volume);
    void SetGroupVolume(int group, float volume);
    // Gives every playing instance its group's effective volume.
    void ApplyVolumes();

    // Sound thread: drops finished instances, sets the others' volumes and refills them.
    void Poll();

    // Taken before an instance's own lock by whoever needs both.
    TMutex& GetLock() { return m_lock; }

private:
    float VolumeOf(int group) const;

    TMutex m_lock;
    std::deque<TCallBackRecord> m_callBacks;
    std::unique_ptr<TSoundManagerData> m_data;
    std::unique_ptr<TSoundThread> m_thread;
    // Written by the main thread only, read by the sound thread too.
    std::atomic<bool> m_muted{false};
    std::atomic<float> m_masterVolume{1.0f};
    std::map<int, float> m_groupVolumes;
    std::set<std::shared_ptr<TSoundInstance>> m_instances;
};

} // namespace HV50
