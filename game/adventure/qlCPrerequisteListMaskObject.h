#pragma once

#include "game/adventure/CPickableScene.h"
#include "game/adventure/qlCSceneObject.h"

namespace HV50
{

class qlIWindowStyle;

// An "mmask-" layer that goes away once every "pre-" mask named in its trigger text was cleared.
// The trigger text comes from the level table under the mask's list name; clearing a "pre-" mask
// erases its last name segment from the text.
class qlCPrerequisteListMaskObject : public qlCSceneObject
{
public:
    using qlCSceneObject::qlCSceneObject;

    bool MatchesLayerName(const TString& layerName) override;
    void CopyState(const qlCPickableObject& other) override;
    // The record carries " trig <triggers>", or " trig empty" once all are cleared.
    void LoadState(TString& text) override;
    void SaveState(TString& text) override;
    // Clicks stop at the mask whether or not it counts as found.
    bool HitTest(qlPoint* point, int alphaThreshold) override;
    // Placed only while triggers are left.
    bool OnPick(const std::shared_ptr<qlISprite>& parentSprite, bool force, const TString& actName) override;

    void ReadTriggers(qlIWindowStyle* levelStyle);
    void ClearTrigger(qlCPickableObject& picked);

    const TString& GetTriggers() const { return m_triggers; }

private:
    void HideSprite();

    TString m_triggers;
};

// Every list mask of the objects reads its triggers from the level's style.
void ReadListMaskTriggers(CPickableScene::ObjectList& objects, qlIWindowStyle* levelStyle);
// Every list mask of the objects hears that picked was taken off the list.
void NotifyListMasks(CPickableScene::ObjectList& objects, qlCPickableObject& picked);

} // namespace HV50
