/*
 * Collects pictures and animations into the queues of the shared data object, then hands the atlas
 * once to the loader, which calls Load to pack them. Only the first Build call requests a load, so
 * pictures belong in the queues before it. Queue access in AddImage is locked against a running
 * build, while the progress counters are atomics read without the lock.
 */
#include "core/render/TTextureAtlas.h"

#include "core/assets/AssetKinds.h"
#include "core/assets/AssetNames.h"
#include "core/assets/TAssetManager.h"
#include "core/base/TMutexLock.h"
#include "core/render/TFramedTexture.h"
#include "core/render/TTexture.h"
#include "core/render/TTextureAtlasData.h"
#include "core/render/TextureGetters.h"

#include <cstdint>

namespace HV50
{

const void* TTextureAtlas::ClassId()
{
    // Only the address matters: it is unique to this class, so comparing pointers identifies the
    // type.
    static const char id = 0;
    return &id;
}

TTextureAtlas::TTextureAtlas() : m_data(std::make_unique<TTextureAtlasData>()) {}

std::shared_ptr<TTextureAtlas> TTextureAtlas::Create(const TString& name)
{
    std::shared_ptr<TTextureAtlas> atlas(new TTextureAtlas());
    // The address is unique among living objects, so two unnamed atlases alive together get
    // different names.
    atlas->m_name =
        name.NotEmpty()
            ? name
            : TString::Printf("atlas:%llx",
                              static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(atlas.get())));
    if (TAssetManager* manager = GetAssetManager())
        manager->AddAsset(atlas->m_name, atlas, false);
    return atlas;
}

TTextureAtlas::~TTextureAtlas()
{
    // The entry is dead by now; a live asset under the name is someone else's and stays.
    if (TAssetManager* manager = GetAssetManager();
        manager != nullptr && manager->FindAsset(m_name) == nullptr)
        manager->RemoveAsset(m_name);
    // No build runs now: the loader holds the atlas while it builds.
}

bool TTextureAtlas::IsKindOf(const void* classId) const
{
    return classId == ClassId() || TAsset::IsKindOf(classId);
}

void TTextureAtlas::Unload()
{
    m_data->UnloadPages();
}

void TTextureAtlas::Reload()
{
    m_data->RestorePages();
}

bool TTextureAtlas::Load()
{
    return m_data->Process();
}

float TTextureAtlas::GetProgress() const
{
    // Read once, so the zero test and the division use the same total even while the loader thread
    // raises it for animation frames.
    const std::int32_t total = m_data->totalSteps;
    if (!m_data->built || total == 0)
        return 0.0f;
    return static_cast<float>(m_data->doneSteps) / static_cast<float>(total);
}

void TTextureAtlas::AddImage(const TString& fileName)
{
    // An animation's frames are packed one by one.
    const TAssetFinder findAnimation = GetAssetFinder(TAssetKind::AnimatedTexture);
    const std::shared_ptr<TAsset> asset =
        findAnimation ? findAnimation(AddAssetOptions(fileName, "slow,alpha,proxyload,keepsurface"))
                      : nullptr;
    if (asset != nullptr && asset->IsKindOf(TFramedTexture::ClassId()))
    {
        // An unloaded picture counts as two steps, loading and placing, and a loaded one as one:
        // one loaded and two unloaded make 1 + 2 + 2 = 5.
        m_data->totalSteps += asset->GetLoadState() == Loaded ? 1 : 2;
        TMutexLock lock(m_data->mutex);
        m_data->pendingAnimations.push_back(std::static_pointer_cast<TFramedTexture>(asset));
        return;
    }
    const std::shared_ptr<TTexture> texture = GetTexture(AddAssetOptions(fileName, "slow,proxyload"));
    if (texture == nullptr)
        return;
    m_data->totalSteps += texture->GetLoadState() == Loaded ? 1 : 2;
    // Process holds this mutex for its whole run, so adding a picture during a build waits until
    // the build returns.
    TMutexLock lock(m_data->mutex);
    m_data->pendingTextures.push_back(texture);
}

void TTextureAtlas::Build(bool loadNow)
{
    // The exchange sets the flag and returns its old value in one step, so of several simultaneous
    // callers just one goes on.
    if (m_data->built.exchange(true))
        return;
    if (loadNow)
    {
        // The build is not queued yet, so nothing else reads the queue.
        for (const std::shared_ptr<TTexture>& texture : m_data->pendingTextures)
            if (texture->GetLoadState() != Loaded)
                texture->LoadAndWait();
        for (const std::shared_ptr<TFramedTexture>& animation : m_data->pendingAnimations)
            animation->GetFrameCount(); // loads the frame data
    }
    RequestLoad(loadNow);
}

} // namespace HV50
