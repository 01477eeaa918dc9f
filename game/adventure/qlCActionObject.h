#pragma once

#include "game/adventure/qlCPickableObject.h"

namespace HV50
{

class CPickableScene;
class qlIFxSprite;

// A "sub" layer: clicking it opens the close-up sub-scene its first name segment numbers (sub3
// opens 3; sub0 and names with "back" lead back to the main scene). While the sub-scene it opens
// still has work, it is placed and shows a marker effect over itself.
class qlCActionObject : public qlCPickableObject
{
public:
    qlCActionObject(const TString& layerName, IPickableObjectOwner* owner, std::uint16_t subScene);

    bool MatchesLayerName(const TString& layerName) override;
    bool IsListItem() override;
    bool CanDeactivate() override;
    bool IsFindable() override;
    void PlayFoundSound() override;
    // Goes to the sub-scene; an opener is never picked.
    bool MarkFound(qlPoint* point) override;
    // Only while the sub-scene it opens has something outstanding.
    bool IsInCurrentSubScene() override;
    // Draws the marker over the sprite.
    void Activate() override;
    virtual void CreateEffects();

    bool IsBackButton() const;
    // The number in the first name segment; absent when that segment has no digit.
    bool HasSubSceneNumber() const;
    int GetOpenedSubScene() const;
    bool WasClicked() const { return m_clicked; }
    const std::shared_ptr<qlIFxSprite>& GetEffect() const { return m_effect; }

protected:
    CPickableScene* GetScene() const;
    void SetEffect(std::shared_ptr<qlIFxSprite> effect) { m_effect = std::move(effect); }
    void SetClicked(bool clicked) { m_clicked = clicked; }

private:
    std::shared_ptr<qlIFxSprite> m_effect;
    bool m_clicked = false;
};

// A "subH" layer: opens a hidden-object sub-scene with its own find list. "subH0" and names with
// "back" are hidden-object back buttons, found as soon as they are made.
class qlCHOGObject : public qlCActionObject
{
public:
    using qlCActionObject::qlCActionObject;

    bool MatchesLayerName(const TString& layerName) override;
    bool IsFindable() override;
    // Does nothing while the current sub-scene has its own find list.
    bool MarkFound(qlPoint* point) override;
    void CreateEffects() override;
};

// A "hot-" layer: a hot spot picked like a find, not listed, without a marker.
class qlCNonListPickableObject : public qlCActionObject
{
public:
    using qlCActionObject::qlCActionObject;

    bool MatchesLayerName(const TString& layerName) override;
    bool IsFindable() override;
    bool MarkFound(qlPoint* point) override;
    bool IsInCurrentSubScene() override;
};

// The factory's makers: the openers get their effects at once, hot spots none.
std::unique_ptr<qlCPickableObject> MakeActionObject(const TString& layerName, IPickableObjectOwner* owner,
                                                    std::uint16_t subScene);
std::unique_ptr<qlCPickableObject> MakeHOGObject(const TString& layerName, IPickableObjectOwner* owner,
                                                 std::uint16_t subScene);
std::unique_ptr<qlCPickableObject> MakeNonListPickableObject(const TString& layerName, IPickableObjectOwner* owner,
                                                             std::uint16_t subScene);

} // namespace HV50
