/*
 * Turns a sound name with options into a shared, registered asset and starts playing instances of
 * it. GetSound parses the name, reuses a registered asset or makes a new one, and has it loaded;
 * Load then publishes the data source that instances read from. CreateInstance and GetDuration
 * load a sound themselves if nothing has asked for that yet.
 */
#include "core/sound/TSound.h"

#include "core/assets/AssetKinds.h"
#include "core/assets/TAssetManager.h"
#include "core/base/Log.h"
#include "core/sound/TOggDataSourceBuilder.h"
#include "core/sound/TSoundDataSourceBuilder.h"
#include "core/sound/TSoundInstance.h"
#include "core/sound/TSoundManager.h"

namespace HV50
{

namespace
{
std::shared_ptr<TAsset> FindSoundAsset(const TString& name)
{
    return TSound::GetSound(name, false);
}
} // namespace

TSound::TSound(const TString& file, int group, bool inMemory)
    : m_file(file), m_group(group), m_inMemory(inMemory)
{
}

bool TSound::Load()
{
    std::shared_ptr<TSoundDataSource> source = CreateSoundDataSource(m_file, !m_inMemory);
    if (!source)
    {
        Log(TString("TSound Loader: No valid sound file found: %s") % m_file);
        return false;
    }
    // Stored only once it is complete, so other threads see either no new source or a usable one.
    m_dataSource.store(std::move(source));
    return true;
}

std::shared_ptr<TSound> TSound::GetSound(const TString& name, bool loadNow)
{
    if (name.IsEmpty())
    {
        return nullptr;
    }
    TString file = name;
    int group = 0;
    bool inMemory = false;
    // For "door?group=2&inmemory" the file is "door" and the options are "group=2&inmemory";
    // "group=" is found at 0, so its number is read from index 6.
    const int question = name.FindChar('?');
    if (question >= 0)
    {
        file = name.Substr(0, question);
        const TString options = name.Substr(question + 1);
        const int groupOption = options.Find("group=");
        if (groupOption >= 0)
        {
            group = options.ToInt(groupOption + 6);
        }
        inMemory = options.Find("inmemory") >= 0;
    }

    TAssetManager* manager = GetAssetManager();
    if (manager)
    {
        // The same file with other options is another asset.
        if (const std::shared_ptr<TAsset> found = manager->FindAsset(name))
        {
            // An asset of another kind under this name gives null rather than a second asset. A
            // sound found here is returned as it is, whatever loadNow says.
            return found->IsKindOf(ClassId()) ? std::static_pointer_cast<TSound>(found) : nullptr;
        }
    }
    // Resolved before anything is registered, so a name without a file leaves no asset behind.
    const TString resolved = ResolveSoundFile(file);
    if (resolved.IsEmpty())
    {
        return nullptr;
    }
    auto sound = std::make_shared<TSound>(resolved, group, inMemory);
    if (manager)
    {
        manager->AddAsset(name, sound, false);
    }
    if (!loadNow)
    {
        sound->RequestLoad(false);
    }
    else if (sound->GetLoadState() == NotLoaded)
    {
        sound->LoadAndWait();
    }
    return sound;
}

void TSound::RegisterAssetKind()
{
    TOggDataSourceBuilder::RegisterOgg();
    SetAssetFinder(TAssetKind::Sound, &FindSoundAsset);
}

std::shared_ptr<TSoundInstance> TSound::CreateInstance(bool looping, float fadeInSeconds)
{
    if (GetLoadState() == NotLoaded)
    {
        LoadAndWait();
    }
    // Tested again because the load above may have failed.
    if (GetLoadState() != Loaded)
    {
        return nullptr;
    }
    // Started by a script, the instance is on the scripts' memory account until it goes: a script
    // that starts sounds by thousands meets the budget.
    TScriptHeldBytes kept = TScriptHeldBytes::TakeForCaller(TSoundInstance::HeldBytes);
    if (kept.IsEmpty())
    {
        return nullptr;
    }
    auto instance = std::make_shared<TSoundInstance>(std::static_pointer_cast<TSound>(SharedFromThis()),
                                                     looping, std::move(kept));
    // The order matters: the data needs its owner for end notices, Play applies the volume stored
    // before it, and the manager receives the instance once it is fully set up.
    instance->LinkToData();
    TSoundManager* manager = TSoundManager::GetInstance();
    instance->SetVolume(manager ? manager->GetEffectiveVolume(m_group) : 1.0f);
    instance->Play(fadeInSeconds);
    if (manager)
    {
        manager->AddInstance(instance);
    }
    return instance;
}

double TSound::GetDuration()
{
    if (GetLoadState() == NotLoaded && !GetDataSource())
    {
        LoadAndWait();
    }
    // The local pointer keeps the source alive during the call. If the state is no longer
    // NotLoaded and no source is there, the result is 0 without waiting.
    const std::shared_ptr<TSoundDataSource> source = GetDataSource();
    return GetLoadState() != LoadFailed && source ? source->GetDuration() : 0;
}

} // namespace HV50
