#pragma once

#include "core/assets/TAsset.h"
#include "core/base/TString.h"

#include <memory>

namespace HV50
{

class TTextureAtlasData;

// Gathers many small pictures onto a few large page textures. Pictures are added by file name,
// then Build hands the atlas to the loader, whose thread loads them, packs them onto pages,
// copies their pixels in and registers for each picture a proxy texture under the picture's own
// name, so that later requests for the name draw from the page. The atlas keeps a copy of every
// page's pixels and writes it back after a device loss.
class TTextureAtlas final : public TAsset
{
public:
    static const void* ClassId();

    // An empty atlas registered under the name, or "atlas:" and its address when the name is
    // empty.
    static std::shared_ptr<TTextureAtlas> Create(const TString& name);

    ~TTextureAtlas() override;

    const char* GetClassName() const override { return "TTextureAtlas"; }
    bool IsKindOf(const void* classId) const override;
    bool IsA(const void* classId) const override { return IsKindOf(classId); }
    // Device loss: releases the pages' device storage.
    void Unload() override;
    // After a device reset: rebuilds the pages from their kept pixels.
    void Reload() override;
    // The build, on the loader thread; true when it completed.
    bool Load() override;
    // Done steps over total steps once built, else 0.
    float GetProgress() const;

    // Queues the picture of a texture name; a name that makes no texture is ignored.
    void AddImage(const TString& fileName);
    // Once only: queues the atlas for building, first loading the queued pictures and waiting
    // for the build when `loadNow` is set.
    void Build(bool loadNow);

    const TString& GetName() const { return m_name; }
    TTextureAtlasData& GetData() const { return *m_data; }

private:
    TTextureAtlas();

    std::unique_ptr<TTextureAtlasData> m_data;
    TString m_name;
};

} // namespace HV50
