/*
 * Builds the platform in dependency order and takes it down again. CreatePlatform attaches the
 * platform data, connects the windows, sets up the file folders and index, and only then loads
 * strings and registers asset kinds. DestroyPlatform starts with the users of shared resources,
 * the windows and scripts, then stops the loader, and ends with the renderer, sound, platform,
 * settings and file index. Settings serve as the shared store through which the setup passes
 * values on.
 */
#include "platform/PlatformLifetime.h"

#include "core/anim/TAnimatedTexture.h"
#include "core/assets/TAssetManager.h"
#include "core/assets/TLoader.h"
#include "core/base/ComputerId.h"
#include "core/base/Log.h"
#include "core/base/Settings.h"
#include "core/files/FileGate.h"
#include "core/files/FileIndexBuilder.h"
#include "core/files/TFileIndex.h"
#include "core/files/TStringTable.h"
#include "core/files/VirtualPaths.h"
#include "core/model3d/TContainerFile.h"
#include "core/render/TKvMiniVecDraw.h"
#include "core/render/TRenderer.h"
#include "core/render/TSilhouette.h"
#include "core/render/TSurfaceTexture.h"
#include "core/sound/TSound.h"
#include "core/sound/TSoundManager.h"
#include "core/state/MetricsPosts.h"
#include "core/state/TGameState.h"
#include "core/state/TGlimmarkHandler.h"
#include "core/ui/TScriptCode.h"
#include "core/ui/TWindowManager.h"
#include "platform/PlatformRandomSeed.h"
#include "platform/TCommandLine.h"
#include "platform/TPlatform.h"
#include "platform/TPlatformData.h"
#include "platform/TPlatformWindowHost.h"

namespace HV50
{

namespace
{

// These are 512 and 52 times 1024 * 1024, passed on as decimal text.
constexpr int kMemoryMax = 536870912;
constexpr int kVirtualVram = 54525952;

} // namespace

// The data must not be null, as it is read before it is attached. The caller need not keep the
// returned pointer: DestroyPlatform fetches the instance itself and deletes it.
TPlatform* CreatePlatform(std::unique_ptr<TPlatformData> data, const TDataFolders& folders)
{
    EvaluateCheatFlag();
    auto* platform = new TPlatform();

    SetSetting("memorymax", TString::Printf("%d", kMemoryMax));
    SetSetting("virtualvram", TString::Printf("%d", kVirtualVram));
    const TCommandLine commandLine(data->GetCommandLine().c_str());
    if (commandLine.Has("-url="))
        SetSetting("downloadurl", commandLine.GetWord("-url="));
    if (commandLine.Has("--stringtest"))
        SetSetting("stringtest", "1");

    // Taken before the move empties the pointer; the object itself stays where it is, so the
    // reference remains good for the rest of the setup.
    TPlatformData& attached = *data;
    platform->AttachPlatformData(std::move(data));
    SeedPlatformRandom(attached.GetRandom());
    TWindowManager& windowManager = *attached.GetWindowManager();
    TPlatformWindowHost::Connect(windowManager);
    SetSetting("computerid", GetComputerId());

    SetFolderRoots(folders);
    ArmFileGateForGame(folders);
    BuildFileIndex();
    // Text labels are translated only when the string table has its main file.
    if (LoadStringFiles(*attached.GetStringTable()))
        windowManager.SetScriptFlag(1);

    SetSetting("buildtag", attached.GetInternalName());
    Log(TString::Printf("%s, version %s.", attached.GetGameName().c_str(), attached.GetVersion().c_str()));
    SetSetting("gamename", attached.GetGameName());
    SetSetting("version", attached.GetVersion());
    AddMetricsHandlerWhenWanted();

    // Each asset kind tells the asset manager which extensions it loads.
    TSurfaceTexture::RegisterAssetKind();
    TAnimatedTexture::RegisterAssetKind();
    TSound::RegisterAssetKind();
    TScriptCode::RegisterAssetKind();
    TContainerFile::RegisterAssetKind();
    if (GetSettingBool("noflipcenter"))
        TTexture::EnableFixDrawSprite();
    // Comes after the registrations above, so that the loader is first serviced with every asset
    // kind known.
    attached.GetAssetManager()->ServiceLoader();
    return platform;
}

void DestroyPlatform()
{
    TPlatform* platform = TPlatform::GetInstance();
    if (!platform)
        return;
    TSilhouette::ReleaseBuffers();
    // Windows hold textures, sounds and script objects: they go while all of these still exist.
    platform->GetPlatformData()->TakeWindowManager().reset();
    TGameState::AttachScript(nullptr); // the task list deletes the window script next
    platform->GetTaskList()->DeleteAll();
    TKvMiniVecDraw::DestroyInstance();
    // The loader creates textures under the renderer's device lock, so its work is joined and its
    // finished items are released before the lock is withdrawn and the renderer goes.
    if (TLoader* loader = TLoader::GetInstance())
    {
        loader->Join();
        loader->RequestStop();
        loader->ReleaseFinished();
    }
    TLoader::SetDeviceLock(nullptr);
    TLoader::SetNullRendererCheck(nullptr);
    TRenderer::DestroyInstance();
    // Deleting null does nothing, so a start that never made a sound manager needs no check.
    delete TSoundManager::GetInstance();
    PostMetricsAtExit(); // blocks briefly; the settings still hold the game's identity
    delete platform;
    // Cleared only now, since the metrics post above still reads the settings.
    ClearSettings();
    ClearFileIndex();
    DisarmFileGate();
}

} // namespace HV50
