#pragma once

#include "core/assets/TAsset.h"
#include "core/base/TString.h"
#include "core/sound/TSoundDataSource.h"

#include <atomic>
#include <memory>

namespace HV50
{

class TSoundInstance;

// A sound asset: one sound file of a sound group, loaded into a decoded data source, either
// streamed from its file or with the compressed file held in memory. Any number of instances
// of a sound may play at once.
class TSound : public TAsset
{
public:
    // file: the resolved file name. Not loaded.
    explicit TSound(const TString& file = TString(), int group = 0, bool inMemory = false);

    // Inline, so that code testing for sounds needs no link to the sound library.
    static const void* ClassId()
    {
        static const char marker = 0;
        return &marker;
    }
    const char* GetClassName() const override { return "TSound"; }
    bool IsKindOf(const void* classId) const override
    {
        return classId == ClassId() || TAsset::IsKindOf(classId);
    }
    bool IsA(const void* classId) const override { return IsKindOf(classId); }

    // Builds the data source (the loader records the load state); a file no source can open is
    // logged and fails.
    bool Load() override;

    // The sound registered under the name (options after "?": "group=" a number, "inmemory"),
    // or a new one, registered and queued (loaded before the return with loadNow); null when
    // the name is empty or no file of that name resolves.
    static std::shared_ptr<TSound> GetSound(const TString& name, bool loadNow);

    // Enters the sound kind as the asset manager's finder for sound files and registers the
    // Ogg Vorbis data sources. Called once at start-up.
    static void RegisterAssetKind();

    // A new playing instance at its group's volume, handed to the sound manager; loads the sound
    // first when needed. Null when the sound does not load, or when a script started it past the
    // scripts' memory budget (ScriptMemoryAccount; the script is stopped).
    std::shared_ptr<TSoundInstance> CreateInstance(bool looping, float fadeInSeconds);

    // Seconds; loads a sound never loaded first; 0 when it does not load.
    double GetDuration();
    std::shared_ptr<TSoundDataSource> GetDataSource() const { return m_dataSource.load(); }
    int GetGroup() const { return m_group; }
    const TString& GetFile() const { return m_file; }
    bool IsInMemory() const { return m_inMemory; }

private:
    const TString m_file;
    const int m_group;
    const bool m_inMemory;
    // Written by the loader thread, read by the others.
    std::atomic<std::shared_ptr<TSoundDataSource>> m_dataSource;
};

} // namespace HV50
