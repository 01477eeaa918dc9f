/*
 * Loads sounds by name, starts plays of them and keeps those plays listed. PlaySound looks the
 * name up in m_sounds, creates an instance and appends it to m_playing; a one-shot also gets a
 * callback, whose end notice leads to OnCompleted, which moves the play to m_finished. Entries
 * there are destroyed at a later call, when the callback that put them there has returned.
 */
#include "game/framework/qlCAudioManagerKV.h"

#include "core/sound/TSound.h"
#include "core/sound/TSoundInstance.h"
#include "core/sound/TSoundManager.h"
#include "game/framework/FrameworkServices.h"

#include <algorithm>

namespace HV50
{

qlCAudioManagerKV* qlCAudioManagerKV::GetInstance()
{
    if (qlCAudioManagerKV* installed = GetServiceOverrides().audioManager)
        return installed;
    static qlCAudioManagerKV manager;
    return &manager;
}

qlCAudioManagerKV::~qlCAudioManagerKV()
{
    ForgetEverything();
}

void qlCAudioManagerKV::PlaySound(const TString& name, bool loop, bool music)
{
    m_finished.clear();
    auto found = m_sounds.find(name);
    if (found == m_sounds.end())
    {
        // The map's key is the bare name: "x" played first as an effect loads "x?group=0", and a
        // later music play of "x" finds that sound and does not load "x?group=1,inmemory".
        const TString assetName = name + TString(music ? "?group=1,inmemory" : "?group=0");
        std::shared_ptr<TSound> sound = TSound::GetSound(assetName, false);
        if (!sound)
            return;
        found = m_sounds.emplace(name, std::move(sound)).first;
    }

    SPlaying entry;
    entry.instance = found->second->CreateInstance(loop, 0.0f);
    if (!loop)
    {
        // The callback is a heap object, so the pointer given to the instance stays valid when the
        // vector moves its entries. A looping play gets none and stays listed until everything is
        // forgotten.
        entry.completed = std::make_unique<SCompleted>(*this);
        if (entry.instance)
            entry.instance->SetCallBack(entry.completed.get());
    }
    m_playing.push_back(std::move(entry));
}

void qlCAudioManagerKV::StopAll()
{
    // The callbacks unregister themselves while their instances are still the manager's.
    ForgetEverything();
    if (TSoundManager* manager = TSoundManager::GetInstance())
        manager->StopGroup(-1);
}

std::vector<std::shared_ptr<TSoundInstance>> qlCAudioManagerKV::GetPlayingInstances() const
{
    std::vector<std::shared_ptr<TSoundInstance>> instances;
    for (const SPlaying& playing : m_playing)
        instances.push_back(playing.instance);
    return instances;
}

void qlCAudioManagerKV::ForgetEverything()
{
    // Callbacks go first: each unregisters itself, so no end notice of a forgotten play arrives.
    m_finished.clear();
    m_playing.clear();
    m_sounds.clear();
}

void qlCAudioManagerKV::SCompleted::OnSoundEvent(const std::shared_ptr<TSoundInstance>& instance,
                                                 bool /*positionReached*/)
{
    m_owner.OnCompleted(instance.get());
}

void qlCAudioManagerKV::OnCompleted(const TSoundInstance* instance)
{
    m_finished.clear();
    // Two plays of the same name have separate instances, so matching by instance unlists the one
    // that ended and leaves the other.
    const auto entry = std::find_if(m_playing.begin(), m_playing.end(),
                                    [instance](const SPlaying& playing)
                                    { return playing.completed && playing.instance.get() == instance; });
    if (entry == m_playing.end())
        return;
    // The move has to come before the erase, which then destroys an emptied entry and not the
    // callback that is still running.
    m_finished.push_back(std::move(*entry));
    m_playing.erase(entry);
}

} // namespace HV50
