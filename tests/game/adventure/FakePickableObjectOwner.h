#pragma once

#include "game/adventure/IPickableObjectOwner.h"
#include "game/framework/qlISprite.h"

#include <string>
#include <vector>

namespace HV50
{

// The window side of scene objects in tests: a settable sub-scene and act, and a record of the
// sounds the objects play.
class FakePickableObjectOwner : public IPickableObjectOwner
{
public:
    std::uint16_t GetCurrentSubScene() override { return currentSubScene; }
    TString GetActName() override { return actName; }
    std::shared_ptr<qlISprite> GetSceneSprite() override { return sceneSprite; }
    TString GetPictureName() override { return pictureName; }
    void PlaySoundEffect(const TString& name) override { sounds.emplace_back(name.c_str()); }

    std::uint16_t currentSubScene = 0;
    TString actName;
    std::shared_ptr<qlISprite> sceneSprite;
    TString pictureName;
    std::vector<std::string> sounds;
};

} // namespace HV50
