/*
 * Keeps the playing instances going from two threads. The sound thread calls Poll, which drops
 * finished instances and feeds the rest, while the main thread adds, stops and mutes them and sets
 * volumes. End notices wait in a queue filled by QueueCallBack until Update hands them to their
 * callbacks. The recursive m_lock guards both the instance set and the queue, so a method holding
 * it may call another that takes it again.
 */
#include "core/sound/TSoundManager.h"

#include "core/base/TMutexLock.h"
#include "core/sound/TSoundCallBack.h"
#include "core/sound/TSoundInstance.h"
#include "core/sound/TSoundManagerData.h"
#include "core/sound/TSoundThread.h"

namespace HV50
{

namespace
{
std::atomic<TSoundManager*> gManager{nullptr};
}

// The pointer is published before the device is made, and the thread starts last, so that its
// first poll finds a finished manager.
TSoundManager::TSoundManager(std::chrono::milliseconds pollInterval)
{
    gManager.store(this);
    m_data = std::make_unique<TSoundManagerData>();
    m_thread = std::make_unique<TSoundThread>(*this, pollInterval);
    m_thread->Start(TThread::Normal);
}

TSoundManager::~TSoundManager()
{
    // No poll may run while the instances and the device go.
    m_thread.reset();
    StopGroup(-1);
    std::deque<TCallBackRecord> callBacks;
    std::set<std::shared_ptr<TSoundInstance>> instances;
    {
        // Both containers are emptied into locals so that the last references to instances, which
        // waiting notices may hold too, drop outside the lock. The device goes after them, and
        // GetInstance still answers while they are destroyed.
        TMutexLock lock(m_lock);
        callBacks.swap(m_callBacks);
        instances.swap(m_instances);
    }
    callBacks.clear();
    instances.clear();
    m_data.reset();
    gManager.store(nullptr);
}

TSoundManager* TSoundManager::GetInstance()
{
    return gManager.load();
}

void TSoundManager::BeginOpeningOutput()
{
    if (IDirectSound8* device = TSoundManagerData::GetDirectSound())
        device->BeginOpeningOutput();
}

void TSoundManager::BeginClosingOutput()
{
    if (IDirectSound8* device = TSoundManagerData::GetDirectSound())
        device->BeginClosingOutput();
}

void TSoundManager::SetMute(bool muted)
{
    if (m_muted.load() == muted)
    {
        return;
    }
    m_muted.store(muted);
    TMutexLock lock(m_lock);
    for (const auto& instance : m_instances)
    {
        instance->SetMute(muted);
    }
}

void TSoundManager::StopGroup(int group)
{
    TMutexLock lock(m_lock);
    for (auto entry = m_instances.begin(); entry != m_instances.end();)
    {
        // The reference points into the set, so the instance is killed before the erase. Notices
        // already queued for it stay in the queue.
        const std::shared_ptr<TSoundInstance>& instance = *entry;
        if (group == -1 || instance->GetGroup() == group)
        {
            instance->Kill(0);
            entry = m_instances.erase(entry);
        }
        else
        {
            ++entry;
        }
    }
}

void TSoundManager::AddInstance(const std::shared_ptr<TSoundInstance>& instance)
{
    if (!instance)
    {
        return;
    }
    TMutexLock lock(m_lock);
    m_instances.insert(instance);
}

void TSoundManager::QueueCallBack(const TCallBackRecord& record)
{
    TMutexLock lock(m_lock);
    m_callBacks.push_back(record);
}

void TSoundManager::RemoveCallBack(const TSoundCallBack* callback)
{
    TMutexLock lock(m_lock);
    for (const auto& instance : m_instances)
    {
        if (instance->GetCallBack() == callback)
        {
            instance->SetCallBack(nullptr);
        }
    }
    // Notices are blanked rather than erased; Update later takes them out and drops them
    // undelivered.
    for (TCallBackRecord& record : m_callBacks)
    {
        if (record.callback == callback)
        {
            record.callback = nullptr;
        }
    }
}

void TSoundManager::Update()
{
    m_lock.Lock();
    // Notices put back or queued during this call wait for the next one.
    for (std::size_t count = m_callBacks.size(); count > 0 && !m_callBacks.empty(); --count)
    {
        // Taken out before unlocking, because a callback may change the queue; that is also why
        // the loop tests for an empty queue besides the count.
        TCallBackRecord record = std::move(m_callBacks.front());
        m_callBacks.pop_front();
        m_lock.Unlock();

        // Callbacks run outside the lock, so that they may start, stop or re-arm sounds.
        bool keep = false;
        // A notice without a callback, or whose instance has no sound, is dropped undelivered. One
        // with position 2000 is put back while the clock shows 1500 and delivered by the first
        // call that finds it at 2000 or more.
        if (record.instance && record.callback && record.instance->GetSound())
        {
            if (record.position == 0)
            {
                record.callback->OnCompleted(record.instance);
            }
            else if (static_cast<std::int64_t>(record.instance->GetClock()->GetTime()) < record.position)
            {
                keep = true;
            }
            else
            {
                record.callback->OnPositionReached(record.instance);
            }
        }
        if (!keep)
        {
            // Dropping the notice may drop the last reference to its instance: outside the lock.
            record = TCallBackRecord();
        }

        m_lock.Lock();
        if (keep)
        {
            m_callBacks.push_back(std::move(record));
        }
    }
    m_lock.Unlock();
}

float TSoundManager::GetGroupVolume(int group) const
{
    return group == -1 ? m_masterVolume.load() : VolumeOf(group);
}

float TSoundManager::GetEffectiveVolume(int group)
{
    TMutexLock lock(m_lock);
    return VolumeOf(group);
}

float TSoundManager::VolumeOf(int group) const
{
    // With a master volume of 0.5 and a group volume of 0.5 the result is 0.25.
    const float master = m_masterVolume.load();
    const auto entry = m_groupVolumes.find(group);
    return entry == m_groupVolumes.end() ? master : master * entry->second;
}

void TSoundManager::SetMasterVolume(float volume)
{
    m_masterVolume.store(volume);
    ApplyVolumes();
}

void TSoundManager::SetGroupVolume(int group, float volume)
{
    // Held across both steps, so that no poll runs between storing the new volume and applying it.
    TMutexLock lock(m_lock);
    m_groupVolumes[group] = volume;
    ApplyVolumes();
}

void TSoundManager::ApplyVolumes()
{
    TMutexLock lock(m_lock);
    for (const auto& instance : m_instances)
    {
        instance->SetVolume(GetEffectiveVolume(instance->GetGroup()));
    }
}

void TSoundManager::Poll()
{
    TMutexLock lock(m_lock);
    for (auto entry = m_instances.begin(); entry != m_instances.end();)
    {
        const std::shared_ptr<TSoundInstance>& instance = *entry;
        // Erasing may drop the last reference and destroy the instance here, under the lock; a
        // waiting notice keeps it alive until Update has dealt with it.
        if (instance->IsDonePlaying())
        {
            entry = m_instances.erase(entry);
            continue;
        }
        // Applying the volume on every poll is what moves fades forward.
        instance->SetVolume(GetEffectiveVolume(instance->GetGroup()));
        instance->Update();
        ++entry;
    }
}

} // namespace HV50
