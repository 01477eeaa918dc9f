#pragma once

#include "core/model3d/TContainerFile.h"

namespace HV50
{

// The four lists every container fills. A loaded container keeps its objects until it is
// destroyed: Unload and Reload do nothing.
class TContainerFileImpl : public TContainerFile
{
public:
    static const void* ClassId();

    const char* GetClassName() const override { return "TContainerFileImpl"; }
    bool IsKindOf(const void* classId) const override;

    TCameraList& GetCameras() override;
    TMeshList& GetMeshes() override;
    TModelList& GetModels() override;
    TAnimationList& GetAnimations() override;

    // The prefix of the contained objects' asset names (ContainerBaseName of the file name).
    TString GetBaseName() const;
    // Registers every contained object under its sub-asset name: cameras, meshes, models, then
    // animations, each list from the front, so a later object takes over a repeated name.
    void PublishContents();

protected:
    TContainerFileImpl() = default;

    // Waits for the pending load attempt when there has been none yet.
    void LoadFirst();

    TCameraList m_cameras;
    TMeshList m_meshes;
    TModelList m_models;
    TAnimationList m_animations;
};

} // namespace HV50
