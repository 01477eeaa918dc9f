/*
 * Controls one playing copy of a sound by keeping its clock, mute and kill flags in step with the
 * data object that does the actual playing. LinkToData comes first, then Play; Update refills the
 * buffer, and IsDonePlaying tells when the instance can go.
 */
#include "core/sound/TSoundInstance.h"

#include "core/base/Log.h"
#include "core/base/Settings.h"
#include "core/base/TMutexLock.h"
#include "core/base/TStringFormatter.h"
#include "core/sound/TSound.h"
#include "core/sound/TSoundInstanceData.h"
#include "core/sound/TSoundManager.h"

#include <optional>

namespace HV50
{

// The decoded sound is not counted, since instances of one sound share its source.
const std::size_t TSoundInstance::HeldBytes =
    sizeof(TSoundInstance) + sizeof(TSoundInstanceData) + TSoundInstanceData::kBufferBytes;

TSoundInstance::TSoundInstance(const std::shared_ptr<TSound>& sound, bool looping, TScriptHeldBytes kept)
    : m_looping(looping), m_group(sound ? sound->GetGroup() : 0), m_clock(TClock::Create()),
      m_warnOnDeadSound(GetSettingBool("warnondeadsound")), m_kept(std::move(kept))
{
    // The setting is read once per instance, so the choice between weak and strong owner holds for
    // its whole life.
    if (m_warnOnDeadSound)
    {
        m_weakOwner = sound;
        m_name = sound ? sound->GetFile() : TString();
    }
    else
    {
        m_owner = sound;
    }
    m_data = std::make_unique<TSoundInstanceData>(sound ? sound->GetDataSource() : nullptr, looping);
}

// The data is the last member, so it goes first: its buffer stops before anything else is released.
TSoundInstance::~TSoundInstance() = default;

void TSoundInstance::LinkToData()
{
    // Not possible in the constructor, where weak_from_this is still empty.
    m_data->SetOwner(weak_from_this());
}

void TSoundInstance::Play(float fadeInSeconds)
{
    const TSoundManager* manager = TSoundManager::GetInstance();
    // A muted start skips the fade-in as well: unmuting later starts the data without one.
    SetMute(manager && manager->IsMuted());
    if (!m_muted.load())
    {
        m_data->Play(true, fadeInSeconds);
    }
    m_clock->Reset();
    // While muted the clock stays at 0; unmuting starts it together with the sound.
    if (!m_muted.load())
    {
        m_clock->Start();
    }
}

void TSoundInstance::Kill(float fadeSeconds)
{
    // Makes SetMute leave the data paused state alone from now on; otherwise muting and unmuting
    // during the fade-out would drop the fade and let the sound play on.
    m_killed.store(true);
    m_data->Stop(fadeSeconds);
}

void TSoundInstance::SetMute(bool muted)
{
    if (m_killed.load())
    {
        if (muted)
        {
            Kill(0);
        }
        return;
    }
    // Repeating the current state does nothing, so the data and the clock are switched once per
    // change.
    if (m_muted.exchange(muted) == muted)
    {
        return;
    }
    m_data->SetPaused(muted, 0);
    if (muted)
    {
        m_clock->Pause();
    }
    else
    {
        m_clock->Start();
    }
}

void TSoundInstance::SetVolume(float volume)
{
    m_data->SetVolume(volume);
}

void TSoundInstance::Update()
{
    m_data->Refill();
}

std::shared_ptr<TSound> TSoundInstance::GetSound() const
{
    return m_warnOnDeadSound ? m_weakOwner.lock() : m_owner;
}

TSoundCallBack* TSoundInstance::GetCallBack() const
{
    return m_data->GetCallBack();
}

void TSoundInstance::SetCallBack(TSoundCallBack* callback)
{
    // Held to the end of the method, so the data's lock is taken inside the manager's; the
    // opposite order could deadlock. It stays empty when there is no manager.
    std::optional<TMutexLock> managerLock;
    if (TSoundManager* manager = TSoundManager::GetInstance())
    {
        managerLock.emplace(manager->GetLock());
    }
    m_data->SetCallBack(callback);
}

bool TSoundInstance::IsDonePlaying()
{
    // Without the setting m_weakOwner is never filled and counts as expired, so m_warnOnDeadSound
    // has to be tested before it.
    if ((m_group == 0 && !m_looping) || !m_warnOnDeadSound || !m_weakOwner.expired())
    {
        return m_data->IsDone();
    }
    Log(TStringFormatter::Format("TSoundInstance[%p:%s]::IsDonePlaying() notices no owner - calls Kill.",
                                 static_cast<const void*>(this), m_name));
    Kill(0);
    return true;
}

} // namespace HV50
