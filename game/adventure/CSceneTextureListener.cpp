/*
 * Hands each firing to the scene and returns true to stay registered.
 */
#include "game/adventure/CSceneTextureListener.h"

#include "game/adventure/CPickableScene.h"

namespace HV50
{

bool CSceneTextureListener::Fire()
{
    m_scene.OnTexturesRestored();
    return true;
}

} // namespace HV50
