#pragma once

#include "game/adventure/qlCPickableObject.h"

#include <vector>

namespace HV50
{

class qlCInventoryObject;
class qlIAnimatedSprite;
class qlIFxSprite;

// A "pre-" layer that blocks part of the scene until the player uses the right inventory item on
// it: "pre-golden_key-door" wants the golden key. Using it may play an animation, an effect and a
// sound made for the layer, found next to the scene picture under the layer's list name.
class qlCPrerequisteInventoryMaskObject : public qlCPickableObject
{
public:
    using qlCPickableObject::qlCPickableObject;

    bool MatchesLayerName(const TString& layerName) override;
    bool IsListItem() override;
    // "audio/sfx/<list name>.ogg" when it exists, else the find sound.
    void PlayFoundSound() override;
    // Uses the held item the mask wants; without it shows the mask's tip for what the bar holds.
    bool MarkFound(qlPoint* point) override;
    // Draws the use animation and effect; the mask is found once both are over.
    void Activate() override;

    // The item name the mask wants, with blanks for '_'.
    TString RequiredItemName() const;
    void CreateUseEffect();
    void CreateUseAnimation();

    const std::shared_ptr<qlIAnimatedSprite>& GetUseAnimation() const { return m_useAnimation; }
    const std::shared_ptr<qlIFxSprite>& GetUseEffect() const { return m_useEffect; }

private:
    // "hint-<list name>-<item key>" of the first item on the bar that has such a text, so the tip
    // speaks of what the player holds (the lens in one piece or two); else "hint-<list name>".
    TString TipFor(const std::vector<qlCInventoryObject*>& bar);
    // "<scene folder>/<list name><extension>" with '_' for blanks.
    TString UseFilePath(const char* extension);

    std::shared_ptr<qlIAnimatedSprite> m_useAnimation;
    std::shared_ptr<qlIFxSprite> m_useEffect;
};

// Whether a file opens for reading through the engine factory.
bool GameFileExists(const TString& path);

} // namespace HV50
