/*
 * Keeps the pixels of every face and level in memory and tracks which levels the device still has
 * to fetch. LockLevel hands out a pointer into a level's buffer, UnlockLevel marks the level
 * changed, and UploadChangedLevels passes changed, unlocked levels to the device's callback. The
 * mutex guards the locked and changed flags between these calls; sizes and format are fixed in the
 * constructor and read without it.
 */
#include "compat/D3DBaseTexture.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace HV50
{

namespace
{

// Counts halvings of the longer side down to 1: 256 x 64 gives 256, 128, ... 1, which is 9 levels.
uint32_t FullChainLength(uint32_t width, uint32_t height)
{
    uint32_t count = 1;
    for (uint32_t side = std::max(width, height); side > 1; side >>= 1)
        ++count;
    return count;
}

} // namespace

D3DBaseTexture::D3DBaseTexture(const Description& description, std::shared_ptr<D3DReleaseQueue> releaseQueue)
    : type_(description.type), faceCount_(description.type == D3DRTYPE_CUBETEXTURE ? 6 : 1),
      usage_(description.usage), format_(description.format), pool_(description.pool),
      bytesPerPixel_(D3DFormatBytesPerPixel(description.format)), releaseQueue_(std::move(releaseQueue))
{
    // A generated chain is the device's business: the caller sees level 0 only.
    const uint32_t fullChain = FullChainLength(description.width, description.height);
    // Otherwise 0 asks for the full chain, and a longer request is cut to it.
    if ((usage_ & D3DUSAGE_AUTOGENMIPMAP) != 0)
        levelCount_ = 1;
    else
        levelCount_ = description.levels == 0 ? fullChain : std::min(description.levels, fullChain);
    // A level sits at face * levelCount_ + level: with 3 levels, face 2 level 1 is entry 7.
    levels_.resize(static_cast<size_t>(faceCount_) * levelCount_);
    for (uint32_t face = 0; face < faceCount_; ++face)
    {
        for (uint32_t level = 0; level < levelCount_; ++level)
        {
            Level& entry = levels_[face * levelCount_ + level];
            // The shorter side stops at 1: an 8 x 2 texture has levels 8 x 2, 4 x 1, 2 x 1 and 1 x
            // 1.
            entry.width = std::max(1u, description.width >> level);
            entry.height = std::max(1u, description.height >> level);
            entry.pixels = ZeroedBytes(static_cast<size_t>(entry.width) * entry.height * bytesPerPixel_);
        }
    }
}

D3DBaseTexture::~D3DBaseTexture()
{
    // The device objects are queued, not freed here, since the last release may come on a thread
    // other than the device's. The queue may be null.
    if (releaseQueue_)
        releaseQueue_->Push(deviceObjects_);
}

uint32_t D3DBaseTexture::GetLevelWidth(uint32_t level) const
{
    // The first levelCount_ entries are face 0, and all faces share its sizes.
    return level < levelCount_ ? levels_[level].width : 0;
}

uint32_t D3DBaseTexture::GetLevelHeight(uint32_t level) const
{
    return level < levelCount_ ? levels_[level].height : 0;
}

D3DBaseTexture::Level* D3DBaseTexture::FindLevel(uint32_t face, uint32_t level)
{
    if (face >= faceCount_ || level >= levelCount_)
        return nullptr;
    return &levels_[face * levelCount_ + level];
}

D3DResult D3DBaseTexture::LockLevel(uint32_t face, uint32_t level, D3DLockedRect* locked, const D3DRect* rect,
                                    uint32_t flags)
{
    // Render targets and other default-pool textures live on the device only.
    const bool lockable = pool_ != D3DPOOL_DEFAULT || (usage_ & D3DUSAGE_DYNAMIC) != 0;
    std::lock_guard<std::mutex> lock(mutex_);
    Level* entry = FindLevel(face, level);
    if (locked == nullptr || entry == nullptr || !lockable || entry->locked)
        return D3DERR_INVALIDCALL;
    const D3DRect whole = {0, 0, static_cast<int32_t>(entry->width), static_cast<int32_t>(entry->height)};
    const D3DRect area = rect != nullptr ? *rect : whole;
    // An empty area (left equal to right) is accepted; one that is reversed or leaves the level is
    // not.
    if (area.left < 0 || area.top < 0 || area.left > area.right || area.top > area.bottom ||
        area.right > whole.right || area.bottom > whole.bottom)
        return D3DERR_INVALIDCALL;
    const uint32_t pitch = entry->width * bytesPerPixel_;
    // A level takes one lock at a time; a second LockLevel fails until UnlockLevel, even for
    // another area.
    entry->locked = true;
    entry->readOnlyLock = (flags & D3DLOCK_READONLY) != 0;
    locked->Pitch = static_cast<int32_t>(pitch);
    // For a level 16 pixels wide at 4 bytes each, the pitch is 64, and an area at left 2, top 3
    // starts at byte 3 * 64 + 2 * 4 = 200.
    locked->pBits = entry->pixels.data() + static_cast<size_t>(area.top) * pitch +
                    static_cast<size_t>(area.left) * bytesPerPixel_;
    return D3D_OK;
}

D3DResult D3DBaseTexture::UnlockLevel(uint32_t face, uint32_t level)
{
    std::lock_guard<std::mutex> lock(mutex_);
    Level* entry = FindLevel(face, level);
    if (entry == nullptr || !entry->locked)
        return D3DERR_INVALIDCALL;
    entry->locked = false;
    // A read-only lock leaves the flag as it was, so an earlier change still waiting for upload is
    // not lost.
    if (!entry->readOnlyLock)
        entry->changed = true;
    return D3D_OK;
}

D3DResult D3DBaseTexture::DescribeLevel(uint32_t level, D3DSurfaceDesc* desc) const
{
    if (desc == nullptr || level >= levelCount_)
        return D3DERR_INVALIDCALL;
    desc->Format = format_;
    desc->Type = D3DRTYPE_SURFACE;
    desc->Usage = usage_;
    desc->Pool = pool_;
    desc->Width = levels_[level].width;
    desc->Height = levels_[level].height;
    return D3D_OK;
}

void D3DBaseTexture::UploadChangedLevels(const LevelUpload& upload)
{
    std::lock_guard<std::mutex> lock(mutex_);
    for (uint32_t face = 0; face < faceCount_; ++face)
    {
        for (uint32_t level = 0; level < levelCount_; ++level)
        {
            Level& entry = levels_[face * levelCount_ + level];
            // A locked level keeps its changed flag and goes up in a later call. New levels start
            // as changed, so their zeros are uploaded too.
            if (!entry.changed || entry.locked)
                continue;
            // The callback runs with the mutex held: it must not lock, unlock or copy this
            // texture, or it would deadlock.
            upload(face, level, entry.width, entry.height, entry.pixels.data());
            entry.changed = false;
        }
    }
}

D3DResult D3DBaseTexture::CopyLevel(uint32_t face, uint32_t level, uint8_t* destination, uint32_t pitch)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const Level* entry = FindLevel(face, level);
    if (entry == nullptr || destination == nullptr)
        return D3DERR_INVALIDCALL;
    const uint32_t rowBytes = entry->width * bytesPerPixel_;
    if (pitch < rowBytes)
        return D3DERR_INVALIDCALL;
    // Rows are copied one by one because the destination's pitch may exceed the packed row; bytes
    // between rows stay untouched.
    for (uint32_t row = 0; row < entry->height; ++row)
        std::memcpy(destination + static_cast<size_t>(row) * pitch,
                    entry->pixels.data() + static_cast<size_t>(row) * rowBytes, rowBytes);
    return D3D_OK;
}

} // namespace HV50
