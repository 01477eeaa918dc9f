#pragma once

#include "game/adventure/CPickableObjectGame.h"
#include "game/adventure/CHintState.h"
#include "game/adventure/HintPickup.h"
#include "game/adventure/SPickEffect.h"

#include <memory>
#include <vector>

namespace HV50
{

class CNewInventoryShow;

class CEphemeralMovingSprite;
class CHiddenObjectGameGUI;
class qlISprite;

// The hidden-object level ("HiddenObjectGame"): the scene window with its HUD and find list, the
// cursor, the fade, swell and trail of found objects, the new-item show, each sub-scene's dialogue
// once, the hints, and the per-frame test whether the sub-scene or the level is done.
class CHiddenObjectGame : public qlCAdventureGame
{
public:
    CHiddenObjectGame();
    ~CHiddenObjectGame() override;

    static TWindow* Create();
    static const void* ClassId();
    const char* GetClassName() const override { return "CHiddenObjectGame"; }
    bool IsKindOf(const void* classId) const override;

    // Level-window refinements.
    void OnFocusGained() override;
    void OnLevelBegin() override;
    void ResumePlay() override;
    void OnPause() override;
    void OnLevelStart() override;

    // Scene-window refinements.
    bool IsDialogueOpen() override;
    bool IsBusy() override;
    void DrawHintLayer() override;
    void SaveSubSceneDialogues(TString& progress) override;
    void LoadSubSceneDialogues(const TString& progress) override;
    void OnEnterSubScene(int n) override;
    void RebuildScene() override;
    void OnObjectFound(qlCPickableObject* object, const qlPoint& point) override;
    void OnSceneMouseDown(const qlPoint& point) override;
    bool IsHiddenObjectGame() override { return true; }

    // Window hooks.
    bool OnMouseLeave() override;
    bool OnMouseMove(qlPoint* point) override;
    bool OnMessage(std::shared_ptr<qlCMessageKV> message) override;
    bool OnKeyUp(int key) override;
    void Init(qlIWindowStyle* style) override;
    void PostChildrenInit(qlIWindowStyle* style) override;
    void Draw() override;
    using CPickableObjectGame::Draw;
    using CPickableObjectGame::Init;
    using CPickableObjectGame::OnMessage;
    using CPickableObjectGame::OnMouseMove;
    using CPickableObjectGame::PostChildrenInit;

    // The per-frame test whether the sub-scene or the level is done.
    void CheckProgress();

    const std::vector<std::unique_ptr<SPickEffect>>& GetPickEffects() const { return m_pickEffects; }
    const std::vector<int>& GetPlayedDialogues() const { return m_playedDialogues; }
    bool HasNoHints() const { return m_noHints; }
    const CHintState* GetHintState() const { return m_hintState.get(); }
    CEphemeralMovingSprite* GetPickTrail() const { return m_pickTrail.get(); }

private:
    // The find list stays on the bar while the list scene has something left to find (or its last
    // finds' labels still fade); then the bar shows the carried items.
    bool ShowsFindList();
    // The HUD's mode and find list for the current sub-scene.
    void RefreshList();
    bool IsIdle();
    void StartPickEffect(qlCPickableObject& object);
    void UpdatePickEffects();
    // Found items whose effect still runs go onto the bar, or only get their in-inventory flag.
    void FlushPickEffects(bool toBar);
    void ClearPickEffects();
    void QueueNewItem(qlCPickableObject& object);
    // True when nothing was shown; false when the pop-up opened.
    bool ShowFoundItems();
    void PlaySubSceneDialogue(int n);
    void PauseTutorial();

    std::unique_ptr<CHintState> m_hintState;
    // Collected bonuses recharge the hint while the window lives.
    CHintPickupHolder m_hintPickup;
    bool m_noHints = false;
    std::unique_ptr<CNewInventoryShow> m_newItemShow;
    std::shared_ptr<qlISprite> m_trailLayer;
    std::shared_ptr<qlISprite> m_hintLayer;
    std::unique_ptr<CEphemeralMovingSprite> m_pickTrail;
    std::vector<std::unique_ptr<SPickEffect>> m_pickEffects;
    std::vector<int> m_playedDialogues;
};

} // namespace HV50
