#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

namespace HV50
{

// Everything the engine loads by name: textures, animated textures, sounds, compiled scripts,
// 3D containers. An asset is always owned by shared pointers; the asset manager registers it by
// name and the background loader fills it by calling Load on the loader thread.
//
// Class identity: every asset class has a static ClassId returning an address unique to the
// class. IsKindOf answers for the class and its bases; a subclass tests its own id and then asks
// its base.
class TAsset : public std::enable_shared_from_this<TAsset>
{
public:
    // Load states.
    enum : std::int32_t
    {
        NotLoaded = 0, // also: queued, or put back in the queue
        Loaded = 1,
        LoadFailed = 2,
    };

    static const void* ClassId();

    virtual const char* GetClassName() const { return "TAsset"; }
    virtual bool IsKindOf(const void* classId) const { return classId == ClassId(); }
    virtual bool IsA(const void* classId) const { return classId == ClassId(); }
    virtual ~TAsset() = default;

    // Releases device data when the device goes away; Reload re-creates it after a reset.
    virtual void Unload() {}
    virtual void Reload() {}
    // Loads the data; runs on the loader thread. True on success.
    virtual bool Load() { return false; }

    // Throws std::bad_weak_ptr when no shared pointer owns the asset.
    std::shared_ptr<TAsset> SharedFromThis() { return shared_from_this(); }

    // Sets the state to NotLoaded and queues the asset with the asset manager's loader. With
    // wait the call returns once the asset is loaded or failed.
    void RequestLoad(bool wait);
    void LoadAndWait() { RequestLoad(true); }

    std::int32_t GetLoadState() const { return m_loadState.load(); }
    void SetLoadState(std::int32_t state) { m_loadState.store(state); }

protected:
    TAsset() = default;
    TAsset(const TAsset&) = delete;
    TAsset& operator=(const TAsset&) = delete;

private:
    std::atomic<std::int32_t> m_loadState{NotLoaded};
};

} // namespace HV50
