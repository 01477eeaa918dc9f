#pragma once

#include "core/base/TString.h"

#include <cstdint>
#include <memory>

namespace HV50
{

class qlISprite;

// What a scene object asks of the window that owns it: the scene window of a level, or a
// mini-game board. Objects keep a plain pointer to it; the owner outlives its objects.
class IPickableObjectOwner
{
public:
    // 0 is the main scene.
    virtual std::uint16_t GetCurrentSubScene() = 0;
    // Empty when the level has no acts.
    virtual TString GetActName() = 0;
    // The sprite the objects of the current sub-scene are placed into.
    virtual std::shared_ptr<qlISprite> GetSceneSprite() = 0;
    // The scene picture the objects were made from.
    virtual TString GetPictureName() = 0;
    // A one-shot sound effect through the audio manager (not looping, effects group).
    virtual void PlaySoundEffect(const TString& name) = 0;
    virtual ~IPickableObjectOwner() = default;
};

} // namespace HV50
