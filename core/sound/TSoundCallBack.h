#pragma once

#include <memory>

namespace HV50
{

class TSoundInstance;

// Base of everything that wants to hear that a sound instance has played to its end. The
// sound manager delivers the notices on the main thread, from TSoundManager::Update. The owner
// decides the callback's lifetime; destroying it unregisters it everywhere.
class TSoundCallBack
{
public:
    TSoundCallBack() = default;
    // Removes this callback from every instance and every queued notice.
    virtual ~TSoundCallBack();

    TSoundCallBack(const TSoundCallBack&) = delete;
    TSoundCallBack& operator=(const TSoundCallBack&) = delete;

    // positionReached: the notice waited for the instance's clock to reach the sound's length.
    virtual void OnSoundEvent(const std::shared_ptr<TSoundInstance>& instance, bool positionReached) = 0;
    virtual void OnCompleted(const std::shared_ptr<TSoundInstance>& instance);
    virtual void OnPositionReached(const std::shared_ptr<TSoundInstance>& instance);
};

} // namespace HV50
