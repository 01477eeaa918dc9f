/*
 * Forwards both kinds of end notice to OnSoundEvent, told apart by its flag, and removes a dying
 * callback from the sound manager if there still is one.
 */
#include "core/sound/TSoundCallBack.h"

#include "core/sound/TSoundManager.h"

namespace HV50
{

TSoundCallBack::~TSoundCallBack()
{
    if (TSoundManager* manager = TSoundManager::GetInstance())
    {
        manager->RemoveCallBack(this);
    }
}

void TSoundCallBack::OnCompleted(const std::shared_ptr<TSoundInstance>& instance)
{
    OnSoundEvent(instance, false);
}

void TSoundCallBack::OnPositionReached(const std::shared_ptr<TSoundInstance>& instance)
{
    OnSoundEvent(instance, true);
}

} // namespace HV50
