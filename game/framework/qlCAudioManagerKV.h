#pragma once

#include "core/base/TString.h"
#include "core/sound/TSoundCallBack.h"

#include <map>
#include <memory>
#include <vector>

namespace HV50
{

class TSound;
class TSoundInstance;

// The game's one entry point for sound: plays named sounds as one-shot effects, looping effects
// or looping music, and stops everything when a screen changes. Each name is loaded once, with
// the group options of its first play (music in group 1 held in memory, effects in group 0
// streamed); a one-shot play is listed until its own end notice arrives.
class qlCAudioManagerKV
{
public:
    // The process-wide manager, made on the first call; one installed as a service override
    // (tests) while it is.
    static qlCAudioManagerKV* GetInstance();

    qlCAudioManagerKV() = default;
    // Forgets its sounds and plays; the engine's sound manager stops the instances itself.
    virtual ~qlCAudioManagerKV();
    qlCAudioManagerKV(const qlCAudioManagerKV&) = delete;
    qlCAudioManagerKV& operator=(const qlCAudioManagerKV&) = delete;

    // A name without a sound file plays nothing and is not remembered.
    virtual void PlaySound(const TString& name, bool loop, bool music);
    // Stops every playing instance of every group and forgets every loaded sound.
    virtual void StopAll();

    // The listed plays' instances in start order (null for one the engine could not create).
    std::vector<std::shared_ptr<TSoundInstance>> GetPlayingInstances() const;
    std::size_t GetNumLoaded() const { return m_sounds.size(); }

private:
    // Hears the end of one one-shot play.
    class SCompleted : public TSoundCallBack
    {
    public:
        explicit SCompleted(qlCAudioManagerKV& owner) : m_owner(owner) {}
        void OnSoundEvent(const std::shared_ptr<TSoundInstance>& instance, bool positionReached) override;

    private:
        qlCAudioManagerKV& m_owner;
    };

    struct SPlaying
    {
        std::unique_ptr<SCompleted> completed; // null for looping sounds
        std::shared_ptr<TSoundInstance> instance;
    };

    // Unlists the play of that instance. Its callback is running, so it is kept until the next
    // call into the manager rather than destroyed inside its own call.
    void OnCompleted(const TSoundInstance* instance);
    void ForgetEverything();

    std::map<TString, std::shared_ptr<TSound>> m_sounds;
    std::vector<SPlaying> m_playing;
    std::vector<SPlaying> m_finished;
};

} // namespace HV50
