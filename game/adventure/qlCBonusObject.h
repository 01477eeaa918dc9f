#pragma once

#include "game/adventure/qlCPickableObject.h"

namespace HV50
{

class qlIFxSprite;

// A "BNS-" layer: a hint-recharge bonus hidden in the scene, marked by a sparkle. Picking it
// hands its position to the bonus action the hidden-object game registers; it is never listed
// and never hinted at.
class qlCBonusObject : public qlCPickableObject
{
public:
    // What a collected bonus does; run with the bonus and its position.
    class FncBonusAction
    {
    public:
        virtual ~FncBonusAction() = default;
        virtual void Invoke(qlCBonusObject& bonus, const qlV3d& position) = 0;
    };

    using qlCPickableObject::qlCPickableObject;

    // The action every bonus runs from now on (not owned; null for none).
    static void SetBonusAction(FncBonusAction* action);
    static FncBonusAction* GetBonusAction();

    bool MatchesLayerName(const TString& layerName) override;
    bool IsListItem() override;
    bool CanDeactivate() override;
    bool IsFindable() override;
    void PlayFoundSound() override;
    // Runs the bonus action (when one is registered), hides the bonus and marks it found.
    bool MarkFound(qlPoint* point) override;
    // Draws the sparkle over the sprite.
    void Activate() override;

    void CreateRechargeEffect();
    const std::shared_ptr<qlIFxSprite>& GetEffect() const { return m_effect; }

private:
    std::shared_ptr<qlIFxSprite> m_effect;
};

// The factory's maker: the bonus with its sparkle.
std::unique_ptr<qlCPickableObject> MakeBonusObject(const TString& layerName, IPickableObjectOwner* owner,
                                                   std::uint16_t subScene);

} // namespace HV50
