#pragma once

#include "core/base/TString.h"
#include "game/adventure/IPickableObjectOwner.h"
#include "game/adventure/ProgressText.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace HV50
{

class CGameApplication;
class CSceneTextureListener;
class CTutorialController;
class qlCPickableObject;
class qlITexture;

// The scene of a scene window: the objects made from the layers of its picture, the current act
// and sub-scene, which objects take part and which can be clicked, the random choice of a
// hidden-object sub-scene and the level's progress text. The window supplies the level-window
// parts through the hooks at the end.
class CPickableScene : public IPickableObjectOwner
{
public:
    using ObjectList = std::vector<std::unique_ptr<qlCPickableObject>>;
    // Objects that share one list name; the window does not own them through a group.
    using RandomGroup = std::deque<qlCPickableObject*>;
    using WorkTest = std::function<bool(qlCPickableObject& object, bool hiddenObjectSubScene)>;

    // The scene window's size; a sub-scene background that covers it opaquely hides the main scene.
    static constexpr int kSceneWidth = 1024;
    static constexpr int kSceneHeight = 768;

    CPickableScene();
    ~CPickableScene() override;
    CPickableScene(const CPickableScene&) = delete;
    CPickableScene& operator=(const CPickableScene&) = delete;

    // IPickableObjectOwner.
    std::uint16_t GetCurrentSubScene() override { return static_cast<std::uint16_t>(m_subScene); }
    TString GetActName() override { return m_actName; }
    std::shared_ptr<qlISprite> GetSceneSprite() override { return m_sceneSprite; }
    TString GetPictureName() override { return m_pictureName; }
    void PlaySoundEffect(const TString& name) override;

    // The picture: PSDFile, or find/L/L.psd from the level name L (find/a/b/b.psd for a/b).
    void SetPictureName(const TString& pictureName, const TString& levelName);
    TString GetPSDFile() const { return m_pictureName; }

    // Picture loading: appends one object per layer of the picture to the object list. A scene
    // whose main background cannot be shown is logged and reported to the application object.
    void LoadSceneLayers();

    // Progress text.
    void SaveProgress();
    void LoadProgress();
    void RestoreAct();
    bool IsSubSceneVisited();
    // The first-visit flag: the current act and sub-scene are not in the stored progress yet.
    void ReadFirstVisit();

    // Acts and sub-scenes.
    void EnterSubScene(int n);
    // False (nothing changes) while busy or when the picture has no such sub-scene.
    bool GoToSubScene(int n);
    void UpdateObjectLists();
    void ShowSubScene(bool force);
    // Whether a placed sub-scene background covers the whole scene with opaque pixels.
    static bool HidesMainScene(qlCPickableObject& background);
    void FindCurrentRange();
    // The position of sub-scene n's "Background" object; the end of the list when there is none.
    std::size_t FindSubSceneBackground(int n) const;
    void CollectSubSceneNumbers();
    bool IsKnownSubScene(qlCPickableObject& object) const;
    bool FindHOGOpener(bool markFound);
    bool IsListSubScene();
    bool IsHOGSubScene(int n);
    bool SubSceneHasWork(int n, const WorkTest& test);
    bool HasActiveHOGToggle();
    bool HasEnabledUnfinishedObject();
    // Whether the object still leaves something to do (the sub-scene openers' test).
    bool IsOutstanding(qlCPickableObject& object, bool hiddenObjectSubScene);
    void CollectRandomCandidates();
    // True when the object started a new group.
    static bool AddToRandomGroups(std::vector<std::unique_ptr<RandomGroup>>& groups, qlCPickableObject* object);
    void ThinOutRandomGroups(int k);
    void ClearRandomGroups();

    // What a picture game plays with: carried items restored into the scene, exits, plain
    // layers (backgrounds included), action objects and message objects are not.
    static bool IsCountedKind(qlCPickableObject& object);
    // The active objects of the counted kinds in the whole list; with unfoundOnly, those not found.
    int CountObjects(bool unfoundOnly);
    bool HasUnfinishedObjects(bool countPlainObjects);
    // Rebuilds every object from the picture after the textures were lost, keeping their state.
    void ReloadScene(bool copyTransform, bool forcePlacement, bool matchByName);
    // The player's stored state again; done on level start and every sub-scene change.
    virtual void ReloadPlayerState();
    // What a level start and every sub-scene change read again: the player's state, and in the
    // game window the carried items back on the bar the restart cleared.
    virtual void OnLevelStart() { ReloadPlayerState(); }
    // Saves the progress and reads the act and the objects' records back.
    void RestartScene();

    static bool IsBackgroundObject(qlCPickableObject& object);

    // From now on the platform's device resets rebuild the scene; the scene's end unregisters it.
    void ListenForTextureRestore();
    // Marks the scene as rebuilding and rebuilds it; a rebuild that could not run leaves the mark
    // for the window's next draw to try again.
    void OnTexturesRestored();
    // Must rebuild the objects (normally through ReloadScene) and clear the rebuilding mark.
    virtual void RebuildScene() = 0;

    // The tutorial of the current sub-scene, made anew at the end of every sub-scene entry; it
    // keeps whether it was running.
    void RebuildTutorialController();
    CTutorialController* GetTutorialController() const { return m_tutorial.get(); }

    ObjectList& GetObjects() { return m_objects; }
    std::size_t GetRangeFirst() const { return m_rangeFirst; }
    std::size_t GetRangeLast() const { return m_rangeLast; }
    int GetSubScene() const { return m_subScene; }
    // Only the number: the hidden-object game's way back to the main scene, entered later.
    void SetSubSceneNumber(int n) { m_subScene = n; }
    // The main scene shown again as it stands when a finished close-up ends the level, so that the
    // closing conversation plays over it; the lists and flags stay as the close-up left them.
    void ShowMainSceneAtTheEnd();
    void SetActName(const TString& actName) { m_actName = actName; }
    const std::vector<int>& GetSubSceneNumbers() const { return m_subSceneNumbers; }
    const std::vector<int>& GetHOGSubSceneNumbers() const { return m_hogSubSceneNumbers; }
    bool IsActDone() const { return m_actDone; }
    bool IsListFlagSet() const { return m_listFlag; }
    bool IsFirstVisit() const { return m_firstVisit; }
    bool IsActStarted() const { return m_actStarted; }
    bool IsMainSceneDone() const { return m_mainSceneDone; }
    void SetRandomObjectCount(int count) { m_randomObjectCount = count; }
    int GetRandomObjectCount() const { return m_randomObjectCount; }
    std::map<int, TString>& GetNextLevelByAct() { return m_nextLevelByAct; }
    bool IsRebuilding() const { return m_rebuilding; }
    void SetRebuilding(bool rebuilding) { m_rebuilding = rebuilding; }

    // Hooks of the window around the scene.
    virtual bool IsBusy() { return false; }
    virtual void SaveSubSceneDialogues(TString& /*progress*/) {}
    virtual void LoadSubSceneDialogues(const TString& /*progress*/) {}
    virtual void OnEnterSubScene(int /*n*/) {}
    // Between restoring the act and reading the objects' records again.
    virtual void OnSceneRestarting() {}
    // The level the progress text is stored under.
    virtual TString GetSceneLevelName() { return TString(); }
    // The level that follows the current act.
    virtual void SetActNextLevel(const TString& /*level*/) {}
    // Object records are read back only by the hidden-object game.
    virtual bool IsHiddenObjectGame() { return false; }
    // The decorations of the scene and act now shown.
    virtual void ApplyLayeredEffects(const TString& /*scene*/, const TString& /*act*/) {}
    // The main scene's background is drawn by the window's parent image, not by the scene sprite.
    virtual void ShowMainBackground(const std::shared_ptr<qlITexture>& /*texture*/) {}
    // The item the player holds across a sub-scene change (empty: none), and taking it up again.
    virtual TString TakeHeldItemName() { return TString(); }
    virtual void HoldItemByName(const TString& /*name*/) {}

protected:
    // The next object of the sub-scene after position, or the end of the list.
    std::size_t NextBackground(std::size_t position) const;

private:
    // Why the main scene cannot be shown; empty when its background picture is there.
    TString MainBackgroundProblem();
    void ApplyActFilter();
    // The act filter leaves an act's own plain objects as they are, and the saves of the acts
    // before it kept them inactive: the act's first visit of a sub-scene, before it chooses what
    // to find there, lets its unfound ones take part again.
    void WakeActObjects();
    void EraseDeactivatedSubScenes();
    void PlaceSubSceneObjects(std::size_t start, bool force);
    void TakeOutOfScene(qlCPickableObject& object);
    ProgressText::ActState CurrentActState();

    TString m_actName = "act1";
    int m_subScene = 0;
    bool m_mainSceneDone = false;
    bool m_firstVisit = false;
    bool m_actStarted = true;
    std::vector<std::unique_ptr<RandomGroup>> m_randomGroups;
    std::vector<int> m_subSceneNumbers;
    std::vector<int> m_hogSubSceneNumbers;
    bool m_actDone = false;
    bool m_listFlag = false;
    bool m_rebuilding = false;
    TString m_pictureName;
    std::shared_ptr<qlISprite> m_sceneSprite;
    std::size_t m_rangeFirst = 0;
    std::size_t m_rangeLast = 0;
    ObjectList m_objects;
    int m_randomObjectCount = 0;
    std::map<int, TString> m_nextLevelByAct;
    std::unique_ptr<CSceneTextureListener> m_textureListener;
    // After the objects: its steps point into them.
    std::unique_ptr<CTutorialController> m_tutorial;
};

} // namespace HV50
