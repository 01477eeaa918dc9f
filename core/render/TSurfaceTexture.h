#pragma once

#include "core/render/TTexture.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace HV50
{

class TMutex;
class TTextureData;

// A texture whose pixels live in device storage (TTextureData): loaded from an image file named
// by a texture name with options, or created blank (render targets, scratch pixel buffers).
// Queries that need the image load it first when it is not loaded; a failed load is not retried.
class TSurfaceTexture : public TTexture
{
public:
    // Blank texture kinds.
    enum Kind : std::int32_t
    {
        KindPlain = 0,
        KindRenderTarget = 1,
        KindDynamic = 2,
        KindSlow = 3,
        KindRetained = 4,
        KindRetainedDynamic = 5,
    };

    static const void* ClassId();

    ~TSurfaceTexture() override;

    // The texture of a name: the registered one, else a new one registered under the name and
    // queued for loading (waited for with `wait`). "noqueue" in the options makes a private texture
    // that loads on first use. Null when the name resolves to no file, or when waiting ends in a
    // failed load.
    static std::shared_ptr<TTexture> FindOrLoad(const TString& name, bool wait);
    // The image with the red channel of the mask as alpha, registered under
    // name + "?mask=" + mask name. Without `wait` it loads on first use.
    static std::shared_ptr<TTexture> FindOrLoadMasked(const TString& name, const TString& maskName,
                                                      bool wait);
    // A new texture registered under the name (an anonymous one when empty) unless `unregistered`.
    static std::shared_ptr<TSurfaceTexture> CreateNamed(const TString& name, bool unregistered);
    // A loaded texture not made from a file, of a Kind; null when the storage cannot be made.
    static std::shared_ptr<TSurfaceTexture> CreateBlank(std::uint32_t width, std::uint32_t height, bool alpha,
                                                        std::int32_t kind, bool unregistered, bool clear);
    // The name a texture without one is registered under.
    static TString MakeAnonymousName(const TSurfaceTexture* texture);
    // Enters the texture getters as the asset manager's finder for picture files.
    static void RegisterAssetKind();

    const char* GetClassName() const override { return "TSurfaceTexture"; }
    bool IsKindOf(const void* classId) const override;

    void Unload() override;
    void Reload() override;
    bool Load() override;
    void Draw(const TDrawSpec& spec) override;
    void CopyTo(std::int32_t x, std::int32_t y, const TRect* rect,
                const std::shared_ptr<TTexture>& destination) override;
    // Keeps the renderer's device lock from a successful Lock to Unlock. A render target can only
    // be read.
    bool Lock(std::uint32_t*& pixels, std::int32_t& pitch, std::int32_t mode) override;
    bool LockRows(std::uint32_t*& pixels, std::int32_t& pitch, std::uint32_t firstRow,
                  std::uint32_t rowCount) override;
    void Unlock() override;
    bool IsLocked() const override;
    std::uint32_t GetWidth() const override;
    std::uint32_t GetHeight() const override;
    TString GetName() const override;
    bool IsSlow() const override;
    bool IsRenderTarget() const override;
    bool HasAlpha() const override;
    void Clear() override;
    bool Save(const TString& fileName, float quality) override;
    bool NoRotate() const override;
    bool GetUvRect(float& uOrigin, float& vOrigin, float& uExtent, float& vExtent,
                   bool& rotated) const override;
    void GetStorageSize(std::uint32_t& width, std::uint32_t& height) const override;
    D3DBaseTexture* GetD3DTexture() const override;
    // Called after each successful load.
    virtual void OnLoaded() {}

    TTextureData* GetData() const { return m_data.get(); }
    void MarkLoaded() { SetLoadState(Loaded); }
    // Recomputes u scale and v scale from the image and storage sizes.
    void UpdateUvScale();

protected:
    TSurfaceTexture();

private:
    // Loads and waits while the texture has not been loaded.
    void EnsureLoaded() const;
    // The steps around a lock of the data: loaded first, the device lock held while locked.
    bool LockData(std::int32_t mode, const std::function<bool()>& lockData);
    void ClearRenderTarget();

    std::unique_ptr<TTextureData> m_data;
    TMutex* m_heldDeviceLock = nullptr; // from a successful Lock to Unlock
};

} // namespace HV50
