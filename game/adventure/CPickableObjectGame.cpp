/*
 * Runs a hidden-object level that is split into acts: it reads the level's settings, draws the
 * scene's objects, turns clicks into finds and frames each act with conversations. Init restores
 * the act before reading the keys named after it, and PostChildrenInit then loads the layers and
 * the saved progress. A mouse press goes through ScenePick, where the item held in the HUD decides
 * which objects may react. An act starts through BeginAct, guarded by m_actBegun because both the
 * conversation's end and BeginAtOnce can ask for it.
 */
#include "game/adventure/CPickableObjectGame.h"

#include "core/base/Log.h"
#include "core/ui/TImage.h"
#include "game/adventure/CConversationWindow.h"
#include "game/adventure/CHiddenObjectGameGUI.h"
#include "game/adventure/CHintTimer.h"
#include "game/adventure/CTutorialController.h"
#include "game/adventure/CarriedItems.h"
#include "game/adventure/SceneObjectKinds.h"
#include "game/adventure/qlCActionObject.h"
#include "game/adventure/qlCNavigationObject.h"
#include "game/adventure/qlCPickableObject.h"
#include "game/adventure/qlCPrerequisteListMaskObject.h"
#include "game/app/CCursorSet.h"
#include "game/app/CTimer.h"
#include "game/framework/FrameworkServices.h"
#include "game/framework/qlCImageKV.h"
#include "game/framework/qlIPlatform.h"
#include "game/framework/qlIRenderer.h"
#include "game/framework/qlIScreen.h"
#include "game/framework/qlISprite.h"
#include "game/framework/qlIWindowManager.h"
#include "game/framework/qlIWindowStyle.h"

namespace HV50
{

namespace
{

// A window the screen holds under that name.
TWindow* ScreenChild(const char* name)
{
    qlIWindowManager* windows = GetWindowManager();
    const std::shared_ptr<qlIScreen> screen = windows ? windows->GetScreen() : nullptr;
    const std::shared_ptr<qlCWindowKV> child = screen ? screen->GetChild(name) : nullptr;
    return child ? child->GetEngineWindow() : nullptr;
}

} // namespace

// Begins the act when the intro conversation ends, unless it has begun already.
class CPickableObjectGame::FncActBegin : public CConversationWindow::FncContinue
{
public:
    explicit FncActBegin(CPickableObjectGame* window) : m_window(window) {}
    void Invoke() override { m_window->BeginAct(); }

private:
    // Not owned: the window must still exist when the conversation continues.
    CPickableObjectGame* m_window;
};

CPickableObjectGame::CPickableObjectGame() = default;

CPickableObjectGame::~CPickableObjectGame() = default;

const void* CPickableObjectGame::ClassId()
{
    // The static's address is unique to this class; its value is not used.
    static const char id = 0;
    return &id;
}

bool CPickableObjectGame::IsKindOf(const void* classId) const
{
    return classId == ClassId() || CGameWindow::IsKindOf(classId);
}

bool CPickableObjectGame::IsHiddenObjectGame()
{
    // The hidden-object game answers for itself.
    return false;
}

void CPickableObjectGame::Init(qlIWindowStyle* style)
{
    CGameWindow::Init(style);
    SetPictureName(style->GetString("PSDFile"), GetLevelName());
    m_forcedEmptyScene = style->GetInt("forcedEmptyScene") == 1;
    ReadFirstVisit();
    for (int act = 1; act <= 9; ++act)
    {
        // The keys run from "act1NextLev" to "act9NextLev"; acts without a value get no entry.
        const TString next = style->GetString(TString::Printf("%s%dNextLev", "act", act));
        if (next.NotEmpty())
        {
            GetNextLevelByAct()[act] = next;
        }
    }
    // Must come before the lines below, which build their keys from GetActName: in act2 they read
    // "act2NextLev" and "randomObjectCountact2".
    RestoreAct();
    SetNextLevel(style->GetString(TString::Printf("%sNextLev", GetActName().c_str())));
    int count = style->GetInt("randomObjectCount");
    // A count of 0 stands for an unset key, so the level-wide count wins over the one for the act.
    if (count == 0)
    {
        count = style->GetInt(TString::Printf("randomObjectCount%s", GetActName().c_str()));
    }
    SetRandomObjectCount(count);
    ListenForTextureRestore();
}

void CPickableObjectGame::PostChildrenInit(qlIWindowStyle* style)
{
    LoadCutScenes(style);
    CreateTimerWindow();
    // The layers come before InitObjectsFromStyle, which walks the object list, and before the
    // saved progress is loaded.
    LoadSceneLayers();
    InitObjectsFromStyle(style);
    LoadProgress();
    EnterSubScene(0);
    SetSize(kSceneWidth, kSceneHeight);
    SetFlags(GetFlags() | 0x1000);
    SetMouseTracking(true);
}

void CPickableObjectGame::InitObjectsFromStyle(qlIWindowStyle* style)
{
    for (const auto& object : GetObjects())
    {
        if (auto* exit = dynamic_cast<qlCNavigationObject*>(object.get()))
        {
            exit->ReadTarget(*style);
        }
    }
    ReadListMaskTriggers(GetObjects(), style);
}

bool CPickableObjectGame::Update()
{
    // The tutorial stops being updated once the level is complete, while the base window goes on.
    if (!IsLevelCompleteLatched())
    {
        if (CTutorialController* tutorial = GetTutorialController())
        {
            tutorial->Update();
        }
    }
    return CGameWindow::Update();
}

void CPickableObjectGame::Draw()
{
    if (const std::shared_ptr<qlISprite> sprite = GetSceneSprite())
    {
        qlIRenderer* renderer = GetRenderer();
        // End2d is called just when Begin2d succeeded, so the pair stays balanced.
        const bool began = renderer && renderer->Begin2d();
        sprite->Draw();
        // Goes from the first object to the last. ScenePick and OnMouseUp walk the list backwards,
        // so where objects overlap the one handled last here is asked first.
        for (const auto& object : GetObjects())
        {
            if (!object->IsFound())
            {
                object->Activate();
            }
        }
        if (began)
        {
            renderer->End2d();
        }
    }
    CGameWindow::Draw();
    if (IsRebuilding())
    {
        OnTexturesRestored();
    }
}

bool CPickableObjectGame::IsDialogueOpen()
{
    TWindow* dialogue = ScreenChild("Dialogue");
    // A window named "Dialogue" counts if it is a conversation window; for the two names below,
    // presence is enough.
    if (dialogue && dialogue->IsKindOf(CConversationWindow::ClassId()))
    {
        return true;
    }
    return ScreenChild("hintDialogue") || ScreenChild("inventoryPopUp");
}

// Offers a press to the HUD if an item is held, then to the objects from the last to the first.
// The first object hit ends the walk even if it was not picked, so it shields what lies below;
// tutorial objects are the exception and let the walk go on. True means that the press was used
// up.
bool CPickableObjectGame::ScenePick(ObjectList& objects, const qlPoint& point)
{
    CHiddenObjectGameGUI* hud = CHiddenObjectGameGUI::Find();
    if (!hud)
    {
        return false;
    }
    qlPoint at = point;
    // The bar gets the press first while an item is held, so a click on it is not taken as a use
    // on the scene.
    if (hud->GetHeldItem() && hud->OnMouseDown(&at))
    {
        return true;
    }
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
    {
        qlCPickableObject* object = it->get();
        // Reset for each object, since the calls take the point by non-const pointer and may
        // change it.
        at = point;
        if (!object->HitTest(&at, 1))
        {
            continue;
        }
        const bool held = hud->GetHeldItem() != nullptr;
        const bool action = dynamic_cast<qlCActionObject*>(object) != nullptr;
        if (held && !action && !IsInventoryMaskObject(*object))
        {
            // A held item passes over plain layers to what lies below them.
            continue;
        }
        CTutorialController* tutorial = GetTutorialController();
        // The order matters: MarkFound changes the object, so it runs after the tutorial has
        // allowed the click. Without a tutorial controller nothing is picked.
        const bool picked = tutorial && tutorial->AllowClick(*object) && object->MarkFound(&at);
        if (picked)
        {
            NotifyListMasks(objects, *object);
            OnObjectFound(object, point);
        }
        else if (held && !action)
        {
            // The wrong item on a mask: it goes back to the bar with the refusal.
            hud->UseHeldItem(object, point, false);
        }
        if (!IsTutorialObject(*object))
        {
            return true;
        }
    }
    return false;
}

bool CPickableObjectGame::OnMouseDown(qlPoint* point)
{
    // An open dialogue or pop-up blocks presses on the scene.
    if (!point || IsDialogueOpen())
    {
        return false;
    }
    CHiddenObjectGameGUI* hud = CHiddenObjectGameGUI::Find();
    const CCursorSet* cursor = hud ? hud->GetCursorSet() : nullptr;
    // Rapid clicks pick nothing.
    if (!cursor || cursor->mode != CCursorSet::kCrazy)
    {
        if (ScenePick(GetObjects(), *point))
        {
            if (CTimer* timer = FindTimerWindow(); timer && GetPlatform())
            {
                // A press that the scene used counts as activity and moves the hint timer's last
                // use to now.
                timer->GetHintTimer().lastUse = static_cast<int>(GetPlatform()->GetTime());
            }
            return true;
        }
    }
    // Reached when nothing took the press, and also in the cursor's kCrazy mode, where ScenePick
    // is skipped but a held item is still sent back.
    OnSceneMouseDown(*point);
    if (hud && hud->GetHeldItem())
    {
        // A held item used on nothing goes back to the bar.
        hud->UseHeldItem(nullptr, *point, false);
        return true;
    }
    return false;
}

bool CPickableObjectGame::OnMouseUp(qlPoint* point)
{
    // Narrower than IsDialogueOpen: of the windows it looks for, just "Dialogue" blocks a release,
    // whatever its class.
    if (!point || ScreenChild("Dialogue"))
    {
        return false;
    }
    ObjectList& objects = GetObjects();
    for (auto object = objects.rbegin(); object != objects.rend(); ++object)
    {
        if ((*object)->HitTest(point, 1))
        {
            OnObjectClicked(object->get(), *point);
            return true;
        }
    }
    OnEmptyClick();
    return false;
}

bool CPickableObjectGame::OnMouseButton(qlPoint* /*point*/, int code)
{
    return code == 1 ? OnRightClick() : false;
}

bool CPickableObjectGame::OnKeyDown(int /*key*/)
{
    return false;
}

void CPickableObjectGame::LoadCutScenes(qlIWindowStyle* style)
{
    // Reads "cutScene", "cutScene2", "cutScene3" and so on up to the first empty value, so a gap
    // in the numbering hides the entries after it.
    for (int n = 1;; ++n)
    {
        const TString value =
            n == 1 ? style->GetString("cutScene") : style->GetString(TString::Printf("%s%d", "cutScene", n));
        if (value.IsEmpty())
        {
            break;
        }
        const int dash = value.FindChar(U'-');
        if (dash < 0)
        {
            QueueCutScene(value);
        }
        else if (value.Substr(dash + 1) == GetActName())
        {
            QueueCutScene(value.Substr(0, dash));
        }
    }
}

// The first act uses the base class's conversation; later ones use a name with the act added, such
// as "<level>-act2". Without a dialogue window the level completes directly, as no continuation
// would do it.
void CPickableObjectGame::ShowOutroConversation()
{
    if (GetActName() == "act1")
    {
        CGameWindow::ShowOutroConversation();
        return;
    }
    CConversationWindow* dialogue = FindDialogueWindow();
    if (!dialogue)
    {
        CompleteLevel();
        return;
    }
    dialogue->SetConversationName(TString::Printf("%s-%s", GetLevelName().c_str(), GetActName().c_str()));
    dialogue->ResetPage();
    dialogue->SetContinuation(std::make_unique<FncLevelComplete>(this));
    dialogue->Start();
}

void CPickableObjectGame::BeginAct()
{
    // Makes a second request harmless, such as a conversation ending after BeginAtOnce has already
    // started the act.
    if (m_actBegun)
    {
        return;
    }
    m_actBegun = true;
    FncLevelBegin(this).Invoke();
}

void CPickableObjectGame::BeginAtOnce()
{
    BeginAct();
    SetFirstDrawPending(false);
    if (!IsResumed())
    {
        FadeToNext(true, false);
    }
}

// Returns true when the act has begun on return, and false when its start is left to the end of
// the conversation. An act already started skips the conversation.
bool CPickableObjectGame::ShowIntroConversation()
{
    if (IsActStarted())
    {
        BeginAtOnce();
        return true;
    }
    CConversationWindow* dialogue = FindDialogueWindow();
    if (!dialogue)
    {
        Log(TString::Printf("CPickableObjectGame: no Dialogue window for %s; the level begins at once",
                            GetLevelName().c_str()));
        BeginAtOnce();
        return true;
    }
    const TString name = GetActName() == "act1"
                             ? TString::Printf("%s-pre", GetLevelName().c_str())
                             : TString::Printf("%s-%s-pre", GetLevelName().c_str(), GetActName().c_str());
    dialogue->SetConversationName(name);
    dialogue->ResetPage();
    // The continuation is set before Start, so it is in place however soon the conversation ends.
    dialogue->SetContinuation(std::make_unique<FncActBegin>(this));
    dialogue->Start();
    // Just a fresh start in subscene 0 waits for the conversation. Otherwise play begins at once
    // with the conversation open, and FncActBegin later finds the act begun.
    if (GetSubScene() == 0 && !IsResumed())
    {
        return false;
    }
    BeginAtOnce();
    return true;
}

void CPickableObjectGame::ResumePlay()
{
    // A re-armed level begins its next act anew.
    m_actBegun = false;
    RestartScene();
    // Enters the current subscene again after the restart instead of going back to subscene 0.
    EnterSubScene(GetSubScene());
}

void CPickableObjectGame::OnLevelStart()
{
    // The player state is reloaded before the carried items are restored to this window.
    ReloadPlayerState();
    RestoreCarriedItems(*this);
}

void CPickableObjectGame::OnSceneRestarting()
{
    // The HUD is looked up on each restart and may be absent, in which case there is no bar to
    // clear.
    if (CHiddenObjectGameGUI* hud = CHiddenObjectGameGUI::Find())
    {
        hud->ClearBar();
    }
}

void CPickableObjectGame::ApplyLayeredEffects(const TString& scene, const TString& act)
{
    CGameWindow::ApplyLayeredEffects(scene, act);
}

void CPickableObjectGame::ShowMainBackground(const std::shared_ptr<qlITexture>& texture)
{
    // The game window is its own engine window; the picture window holding it shows the scene.
    TWindow* parent = GetComponent()->GetParent();
    // The cast below is valid just for a TImage, so with another kind of parent the background
    // stays as it is.
    if (parent && parent->IsKindOf(TImage::ClassId()))
    {
        qlCImageKV(static_cast<TImage*>(parent)).SetTexture(texture, 1.0f);
    }
}

} // namespace HV50
