/*
 * Keeps the objects made from a layered picture in one flat list, where each further background
 * object starts a new sub-scene, and works out which of them are active, shown and clickable.
 * Entering a sub-scene reads the stored visit, refreshes active flags, range and act flags,
 * gathers random candidates on a first visit, places the sprites and lastly makes a new tutorial.
 * A change of sub-scene saves the progress before that and reads it back. After a texture loss the
 * list is built again and takes over the old objects' state. Sub-scenes are found by position, so
 * the order of the list matters.
 */
#include "game/adventure/CPickableScene.h"

#include "core/base/Log.h"
#include "game/adventure/CSceneTextureListener.h"
#include "game/adventure/CTutorialController.h"
#include "game/adventure/PlatformTime.h"
#include "game/adventure/SceneLayerLoader.h"
#include "game/adventure/qlCActionObject.h"
#include "game/adventure/qlCEmptySceneObject.h"
#include "game/adventure/qlCHOGToggleObject.h"
#include "game/adventure/qlCInventoryObject.h"
#include "game/adventure/qlCMessageObject.h"
#include "game/adventure/qlCNavigationObject.h"
#include "game/adventure/qlCPickableObject.h"
#include "game/adventure/qlCSceneObject.h"
#include "game/app/CGameApplication.h"
#include "game/app/GameStartup.h"
#include "game/framework/FrameworkServices.h"
#include "game/framework/qlCAudioManagerKV.h"
#include "game/framework/qlIEngineFactory.h"
#include "game/framework/qlIPlatform.h"
#include "game/framework/qlISprite.h"
#include "game/framework/qlITexture.h"
#include "platform/TPlatform.h"

#include <algorithm>
#include <typeinfo>

namespace HV50
{

namespace
{

constexpr char kBackground[] = "Background";

// Compares the exact type, so an object of a derived class is not plain. Is below also accepts
// derived classes, which is why the two tests cannot replace each other.
bool IsPlainPickObject(const qlCPickableObject& object)
{
    return typeid(object) == typeid(qlCPickableObject);
}

template <typename Kind> bool Is(qlCPickableObject& object)
{
    return dynamic_cast<Kind*>(&object) != nullptr;
}

bool Contains(const std::vector<int>& numbers, int n)
{
    return std::find(numbers.begin(), numbers.end(), n) != numbers.end();
}

void AddOnce(std::vector<int>& numbers, int n)
{
    if (!Contains(numbers, n))
    {
        numbers.push_back(n);
    }
}

} // namespace

CPickableScene::CPickableScene()
{
    if (qlIEngineFactory* factory = GetEngineFactory())
    {
        // The zero-sized texture gives a sprite with no picture of its own, used as the parent of
        // the objects' sprites. Without a factory it stays null, hence the null checks before
        // children are added or removed.
        m_sceneSprite = factory->CreateSpriteFromTexture(factory->CreateTexture(0, 0), 0);
    }
}

CPickableScene::~CPickableScene()
{
    ClearRandomGroups();
    // The platform was given a bare pointer to the listener, so it has to be unregistered before
    // the member frees it.
    if (m_textureListener)
    {
        if (TPlatform* platform = TPlatform::GetInstance())
        {
            platform->RemoveTextureListener(m_textureListener.get());
        }
    }
}

void CPickableScene::ListenForTextureRestore()
{
    TPlatform* platform = TPlatform::GetInstance();
    // A second call does nothing, so the listener is registered at most once. Without a platform
    // nothing is created, and a later call can still register it.
    if (m_textureListener || !platform)
    {
        return;
    }
    m_textureListener = std::make_unique<CSceneTextureListener>(*this);
    platform->AddTextureListener(m_textureListener.get());
}

void CPickableScene::OnTexturesRestored()
{
    // Set before the rebuild so that it survives a RebuildScene that returns early; clearing it is
    // the job of RebuildScene.
    m_rebuilding = true;
    RebuildScene();
    if (m_tutorial)
    {
        // The tutorial's steps point at scene objects, and the rebuild normally replaces those, so
        // the steps are tied to the new list here.
        m_tutorial->Refresh(m_objects);
    }
}

void CPickableScene::PlaySoundEffect(const TString& name)
{
    if (qlCAudioManagerKV* audio = qlCAudioManagerKV::GetInstance())
    {
        audio->PlaySound(name, false, false);
    }
}

void CPickableScene::SetPictureName(const TString& pictureName, const TString& levelName)
{
    m_pictureName = pictureName;
    // A given picture name wins over the level name. When both are empty the name stays empty, and
    // LoadSceneLayers treats that as a scene without a picture, not as an error.
    if (m_pictureName.NotEmpty() || levelName.IsEmpty())
    {
        return;
    }
    const int slash = levelName.FindChar(U'/');
    // For "a/b" the slash is at 1 and last becomes "/b"; a name without a slash gets one put in
    // front, so both forms can be joined the same way below.
    const TString last = slash < 0 ? TString("/") + levelName : levelName.Substr(slash);
    m_pictureName = TString("find/") + levelName + last + ".psd";
}

void CPickableScene::LoadSceneLayers()
{
    // The loader counts the sub-scenes itself: the current one stays, so a rebuild keeps showing it.
    SceneLayerLoader(m_pictureName, this, m_objects).Load();
    if (m_pictureName.IsEmpty())
    {
        return;
    }
    const TString problem = MainBackgroundProblem();
    if (problem.NotEmpty())
    {
        Log(TString::Printf("Scene %s cannot be shown: %s", m_pictureName.c_str(), problem.c_str()));
        if (CGameApplication* game = GetGameApplication())
        {
            game->SetLevelUnreadable(true);
        }
    }
}

TString CPickableScene::MainBackgroundProblem()
{
    if (m_objects.empty())
    {
        return "it has no layers";
    }
    // The first background in the list decides the answer; the backgrounds of later sub-scenes are
    // not checked.
    for (const auto& object : m_objects)
    {
        if (IsBackgroundObject(*object))
        {
            // Waits for the picture's load: the scene shows nothing without it.
            const std::shared_ptr<qlITexture> texture = object->GetSpriteTexture();
            const bool shown = texture && texture->GetWidth() > 0 && texture->GetHeight() > 0;
            return shown ? TString() : TString("its Background picture cannot be read");
        }
    }
    return "it has no Background layer";
}

bool CPickableScene::IsBackgroundObject(qlCPickableObject& object)
{
    // Both tests are needed: an object of another kind may carry the same list name, and other
    // plain layers are scene objects too.
    return Is<qlCSceneObject>(object) && object.GetListName() == kBackground;
}

// --- progress text --------------------------------------------------------------------------

ProgressText::ActState CPickableScene::CurrentActState()
{
    if (m_actDone || HasUnfinishedObjects(true))
    {
        return ProgressText::ActState::Open;
    }
    return m_listFlag ? ProgressText::ActState::FinishedInSubScene : ProgressText::ActState::FinishedInMainScene;
}

void CPickableScene::SaveProgress()
{
    CGameApplication* game = GetGameApplication();
    if (!game)
    {
        return;
    }
    TString stored;
    game->FindLevelState(GetSceneLevelName(), stored);
    // The run section is taken from the old text before that text is replaced below, because the
    // visits recorded there are carried into the new one and decide later whether a sub-scene
    // counts as visited.
    const TString section = ProgressText::StoredRunSection(stored);
    // The stored carried items are blanked and the inventory objects' records fill the map again,
    // so an item used since the last save is not read back.
    game->ClearStoredItems();
    TString text = ProgressText::ActToken(m_actName, CurrentActState());
    text += ProgressText::WriteRunSection(section, m_actName, ProgressText::SubSceneToken(m_subScene));
    for (const auto& object : m_objects)
    {
        object->SaveState(text);
        text += ProgressText::kRecordEnd;
    }
    SaveSubSceneDialogues(text);
    game->GetProgress().levels[GetSceneLevelName()] = text;
    game->SaveProgress();
}

void CPickableScene::LoadProgress()
{
    CGameApplication* game = GetGameApplication();
    TString text;
    if (!IsHiddenObjectGame() || !game || !game->FindLevelState(GetSceneLevelName(), text))
    {
        return;
    }
    LoadSubSceneDialogues(text);
    for (const auto& object : m_objects)
    {
        object->LoadState(text);
    }
}

// Sets the act name, the main-scene mark and the next level from the stored text. With no stored
// act, the act name and next level stay as they are and only the mark is cleared.
void CPickableScene::RestoreAct()
{
    m_mainSceneDone = false;
    CGameApplication* game = GetGameApplication();
    TString text;
    if (!game || !game->FindLevelState(GetSceneLevelName(), text))
    {
        return;
    }
    const ProgressText::StoredAct act = ProgressText::ReadStoredAct(text);
    if (!act.present)
    {
        return;
    }
    m_mainSceneDone = act.finishedInMainScene;
    m_actName = TString::Printf("act%d", act.number);
    const auto next = m_nextLevelByAct.find(act.number);
    // An act without an entry in the map passes on an empty name, which replaces the next level
    // left by an earlier act.
    SetActNextLevel(next == m_nextLevelByAct.end() ? TString() : next->second);
}

bool CPickableScene::IsSubSceneVisited()
{
    CGameApplication* game = GetGameApplication();
    TString text;
    if (game)
    {
        game->FindLevelState(GetSceneLevelName(), text);
    }
    const ProgressText::Visit visit = ProgressText::FindVisit(ProgressText::StoredRunSection(text), m_actName,
                                                              ProgressText::SubSceneToken(m_subScene));
    // The query also updates m_actStarted, so a call is not free of side effects. Without stored
    // text both answers come from an empty run section.
    m_actStarted = visit.actStarted;
    return visit.subSceneVisited;
}

void CPickableScene::ReadFirstVisit()
{
    m_firstVisit = !IsSubSceneVisited();
}

void CPickableScene::ReloadPlayerState()
{
    if (CGameApplication* game = GetGameApplication())
    {
        game->ReloadUserState();
    }
}

void CPickableScene::RestartScene()
{
    // Saving has to come first: the steps below read the stored text back, and anything not yet
    // saved would be replaced by older records.
    SaveProgress();
    RestoreAct();
    OnSceneRestarting();
    LoadProgress();
}

// --- counting --------------------------------------------------------------------------------

bool CPickableScene::IsCountedKind(qlCPickableObject& object)
{
    return !Is<qlCRestoredInventoryObject>(object) && !Is<qlCNavigationObject>(object) &&
           !Is<qlCSceneObject>(object) && !Is<qlCActionObject>(object) && !Is<qlCMessageObject>(object);
}

int CPickableScene::CountObjects(bool unfoundOnly)
{
    int count = 0;
    for (const auto& object : m_objects)
    {
        if (IsCountedKind(*object) && object->IsActive() && (!unfoundOnly || !object->IsFound()))
        {
            ++count;
        }
    }
    return count;
}

// Looks through the whole list, not just the current range. It relies on the sub-scene numbers
// from CollectSubSceneNumbers, since an object whose sub-scene is not among them is ignored. Plain
// pick objects count only on request.
bool CPickableScene::HasUnfinishedObjects(bool countPlainObjects)
{
    for (const auto& object : m_objects)
    {
        if (object->IsActive() && object->MatchesAct(m_actName) && IsKnownSubScene(*object) &&
            object->IsFindable() && !object->IsFound() && !Is<qlCEmptySceneObject>(*object) &&
            (countPlainObjects || !IsPlainPickObject(*object)))
        {
            return true;
        }
    }
    return false;
}

// --- sub-scenes ------------------------------------------------------------------------------

std::size_t CPickableScene::NextBackground(std::size_t position) const
{
    // The search starts behind the given position, so a background standing at that position is
    // not found again. A position at the end stays at the end.
    std::size_t next = position;
    while (next < m_objects.size())
    {
        ++next;
        if (next < m_objects.size() && IsBackgroundObject(*m_objects[next]))
        {
            break;
        }
    }
    return std::min(next, m_objects.size());
}

// Position 0 is taken as the start of the main scene without a look at the object there. With
// backgrounds at 0, 5 and 9 in a list of 12, n = 1 gives 5, n = 2 gives 9 and n = 3 gives 12, the
// list's size, which callers read as "no such sub-scene".
std::size_t CPickableScene::FindSubSceneBackground(int n) const
{
    if (m_objects.empty())
    {
        return 0;
    }
    std::size_t position = 0;
    for (int i = 0; i < n && position < m_objects.size(); ++i)
    {
        position = NextBackground(position);
    }
    return position;
}

// The range is half open and includes the sub-scene's own background. For a sub-scene that does
// not exist both ends are the list's size, so loops over it do nothing. It must be refreshed
// whenever the sub-scene or the list changes.
void CPickableScene::FindCurrentRange()
{
    m_rangeFirst = FindSubSceneBackground(m_subScene);
    m_rangeLast = NextBackground(m_rangeFirst);
}

// Only active openers count, so the act filter has to run before this. An opener with "subH" in
// its name puts its number in both lists.
void CPickableScene::CollectSubSceneNumbers()
{
    m_subSceneNumbers.clear();
    m_hogSubSceneNumbers.clear();
    for (const auto& object : m_objects)
    {
        auto* opener = dynamic_cast<qlCActionObject*>(object.get());
        if (!opener || !opener->IsActive() || !opener->HasSubSceneNumber())
        {
            continue;
        }
        AddOnce(m_subSceneNumbers, opener->GetOpenedSubScene());
        if (opener->GetName().Find("subH") >= 0)
        {
            AddOnce(m_hogSubSceneNumbers, opener->GetOpenedSubScene());
        }
    }
    // A picture without active openers has only its main scene. Without this entry IsKnownSubScene
    // would reject every object and the act would look finished.
    if (m_subSceneNumbers.empty())
    {
        m_subSceneNumbers.push_back(0);
        m_hogSubSceneNumbers.push_back(0);
    }
}

bool CPickableScene::IsKnownSubScene(qlCPickableObject& object) const
{
    return Contains(m_subSceneNumbers, object.GetSubScene());
}

// Plain pick objects are only ever switched off here: switching them on would undo the random
// choice, which is kept in their active flags. The other kinds are worked out afresh on each call,
// and those that refuse deactivation stay active even when found or outside the act.
void CPickableScene::ApplyActFilter()
{
    for (const auto& object : m_objects)
    {
        const bool inAct = object->MatchesAct(m_actName);
        if (IsPlainPickObject(*object))
        {
            if (!inAct)
            {
                object->SetActive(false);
            }
            continue;
        }
        object->SetActive(true);
        if ((!inAct || object->IsFound()) && object->CanDeactivate())
        {
            object->SetActive(false);
        }
    }
}

// Despite the name nothing leaves the list; objects are only made inactive, so positions and
// ranges stay valid. Plain pick objects need a sub-scene from the "subH" list, other kinds one
// from the full list.
void CPickableScene::EraseDeactivatedSubScenes()
{
    for (std::size_t i = m_rangeFirst; i < m_rangeLast; ++i)
    {
        qlCPickableObject& object = *m_objects[i];
        if (!object.IsActive())
        {
            continue;
        }
        const std::vector<int>& numbers = IsPlainPickObject(object) ? m_hogSubSceneNumbers : m_subSceneNumbers;
        if (!Contains(numbers, object.GetSubScene()))
        {
            object.SetActive(false);
        }
    }
}

// The order matters: the filter sets the active flags, the sub-scene numbers come from the active
// openers, and the list flag and act flag are read from the result.
void CPickableScene::UpdateObjectLists()
{
    FindCurrentRange();
    ApplyActFilter();
    CollectSubSceneNumbers();
    if (IsHiddenObjectGame())
    {
        EraseDeactivatedSubScenes();
    }
    m_listFlag = IsListSubScene();
    // Plain pick objects are left out of this test, and inside a list sub-scene the act never
    // counts as done here.
    m_actDone = !m_listFlag && !HasUnfinishedObjects(false);
    // With the main scene done, the act's unfound plain objects take part again in the whole list.
    // This comes after the two flags are set, so it does not change them in this call.
    if (m_mainSceneDone)
    {
        for (const auto& object : m_objects)
        {
            if (IsPlainPickObject(*object))
            {
                object->SetActive(!object->IsFound() && object->MatchesAct(m_actName));
            }
        }
    }
}

// Searches the whole list, because a close-up's opener need not lie in the close-up itself, and
// ignores the active flag, so an opener that was switched off is still found.
bool CPickableScene::FindHOGOpener(bool markFound)
{
    const TString marker = TString::Printf("subH%d", m_subScene);
    for (const auto& object : m_objects)
    {
        if (Is<qlCActionObject>(*object) && object->MatchesAct(m_actName) && object->GetName().Find(marker) >= 0)
        {
            if (markFound)
            {
                object->SetFound(true);
            }
            return true;
        }
    }
    return false;
}

bool CPickableScene::IsListSubScene()
{
    if (!FindHOGOpener(false))
    {
        return false;
    }
    for (std::size_t i = m_rangeFirst; i < m_rangeLast; ++i)
    {
        if (m_objects[i]->IsActive() && m_objects[i]->IsListItem())
        {
            return true;
        }
    }
    return false;
}

// Searches the range now shown for the object that leads to sub-scene n, not the objects of n
// itself. The answer therefore depends on the current range.
bool CPickableScene::IsHOGSubScene(int n)
{
    const TString marker = TString::Printf("subH%d", n);
    for (std::size_t i = m_rangeFirst; i < m_rangeLast; ++i)
    {
        qlCPickableObject& object = *m_objects[i];
        if (Is<qlCHOGObject>(object) && object.MatchesAct(m_actName) && object.GetName().Find(marker) >= 0)
        {
            return true;
        }
    }
    return false;
}

bool CPickableScene::SubSceneHasWork(int n, const WorkTest& test)
{
    const bool hiddenObject = IsHOGSubScene(n);
    const std::size_t first = FindSubSceneBackground(n);
    const std::size_t last = NextBackground(first);
    // Starts behind the background. For an unknown sub-scene first and last are both the list's
    // size, so the loop does not run and the answer is false.
    for (std::size_t i = first + 1; i < last; ++i)
    {
        if (test(*m_objects[i], hiddenObject))
        {
            return true;
        }
    }
    return false;
}

bool CPickableScene::IsOutstanding(qlCPickableObject& object, bool hiddenObjectSubScene)
{
    if (Is<qlCSceneObject>(object) || Is<qlCHOGToggleObject>(object) || !object.MatchesAct(m_actName))
    {
        return false;
    }
    if (auto* opener = dynamic_cast<qlCActionObject*>(&object))
    {
        // An opener counts as outstanding whether or not it is found; only the way back does not.
        return !opener->IsBackButton();
    }
    if (IsPlainPickObject(object) && !hiddenObjectSubScene)
    {
        return false;
    }
    // An object that cannot be found never reaches a finished state, so it stays outstanding for
    // as long as it matches the act.
    return !object.IsFindable() || !object.IsFound();
}

bool CPickableScene::HasActiveHOGToggle()
{
    for (std::size_t i = m_rangeFirst; i < m_rangeLast; ++i)
    {
        if (Is<qlCHOGToggleObject>(*m_objects[i]) && m_objects[i]->IsActive())
        {
            return true;
        }
    }
    return false;
}

bool CPickableScene::HasEnabledUnfinishedObject()
{
    // Tests the enabled flag, not the active one: an active object taken out of the scene is
    // disabled and does not count.
    for (std::size_t i = m_rangeFirst; i < m_rangeLast; ++i)
    {
        qlCPickableObject& object = *m_objects[i];
        if (object.IsEnabled() && object.IsFindable() && !object.IsFound())
        {
            return true;
        }
    }
    return false;
}

void CPickableScene::WakeActObjects()
{
    // Works out its own range, because it runs before UpdateObjectLists, when the stored range
    // still belongs to the sub-scene just left.
    const std::size_t first = FindSubSceneBackground(m_subScene);
    const std::size_t last = NextBackground(first);
    for (std::size_t i = first; i < last; ++i)
    {
        qlCPickableObject& object = *m_objects[i];
        if (IsPlainPickObject(object) && object.GetActTag().NotEmpty() && object.MatchesAct(m_actName) &&
            !object.IsFound())
        {
            object.SetActive(true);
        }
    }
}

// The number must be set first, since the visit test, the range and the display all read it.
// Candidates are gathered after the lists are updated, because they need the new range and active
// flags, and before ShowSubScene, which makes the choice among them.
void CPickableScene::EnterSubScene(int n)
{
    m_subScene = n;
    ReadFirstVisit();
    if (m_firstVisit)
    {
        WakeActObjects();
    }
    UpdateObjectLists();
    if (IsHiddenObjectGame() && m_listFlag && m_firstVisit)
    {
        CollectRandomCandidates();
    }
    ShowSubScene(false);
    OnEnterSubScene(n);
    RebuildTutorialController();
}

void CPickableScene::RebuildTutorialController()
{
    const bool wasActive = m_tutorial && m_tutorial->IsActive();
    const bool rebuilt = m_tutorial != nullptr;
    // The old one goes first: it stores the tutorial mode the new one reads.
    m_tutorial.reset();
    m_tutorial = std::make_unique<CTutorialController>(*this, m_objects);
    m_tutorial->SetTimes(PlatformNow());
    if (rebuilt)
    {
        // Carried over only when there was a tutorial before; the first one keeps the state it was
        // made with.
        m_tutorial->SetActive(wasActive);
    }
}

bool CPickableScene::GoToSubScene(int n)
{
    if (IsBusy())
    {
        return false;
    }
    // Sub-scene 0 is accepted without a lookup, so the way back to the main scene works even with
    // an empty list.
    if (n < 0 || (n > 0 && FindSubSceneBackground(n) >= m_objects.size()))
    {
        Log(TString::Printf("Scene %s has no sub-scene %d: the scene stays", m_pictureName.c_str(), n));
        return false;
    }
    // The held item is taken before the restart and picked up again only after the new sub-scene
    // is in place. RestartScene saves while m_subScene still holds the old number, so the visit is
    // recorded for the sub-scene being left.
    const TString heldItem = TakeHeldItemName();
    RestartScene();
    OnLevelStart();
    EnterSubScene(n);
    if (heldItem.NotEmpty())
    {
        HoldItemByName(heldItem);
    }
    return true;
}

void CPickableScene::ShowMainSceneAtTheEnd()
{
    m_subScene = 0;
    // Nothing is chosen again: the choice belonged to the close-up.
    m_firstVisit = false;
    ShowSubScene(false);
    // The main scene's tutorial steps go back into hiding, as after any change of sub-scene.
    RebuildTutorialController();
}

// Disables the object but leaves its active flag alone, so a later ShowSubScene can place it
// again. An object without a sprite is not touched.
void CPickableScene::TakeOutOfScene(qlCPickableObject& object)
{
    if (object.GetSprite())
    {
        if (m_sceneSprite)
        {
            m_sceneSprite->RemoveChild(object.GetSprite());
        }
        object.SetEnabled(false);
    }
}

// Empties the scene sprite and fills it again from back to front: main-scene objects, the
// close-up's background, then the close-up's objects. For the main scene itself p is 0, so its
// objects are placed by PlaceSubSceneObjects alone.
void CPickableScene::ShowSubScene(bool force)
{
    ApplyLayeredEffects(TString::Printf("sub%d", m_subScene), m_actName);
    for (const auto& object : m_objects)
    {
        TakeOutOfScene(*object);
    }
    for (const auto& object : m_objects)
    {
        if (IsBackgroundObject(*object))
        {
            ShowMainBackground(object->GetSpriteTexture());
            break;
        }
    }
    if (m_objects.empty())
    {
        return;
    }
    const std::size_t p = FindSubSceneBackground(m_subScene);
    const std::size_t mainEnd = NextBackground(0);
    for (std::size_t i = 1; i < mainEnd; ++i)
    {
        qlCPickableObject& object = *m_objects[i];
        if (!object.IsActive() || !object.GetSprite())
        {
            continue;
        }
        if (m_subScene != 0)
        {
            // Seen behind the sub-scene, not clickable.
            if (m_sceneSprite)
            {
                m_sceneSprite->AddChild(object.GetSprite());
            }
        }
        else
        {
            TakeOutOfScene(object);
        }
    }
    // Reached with a sub-scene number the picture does not have; the main scene's sprites added
    // above stay visible.
    if (p >= m_objects.size())
    {
        return;
    }
    // OnPick has to run before HidesMainScene, which reads the rectangle of the placed sprite. The
    // test for sub-scene 0 comes first, so the main background is never added to the scene sprite
    // here.
    if (m_subScene != 0 && m_objects[p]->OnPick(m_sceneSprite, force, m_actName) &&
        HidesMainScene(*m_objects[p]))
    {
        // Nothing of the main scene would show through the close-up: none of it is drawn.
        for (std::size_t i = 1; i < mainEnd; ++i)
        {
            TakeOutOfScene(*m_objects[i]);
        }
        ShowMainBackground(nullptr);
    }
    PlaceSubSceneObjects(p + 1, force);
    for (std::size_t i = NextBackground(p); i < m_objects.size(); ++i)
    {
        TakeOutOfScene(*m_objects[i]);
    }
}

// All four edges must reach the scene's borders: a rectangle from 0,0 to 1024,768 hides the main
// scene, while one ending at 1000 leaves a strip where it shows through.
bool CPickableScene::HidesMainScene(qlCPickableObject& background)
{
    const std::shared_ptr<qlISprite> sprite = background.GetSprite();
    const std::shared_ptr<qlITexture> texture = background.GetSpriteTexture();
    if (!sprite || !texture)
    {
        return false;
    }
    const qlRect rect = sprite->GetRect();
    return rect.left <= 0 && rect.top <= 0 && rect.right >= kSceneWidth && rect.bottom >= kSceneHeight &&
           texture->IsOpaque();
}

void CPickableScene::PlaceSubSceneObjects(std::size_t start, bool force)
{
    std::vector<std::unique_ptr<RandomGroup>> listGroups;
    int newGroups = 0;
    for (std::size_t i = start; i < m_objects.size() && !IsBackgroundObject(*m_objects[i]); ++i)
    {
        qlCPickableObject& object = *m_objects[i];
        // Counts distinct list names, not objects, among the placed list items that are not plain.
        // AddToRandomGroups comes last in the condition so that only objects passing the other
        // tests form groups.
        if (object.OnPick(m_sceneSprite, force, m_actName) && object.IsListItem() && !IsPlainPickObject(object) &&
            AddToRandomGroups(listGroups, &object))
        {
            ++newGroups;
        }
    }
    if (m_listFlag && m_firstVisit)
    {
        // Those names already fill places on the list. With a count of 12 and four such objects,
        // two of them sharing a name, newGroups is 3 and 9 random groups are kept.
        ThinOutRandomGroups(m_randomObjectCount - newGroups);
    }
}

// --- random choice ---------------------------------------------------------------------------

void CPickableScene::CollectRandomCandidates()
{
    ClearRandomGroups();
    for (std::size_t i = m_rangeFirst; i < m_rangeLast; ++i)
    {
        qlCPickableObject& object = *m_objects[i];
        if (!IsPlainPickObject(object) || !object.IsActive())
        {
            continue;
        }
        // Found objects are switched off instead of becoming candidates, so they cannot use up a
        // place in the choice.
        if (object.IsFound())
        {
            object.SetActive(false);
        }
        else
        {
            AddToRandomGroups(m_randomGroups, &object);
        }
    }
}

// Objects with the same list name share a group, so the random choice keeps or drops them
// together.
bool CPickableScene::AddToRandomGroups(std::vector<std::unique_ptr<RandomGroup>>& groups, qlCPickableObject* object)
{
    const TString listName = object->GetListName();
    for (const auto& group : groups)
    {
        if (!group->empty() && group->back()->GetListName() == listName)
        {
            group->push_back(object);
            return false;
        }
    }
    // The arguments mean one element with the value object, so a group is never created empty.
    groups.push_back(std::make_unique<RandomGroup>(1, object));
    return true;
}

// Erasing a group from m_randomGroups means keeping its objects; the groups left over are the ones
// switched off. With 5 groups and k = 2, two are drawn and three go. A k of zero or less switches
// off all, and a k of 5 or more none.
void CPickableScene::ThinOutRandomGroups(int k)
{
    if (m_randomGroups.empty())
    {
        return;
    }
    qlIPlatform* platform = GetPlatform();
    while (k > 0 && !m_randomGroups.empty())
    {
        const std::uint32_t random = platform ? platform->Random() : 0;
        // The modulus follows the shrinking list, so the index is always valid. Without a platform
        // it is 0 each time and the first k groups are kept.
        const std::size_t chosen = random % static_cast<std::uint32_t>(m_randomGroups.size());
        m_randomGroups.erase(m_randomGroups.begin() + static_cast<std::ptrdiff_t>(chosen));
        --k;
    }
    for (const auto& group : m_randomGroups)
    {
        for (qlCPickableObject* object : *group)
        {
            object->SetActive(false);
            object->SetEnabled(false);
        }
    }
    ClearRandomGroups();
}

void CPickableScene::ClearRandomGroups()
{
    m_randomGroups.clear();
}

// --- rebuilding ------------------------------------------------------------------------------

void CPickableScene::ReloadScene(bool copyTransform, bool forcePlacement, bool matchByName)
{
    // The groups hold bare pointers to objects that are about to be replaced. Being empty, they
    // also make ThinOutRandomGroups return at once during ShowSubScene below, so a rebuild on a
    // first visit does not choose again.
    ClearRandomGroups();
    ObjectList held = std::move(m_objects);
    m_objects.clear();
    for (const auto& object : held)
    {
        TakeOutOfScene(*object);
    }
    // UpdateObjectLists below judges fresh objects that have no state yet, so its two flags would
    // be wrong; the values from before are put back at the end.
    const bool actDone = m_actDone;
    const bool listFlag = m_listFlag;
    LoadSceneLayers();
    UpdateObjectLists();
    std::size_t running = 0;
    for (const auto& object : m_objects)
    {
        qlCPickableObject* partner = nullptr;
        if (matchByName)
        {
            for (const auto& old : held)
            {
                if (old->GetListName() == object->GetListName() &&
                    old->GetStartPosition().x == object->GetStartPosition().x &&
                    old->GetStartPosition().y == object->GetStartPosition().y &&
                    old->GetStartPosition().z == object->GetStartPosition().z)
                {
                    partner = old.get();
                    break;
                }
            }
        }
        else if (running < held.size())
        {
            // Pairs by position, which relies on the picture giving its layers in the same order
            // as before. Old objects beyond the new list's length find no partner.
            partner = held[running].get();
        }
        ++running;
        // Only objects of one kind carry state over to each other.
        if (!partner || typeid(*partner) != typeid(*object))
        {
            continue;
        }
        if (copyTransform && partner->GetSprite() && object->GetSprite())
        {
            std::shared_ptr<qlISprite> old = partner->GetSprite();
            object->GetSprite()->SetTransform(old);
        }
        object->CopyState(*partner);
    }
    // Runs after the state was copied, so the placement sees the carried-over found and active
    // state instead of that of freshly loaded objects.
    ShowSubScene(forcePlacement);
    // Items carried in from earlier scenes have no layer: copies of them keep the inventory bar
    // on live objects.
    for (const auto& object : held)
    {
        if (auto* restored = dynamic_cast<qlCRestoredInventoryObject*>(object.get()))
        {
            std::unique_ptr<qlCRestoredInventoryObject> copy = restored->Clone();
            copy->CopyState(*restored);
            // Appended behind the layer objects, so the positions of the backgrounds do not shift.
            m_objects.push_back(std::move(copy));
        }
    }
    m_actDone = actDone;
    m_listFlag = listFlag;
}

} // namespace HV50
