#pragma once

#include "game/adventure/CGameWindow.h"
#include "game/adventure/CPickableScene.h"

namespace HV50
{

// The scene window: a level window whose playfield is a layered picture, one scene object per
// layer. Presses pick objects, releases are the mini-games' clicks; the scene keeps the act and
// sub-scene, the random choice and the progress text (CPickableScene). The hidden-object game and
// the picture mini-games derive from it and supply RebuildScene.
class CPickableObjectGame : public CGameWindow, public CPickableScene
{
public:
    CPickableObjectGame();
    ~CPickableObjectGame() override;

    static const void* ClassId();
    const char* GetClassName() const override { return "CPickableObjectGame"; }
    bool IsKindOf(const void* classId) const override;

    // Level-window refinements.
    void ResumePlay() override;
    void OnLevelStart() override;
    void ShowOutroConversation() override;
    bool ShowIntroConversation() override;
    void LoadCutScenes(qlIWindowStyle* style) override;

    virtual bool IsDialogueOpen();
    virtual void DrawHintLayer() {}
    virtual bool OnRightClick() { return false; }
    virtual void OnObjectClicked(qlCPickableObject* /*object*/, const qlPoint& /*point*/) {}
    virtual void OnEmptyClick() {}
    virtual void OnObjectFound(qlCPickableObject* /*object*/, const qlPoint& /*point*/) {}
    virtual void OnSceneMouseDown(const qlPoint& /*point*/) {}
    // The adventure's pick: through the HUD's held item and the tutorial's gate; without the HUD
    // it finds nothing.
    virtual bool ScenePick(ObjectList& objects, const qlPoint& point);

    // Window hooks.
    bool OnMouseButton(qlPoint* point, int code) override;
    bool OnMouseUp(qlPoint* point) override;
    bool OnMouseDown(qlPoint* point) override;
    bool OnKeyDown(int key) override;
    bool Update() override;
    void Init(qlIWindowStyle* style) override;
    void PostChildrenInit(qlIWindowStyle* style) override;
    void Draw() override;
    using CGameWindow::Draw;
    using CGameWindow::Init;
    using CGameWindow::OnKeyDown;
    using CGameWindow::OnMouseButton;
    using CGameWindow::OnMouseDown;
    using CGameWindow::OnMouseUp;
    using CGameWindow::PostChildrenInit;

    // CPickableScene hooks.
    TString GetSceneLevelName() override { return CGameWindow::GetLevelName(); }
    void SetActNextLevel(const TString& level) override { CGameWindow::SetNextLevel(level); }
    bool IsHiddenObjectGame() override;
    void ApplyLayeredEffects(const TString& scene, const TString& act) override;
    void ShowMainBackground(const std::shared_ptr<qlITexture>& texture) override;

    void OnSceneRestarting() override;

    bool IsForcedEmptyScene() const { return m_forcedEmptyScene; }

private:
    // Begins the act: once until the level is re-armed, however many ways ask for it.
    class FncActBegin;
    void BeginAct();
    // The objects that take settings from the level table: the exits their targets.
    void InitObjectsFromStyle(qlIWindowStyle* style);
    // Begins the level now, as a level whose act was begun before does.
    void BeginAtOnce();

    bool m_forcedEmptyScene = false;
    bool m_actBegun = false;
};

// The empty layer between the scene window and the hidden-object game.
class qlCAdventureGame : public CPickableObjectGame
{
public:
    ~qlCAdventureGame() override = default;
};

} // namespace HV50
