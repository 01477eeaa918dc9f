#pragma once

#include "core/ui/TTask.h"

namespace HV50
{

class CPickableScene;

// Registered with the platform while a scene lives: after the display device has re-created its
// textures, the scene rebuilds its objects.
class CSceneTextureListener : public TTask
{
public:
    explicit CSceneTextureListener(CPickableScene& scene) : m_scene(scene) {}

    // Stays registered.
    bool Fire() override;

private:
    CPickableScene& m_scene;
};

} // namespace HV50
