#pragma once

// Storage shared by 2D and cube textures: one pixel buffer in memory per face and level, the
// texture's "device storage" in the manner of a managed pool. Locking hands out the buffer;
// unlocking marks the level changed, and the drawing device uploads changed levels when it
// next binds the texture. Lock and unlock may run on any thread; uploads run on the device's
// thread and skip a level that is locked at that moment.

#include "compat/D3DReleaseQueue.h"
#include "compat/D3DResource.h"
#include "compat/D3DTypes.h"
#include "compat/ZeroedBytes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace HV50
{

class D3DBaseTexture : public D3DResource
{
public:
    struct Description
    {
        uint32_t type; // D3DRTYPE_TEXTURE or D3DRTYPE_CUBETEXTURE
        uint32_t width;
        uint32_t height;
        uint32_t levels; // as asked: 0 = the full chain
        uint32_t usage;
        D3DFORMAT format;
        uint32_t pool;
    };

    uint32_t GetType() const { return type_; }
    uint32_t GetLevelCount() const { return levelCount_; }
    uint32_t GetUsage() const { return usage_; }
    uint32_t GetPool() const { return pool_; }
    D3DFORMAT GetFormat() const { return format_; }
    uint32_t GetFaceCount() const { return faceCount_; }
    uint32_t GetLevelWidth(uint32_t level) const;
    uint32_t GetLevelHeight(uint32_t level) const;
    bool IsRenderTarget() const { return (usage_ & D3DUSAGE_RENDERTARGET) != 0; }
    // The device keeps a full mip chain: generated, or more than one level.
    bool HasMipChain() const { return (usage_ & D3DUSAGE_AUTOGENMIPMAP) != 0 || levelCount_ > 1; }
    void PreLoad() {}

    // Device side. Hands every level changed since the last call to `upload` (face, level,
    // width, height, packed rows of pixels) and forgets the change; locked levels wait.
    using LevelUpload = std::function<void(uint32_t face, uint32_t level, uint32_t width, uint32_t height,
                                           const uint8_t* pixels)>;
    void UploadChangedLevels(const LevelUpload& upload);
    // Copies a level's rows into `destination` (rows `pitch` bytes apart).
    D3DResult CopyLevel(uint32_t face, uint32_t level, uint8_t* destination, uint32_t pitch);
    D3DDeviceObjects& GetDeviceObjects() { return deviceObjects_; }

    D3DResult LockLevel(uint32_t face, uint32_t level, D3DLockedRect* locked, const D3DRect* rect,
                        uint32_t flags);
    D3DResult UnlockLevel(uint32_t face, uint32_t level);
    D3DResult DescribeLevel(uint32_t level, D3DSurfaceDesc* desc) const;

protected:
    D3DBaseTexture(const Description& description, std::shared_ptr<D3DReleaseQueue> releaseQueue);
    ~D3DBaseTexture() override;

private:
    struct Level
    {
        uint32_t width = 0;
        uint32_t height = 0;
        ZeroedBytes pixels; // zero until the first lock writes it
        bool locked = false;
        bool readOnlyLock = false;
        bool changed = true;
    };
    Level* FindLevel(uint32_t face, uint32_t level);

    uint32_t type_;
    uint32_t faceCount_;
    uint32_t levelCount_;
    uint32_t usage_;
    D3DFORMAT format_;
    uint32_t pool_;
    uint32_t bytesPerPixel_;
    std::mutex mutex_;
    std::vector<Level> levels_; // face-major
    std::shared_ptr<D3DReleaseQueue> releaseQueue_;
    D3DDeviceObjects deviceObjects_;
};

} // namespace HV50
