#pragma once

#include <memory>

namespace HV50
{

class TAsset;

// What assets and device callbacks need of the asset registry.
class TAssetManagerBase
{
public:
    virtual void ReloadAll() = 0;
    virtual void UnloadAll() = 0;
    virtual void QueueLoad(const std::shared_ptr<TAsset>& asset, bool wait) = 0;
    virtual void ReleaseOnMainThread(const std::shared_ptr<TAsset>& asset) = 0;
    virtual ~TAssetManagerBase() = default;
};

} // namespace HV50
