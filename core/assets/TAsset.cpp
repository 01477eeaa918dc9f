#include "core/assets/TAsset.h"

#include "core/assets/TAssetManager.h"
#include "core/base/Log.h"

namespace HV50
{

const void* TAsset::ClassId()
{
    static const char marker = 0;
    return &marker;
}

void TAsset::RequestLoad(bool wait)
{
    SetLoadState(NotLoaded);
    // Queueing hands the loader a shared reference; an asset nobody owns cannot be queued.
    const std::shared_ptr<TAsset> self = weak_from_this().lock();
    if (!self)
    {
        Log(TString("TAsset::RequestLoad: a ") + GetClassName() + " that no shared pointer owns cannot be queued");
        return;
    }
    TAssetManager* manager = GetAssetManager();
    if (!manager)
    {
        Log(TString("TAsset::RequestLoad: no asset manager to load a ") + GetClassName());
        return;
    }
    manager->QueueLoad(self, wait);
}

} // namespace HV50
