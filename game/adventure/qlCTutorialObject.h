#pragma once

#include "game/adventure/TFloatKeyframes.h"
#include "game/adventure/qlCMessageObject.h"

#include <cstdint>
#include <memory>

namespace HV50
{

class CEphemeralSprite;
class CPickableScene;
class qlISprite;

// A tutorial spot ("tut-", "tutN-", "tutE-", "tutS-", "tutW-"): hidden until the tutorial
// controller shows it with its text "tutorial-<last name segment>" and a pulsing highlight. Its
// second name segment names the kind of tutorial ("hint", "req", "subH", "sub", "inv"); each kind is
// shown once per player, remembered under its preference key.
class qlCTutorialObject : public qlCMessageObject
{
public:
    enum EDirection
    {
        kNorth = 0,
        kEast = 1,
        kSouth = 2,
        kWest = 3,
        kNone = 4,
    };

    qlCTutorialObject(const TString& layerName, IPickableObjectOwner* owner, std::uint16_t subScene);
    ~qlCTutorialObject() override;

    bool MatchesLayerName(const TString& layerName) override;
    // A click goes through to the objects below.
    bool MarkFound(qlPoint* point) override;
    // Per frame while shown: pulses the sprite's alpha and draws the hint effect's layer.
    virtual bool UpdatePulse();

    bool MatchesTutorialKind(const TString& kind);
    // The preference key of the first kind this tutorial matches; null when it matches none.
    const char* GetPreferenceKey();
    void MarkShown();
    bool WasShown();
    // Places the spot over the scene, opens its tutorial dialogue and starts its hint effect.
    void Show(CPickableScene& scene);
    // The tutorial is done: the spot is hidden and its dialogue closed.
    void Dismiss();
    void ShowHintEffect();

    int GetDirection() const { return m_direction; }
    std::uint32_t GetShownAt() const { return m_shownAt; }
    const std::shared_ptr<qlISprite>& GetOverlay() const { return m_overlay; }
    CEphemeralSprite* GetHintEffect() const { return m_hintEffect.get(); }

private:
    int m_direction = kNone;
    TFloatKeyframes m_pulse;
    std::uint32_t m_shownAt = 0;
    std::shared_ptr<qlISprite> m_overlay;
    std::unique_ptr<CEphemeralSprite> m_hintEffect;
};

} // namespace HV50
