#pragma once

#include "core/base/ScriptMemoryAccount.h"
#include "core/base/TClock.h"
#include "core/base/TString.h"

#include <atomic>
#include <memory>

namespace HV50
{

class TSound;
class TSoundCallBack;
class TSoundInstanceData;

// One playing copy of a sound, with its own clock (play time in ms, paused while muted), loop
// flag, mute and kill state and its device data. TSound::CreateInstance makes it playing and
// hands it to the sound manager, which keeps it until it has played out or is stopped.
//
// With the setting "warnondeadsound" the instance holds its sound weakly and reports a sound
// released while it still played; otherwise it keeps the sound alive.
class TSoundInstance : public std::enable_shared_from_this<TSoundInstance>
{
public:
    // What an instance holds while it plays or waits: itself and its device buffer.
    static const std::size_t HeldBytes;

    // The kept bytes are given back when the instance goes.
    TSoundInstance(const std::shared_ptr<TSound>& sound, bool looping, TScriptHeldBytes kept = {});
    virtual ~TSoundInstance();

    TSoundInstance(const TSoundInstance&) = delete;
    TSoundInstance& operator=(const TSoundInstance&) = delete;

    // Gives the data its weak reference to this instance, for end notices; call once the
    // instance is held by a shared pointer.
    void LinkToData();

    // Takes the manager's mute state and starts from the beginning with the clock at 0. A muted
    // instance starts, clock included, when sound is unmuted.
    void Play(float fadeInSeconds);
    // Stops for good, at once or after a fade out.
    void Kill(float fadeSeconds);
    // Pauses or resumes the data and the clock. Muting a killed instance kills it again;
    // unmuting it does nothing.
    void SetMute(bool muted);
    void SetVolume(float volume);
    // Sound thread: refills the buffer.
    void Update();

    // The sound; null once it is gone (possible with "warnondeadsound" only).
    std::shared_ptr<TSound> GetSound() const;
    int GetGroup() const { return m_group; }
    bool IsLooping() const { return m_looping; }
    const std::shared_ptr<TClock>& GetClock() const { return m_clock; }

    TSoundCallBack* GetCallBack() const;
    // Takes the manager's lock, then the data's. When the data has already handed its last bytes
    // to the buffer, the callback's end notice is queued at once.
    void SetCallBack(TSoundCallBack* callback);

    // Sound thread: true once the data has finished. With "warnondeadsound", an instance
    // (other than a non-looping one of group 0) whose sound was released is killed, logged and
    // reported done.
    bool IsDonePlaying();

private:
    std::atomic<bool> m_killed{false};
    std::atomic<bool> m_muted{false};
    const bool m_looping;
    const int m_group;
    const std::shared_ptr<TClock> m_clock;
    const bool m_warnOnDeadSound;
    std::weak_ptr<TSound> m_weakOwner; // with "warnondeadsound"
    TString m_name;                    // with "warnondeadsound", for the warning
    std::shared_ptr<TSound> m_owner;   // without "warnondeadsound"
    TScriptHeldBytes m_kept;
    std::unique_ptr<TSoundInstanceData> m_data;
};

} // namespace HV50
