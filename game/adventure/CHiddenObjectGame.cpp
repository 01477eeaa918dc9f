/*
 * Runs a hidden-object level frame by frame. A find starts a pick effect, and a trail if its label
 * is on the list; Draw then advances the effects and tests whether the sub-scene or level is done.
 * The list of running effects ties these together: while it has entries the window counts as busy,
 * a list scene keeps its find list, and the progress test waits unless the scene is forced empty.
 * The HUD is a separate window, looked up by name when needed, so its absence has to be handled.
 * Finds reach it through RefreshList, which rebuilds its labels.
 */
#include "game/adventure/CHiddenObjectGame.h"

#include "core/base/Log.h"
#include "game/adventure/CEphemeralMovingSprite.h"
#include "game/adventure/CHiddenObjectGameGUI.h"
#include "game/adventure/CTutorialController.h"
#include "game/adventure/CNewInventoryShow.h"
#include "game/adventure/CursorChoice.h"
#include "game/adventure/InventoryItemAccess.h"
#include "game/adventure/PlatformTime.h"
#include "game/adventure/SceneObjectKinds.h"
#include "game/adventure/SubSceneDialogues.h"
#include "game/adventure/qlCActionObject.h"
#include "game/adventure/qlCHints.h"
#include "game/adventure/qlCPickableObject.h"
#include "game/app/CCursorSet.h"
#include "game/app/CGameApplication.h"
#include "game/app/CTimer.h"
#include "game/app/GameStartup.h"
#include "game/framework/FrameworkServices.h"
#include "game/framework/qlCMessageKV.h"
#include "game/framework/qlIEngineFactory.h"
#include "game/framework/qlIPlatform.h"
#include "game/framework/qlIRenderer.h"
#include "game/framework/qlIScreen.h"
#include "game/framework/qlISprite.h"
#include "game/framework/qlIStringTable.h"
#include "game/framework/qlIWindowManager.h"

#include <algorithm>

namespace HV50
{

namespace
{

constexpr char kTrailEffect[] = "fx/hints/hinttrail.lua";
constexpr int kMaxClickCount = 12;

bool ScreenHas(const char* name)
{
    qlIWindowManager* windows = GetWindowManager();
    const std::shared_ptr<qlIScreen> screen = windows ? windows->GetScreen() : nullptr;
    const std::shared_ptr<qlCWindowKV> child = screen ? screen->GetChild(name) : nullptr;
    // A binding can exist without an engine window behind it, so both are tested. A missing window
    // manager or screen also counts as absent.
    return child && child->GetEngineWindow();
}

} // namespace

// The new-item show takes its item pictures from beside this scene's picture.
CHiddenObjectGame::CHiddenObjectGame() : m_newItemShow(std::make_unique<CNewInventoryShow>(this)) {}

CHiddenObjectGame::~CHiddenObjectGame()
{
    // The HUD can outlive this window and holds a plain pointer to it, so that link is cut first.
    CHiddenObjectGameGUI::ForgetGame(this);
    // Only the items' flags: the HUD on screen now may already belong to the next level, and its
    // bar must not take objects that die with this window. The saved flags carry the items on.
    FlushPickEffects(false);
    // In a list scene CheckProgress makes this call after the show has closed. A window that dies
    // while the show is still open makes it here, before the progress is saved.
    if (m_newItemShow && m_newItemShow->IsActive())
    {
        FindHOGOpener(true);
    }
    // Saved after the flush, so that the in-inventory flags set there are part of it. The effects
    // are cleared last because the flush reads them.
    SaveProgress();
    ClearPickEffects();
}

TWindow* CHiddenObjectGame::Create()
{
    return new CHiddenObjectGame();
}

// The address of Create serves as the class's identity: it is unique to the class and needs no
// table of ids.
const void* CHiddenObjectGame::ClassId()
{
    return reinterpret_cast<const void*>(&CHiddenObjectGame::Create);
}

bool CHiddenObjectGame::IsKindOf(const void* classId) const
{
    return classId == ClassId() || classId == qlCWindowKV::ClassId() || classId == TWindow::ClassId();
}

// --- lifecycle ---------------------------------------------------------------------------------

void CHiddenObjectGame::Init(qlIWindowStyle* style)
{
    CPickableObjectGame::Init(style);
    const std::shared_ptr<qlCWindowKV> grandparent = GetGrandparent();
    GetWindowManager()->RunLuaString(grandparent, "ReadFile('scripts/hiddenGUI.lua')");
    TWindow* hud = grandparent ? grandparent->GetChild("HiddenGUI")->GetEngineWindow() : nullptr;
    if (hud && hud->IsKindOf(CHiddenObjectGameGUI::ClassId()))
    {
        auto* gui = static_cast<CHiddenObjectGameGUI*>(hud);
        // The game is set before the cursor set is made, because CreateCursorSet takes the game as
        // owner when there is one and falls back to the HUD itself. A HUD that already has a
        // cursor set keeps it.
        gui->SetGame(this);
        if (!gui->GetCursorSet())
        {
            gui->CreateCursorSet();
        }
    }
    else
    {
        Log(TString::Printf("CHiddenObjectGame: scripts/hiddenGUI.lua made no HiddenGUI for %s",
                            GetLevelName().c_str()));
    }
    Animate(0, 1);
}

void CHiddenObjectGame::PostChildrenInit(qlIWindowStyle* style)
{
    SetSize(1024, 768);
    qlIEngineFactory* factory = GetEngineFactory();
    // The two layers are made first because the hint state and the pick trail below are
    // constructed with them.
    m_hintLayer = factory->CreateSpriteFromTexture(factory->CreateTexture(0, 0), 1);
    m_trailLayer = factory->CreateSprite();
    m_hintState = std::make_unique<CHintState>(m_hintLayer, GetAnimClock());
    m_pickTrail = std::make_unique<CEphemeralMovingSprite>(factory->CreateFxSprite(kTrailEffect, 1),
                                                           m_trailLayer, GetAnimClock());
    CPickableObjectGame::PostChildrenInit(style);
}

void CHiddenObjectGame::Draw()
{
    // OnMessage only sets the flag, and the dialogue opens here on the next frame. The flag is
    // cleared even when the HUD or string table is missing, so one request is not tried again each
    // frame.
    if (m_noHints)
    {
        CHiddenObjectGameGUI* hud = CHiddenObjectGameGUI::Find();
        qlIPlatform* platform = GetPlatform();
        if (hud && platform && platform->CreateStringTable())
        {
            hud->ShowHintDialogue(platform->CreateStringTable()->GetString("noHints"));
        }
        m_noHints = false;
    }
    CPickableObjectGame::Draw();
    // Runs before UpdatePickEffects, so an effect that ends in this frame still holds the progress
    // test back. The next frame is the first that can pass it.
    CheckProgress();
    if (m_pickTrail)
    {
        m_pickTrail->Update();
    }
    if (CEphemeralSprite* sparkle = m_hintState ? m_hintState->GetSparkle() : nullptr)
    {
        sparkle->Update();
    }
    qlIRenderer* renderer = GetRenderer();
    const bool began = renderer && renderer->Begin2d();
    // Its destructor runs when Draw returns, after UpdatePickEffects has drawn the fading sprites,
    // and closes the 2D block only if this call opened it.
    struct EndBlock
    {
        qlIRenderer* renderer;
        bool began;
        ~EndBlock()
        {
            if (began)
            {
                renderer->End2d();
            }
        }
    } end{renderer, began};
    UpdatePickEffects();
}

// --- level-window refinements -----------------------------------------------------------------

void CHiddenObjectGame::OnFocusGained()
{
    qlIRenderer* renderer = GetRenderer();
    CGameApplication* game = GetGameApplication();
    CHiddenObjectGameGUI* hud = CHiddenObjectGameGUI::Find();
    // The cursor choice depends on what lies under the pointer, so it is worked out again at the
    // present position without waiting for a mouse move. While a frame is being drawn it is left
    // alone.
    if (hud && game && !(renderer && renderer->IsDrawing()))
    {
        UpdateCursor(*hud, *this, game->GetPointerPosition());
    }
}

void CHiddenObjectGame::OnLevelBegin()
{
    RefreshList();
}

void CHiddenObjectGame::ResumePlay()
{
    // Items whose effect still runs go onto the bar before the effects are dropped, since the
    // flush finds them through that list.
    FlushPickEffects(true);
    ClearPickEffects();
    CPickableObjectGame::ResumePlay();
}

void CHiddenObjectGame::OnPause()
{
    if (qlIPlatform* platform = GetPlatform())
    {
        platform->ShowSystemCursor(true);
    }
    // The cursor set hides the system pointer again on its first update after the pause.
    CHiddenObjectGameGUI* hud = CHiddenObjectGameGUI::Find();
    if (CCursorSet* cursor = hud ? hud->GetCursorSet() : nullptr)
    {
        cursor->modeChanged = true;
    }
}

void CHiddenObjectGame::OnLevelStart()
{
    RefreshList();
    CPickableObjectGame::OnLevelStart();
    // Drops a request left from before the start, so the first frame does not open the no-hints
    // dialogue.
    m_noHints = false;
}

// --- scene-window refinements -----------------------------------------------------------------

bool CHiddenObjectGame::IsDialogueOpen()
{
    return ScreenHas("inventoryPopUp") || CPickableObjectGame::IsDialogueOpen();
}

bool CHiddenObjectGame::IsIdle()
{
    return !ScreenHas("keyitems") && !ScreenHas("fadeDialog") &&
           !(m_newItemShow && m_newItemShow->IsActive());
}

bool CHiddenObjectGame::IsBusy()
{
    // A running pick effect counts as busy here but not in IsIdle, which looks only at the
    // key-items window, the fade dialog and the new-item show.
    return !m_pickEffects.empty() || !IsIdle();
}

// Called by the HUD from its PostDraw, inside the 2D block opened there. Later calls draw over
// earlier ones: the hint layer, then the trail, then the hints' overlay.
void CHiddenObjectGame::DrawHintLayer()
{
    if (m_hintLayer)
    {
        m_hintLayer->Draw();
    }
    if (m_trailLayer)
    {
        m_trailLayer->Draw();
    }
    if (qlCHints* hints = qlCHints::FindOnScreen())
    {
        hints->DrawOverlay();
    }
}

void CHiddenObjectGame::SaveSubSceneDialogues(TString& progress)
{
    SubSceneDialogues::Append(progress, m_playedDialogues);
}

void CHiddenObjectGame::LoadSubSceneDialogues(const TString& progress)
{
    m_playedDialogues = SubSceneDialogues::Read(progress);
}

void CHiddenObjectGame::PlaySubSceneDialogue(int n)
{
    // Zero is the main scene, which has no dialogue of this kind. A number already in the list has
    // been played, and the list is saved with the progress, so it stays played after a reload.
    if (n == 0 || std::find(m_playedDialogues.begin(), m_playedDialogues.end(), n) != m_playedDialogues.end())
    {
        return;
    }
    CConversationWindow* dialogue = FindDialogueWindow();
    if (!dialogue)
    {
        return;
    }
    // Recorded once the window is found, so a failed lookup leaves the number free for the next
    // visit. For level attic and n = 3 the conversation is attic-sub3.
    m_playedDialogues.push_back(n);
    dialogue->SetConversationName(TString::Printf("%s-sub%d", GetLevelName().c_str(), n));
    dialogue->ResetPage();
    // The same window also serves the intro and outro, so a continuation left from them is
    // removed. Otherwise closing this dialogue could begin or complete the level again.
    dialogue->SetContinuation(nullptr);
    dialogue->Start();
}

void CHiddenObjectGame::OnEnterSubScene(int n)
{
    PlaySubSceneDialogue(n);
    RefreshList();
    if (m_hintState)
    {
        m_hintState->Reset();
    }
}

void CHiddenObjectGame::RebuildScene()
{
    // Inside a frame the device is whole and a second frame cannot begin; outside one, a frame
    // that cannot begin means the device is still lost, and the next draw tries again.
    qlIRenderer* renderer = GetRenderer();
    if (renderer && !renderer->IsDrawing())
    {
        if (!renderer->BeginDraw())
        {
            return;
        }
        renderer->EndDraw();
    }
    // The effects hold plain pointers to scene objects and so go before the scene is reloaded.
    // They also go before RefreshList, because a running effect alone would keep the find list on
    // the bar.
    ClearPickEffects();
    RefreshList();
    if (m_newItemShow && m_newItemShow->IsActive())
    {
        m_newItemShow->Stop();
    }
    ReloadScene(false, false, false);
    // Reached only after the reload. The early return above leaves the rebuilding flag as it is,
    // which is what lets a later draw try again.
    SetRebuilding(false);
}

// --- HUD list and cursor ----------------------------------------------------------------------

bool CHiddenObjectGame::ShowsFindList()
{
    if (!IsListFlagSet())
    {
        return false;
    }
    // The last finds' labels fade out before the bar comes back.
    if (!m_pickEffects.empty())
    {
        return true;
    }
    // The range is half-open: the last index itself is not tested. One active list object still to
    // be found is enough to keep the list.
    for (std::size_t i = GetRangeFirst(); i < GetRangeLast(); ++i)
    {
        qlCPickableObject& object = *GetObjects()[i];
        if (object.IsListItem() && object.IsActive() && !object.IsFound())
        {
            return true;
        }
    }
    return false;
}

void CHiddenObjectGame::RefreshList()
{
    CHiddenObjectGameGUI* hud = CHiddenObjectGameGUI::Find();
    if (!hud)
    {
        return;
    }
    // The mode is set first because FillList does nothing outside list mode. In item mode the call
    // therefore leaves the bar without labels once ClearList has run.
    hud->SetListMode(ShowsFindList());
    // Cleared in both cases: filling adds to the labels there are.
    hud->ClearList();
    hud->FillList(GetObjects(), GetRangeFirst(), GetRangeLast());
}

void CHiddenObjectGame::OnSceneMouseDown(const qlPoint& /*point*/)
{
    CHiddenObjectGameGUI* hud = CHiddenObjectGameGUI::Find();
    CCursorSet* cursor = hud ? hud->GetCursorSet() : nullptr;
    if (!cursor)
    {
        return;
    }
    // Each press renews the time, but the count stops at 12 however fast the clicks come.
    cursor->clickTime = PlatformNow();
    if (cursor->clickCount < kMaxClickCount)
    {
        ++cursor->clickCount;
    }
}

// --- window hooks -----------------------------------------------------------------------------

bool CHiddenObjectGame::OnMouseLeave()
{
    CHiddenObjectGameGUI* hud = CHiddenObjectGameGUI::Find();
    if (CCursorSet* cursor = hud ? hud->GetCursorSet() : nullptr)
    {
        ApplyCursorChoice(*cursor, {CCursorSet::kDefault, CCursorSet::kNoDirection});
    }
    return true;
}

bool CHiddenObjectGame::OnMouseMove(qlPoint* point)
{
    if (CHiddenObjectGameGUI* hud = CHiddenObjectGameGUI::Find(); hud && point)
    {
        hud->OnMouseMove(*point);
    }
    return false;
}

bool CHiddenObjectGame::OnKeyUp(int key)
{
    // The qualified call runs the CGameWindow version directly and passes over an override in a
    // class between the two.
    return CGameWindow::OnKeyUp(key);
}

bool CHiddenObjectGame::OnMessage(std::shared_ptr<qlCMessageKV> message)
{
    if (!message || message->GetName() != "ShowHint")
    {
        return false;
    }
    if (CTutorialController* tutorial = GetTutorialController())
    {
        tutorial->OnHintUsed();
    }
    if (m_hintState)
    {
        // ShowHint returning false means no hint could be shown. The flag then makes the next Draw
        // open the dialogue, and it is also this method's result, so true stands for a request
        // that found nothing.
        m_noHints = !m_hintState->ShowHint(GetObjects(), GetRangeFirst(), GetRangeLast());
    }
    return m_noHints;
}

// --- found objects ----------------------------------------------------------------------------

void CHiddenObjectGame::OnObjectFound(qlCPickableObject* object, const qlPoint& point)
{
    if (!object)
    {
        return;
    }
    CHiddenObjectGameGUI* hud = CHiddenObjectGameGUI::Find();
    qlPoint label;
    // The trail needs the label's place, so it is started before RefreshList below destroys and
    // rebuilds the labels. Without a HUD or a matching label the find simply has no trail.
    if (!IsKeyObject(*object) && !IsBonusObject(*object) && hud && m_pickTrail &&
        hud->GetListLabelCentre(object->GetListName(), label))
    {
        m_pickTrail->Start(point);
        m_pickTrail->SetTarget(label);
    }
    if (!IsNavigationObject(*object) && !IsInventoryMaskObject(*object))
    {
        StartPickEffect(*object);
    }
    RefreshList();
}

void CHiddenObjectGame::StartPickEffect(qlCPickableObject& object)
{
    // The effect keeps a plain pointer to the object, so it must be gone before the object is. Its
    // start time comes from the same clock that UpdatePickEffects reads.
    m_pickEffects.push_back(std::make_unique<SPickEffect>(&object, PlatformNow()));
    if (object.GetSprite())
    {
        object.GetSprite()->SetVisible(true);
    }
    if (IsInventoryObject(object))
    {
        QueueNewItem(object);
    }
}

void CHiddenObjectGame::QueueNewItem(qlCPickableObject& object)
{
    // In a list scene the items wait: ShowFoundItems presents them together at the end.
    if (IsListFlagSet() || !m_newItemShow)
    {
        return;
    }
    m_newItemShow->Queue(&object);
    // The item is queued before this test, so ShowNext has something to show. When a show is
    // already running, the item just joins its queue.
    if (!m_newItemShow->IsActive())
    {
        m_newItemShow->SetActive(true);
        CTimer* timer = FindTimerWindow();
        m_newItemShow->ShowNext(timer ? static_cast<std::uint32_t>(timer->GetTotal()) : PlatformNow());
    }
    AddToInventoryPanel(object);
}

void CHiddenObjectGame::UpdatePickEffects()
{
    // One time is read for the whole pass, so effects started together stay in step.
    const std::uint32_t now = PlatformNow();
    CHiddenObjectGameGUI* hud = CHiddenObjectGameGUI::Find();
    for (auto it = m_pickEffects.begin(); it != m_pickEffects.end();)
    {
        SPickEffect& effect = **it;
        qlCPickableObject& object = *effect.object;
        if (effect.IsRunning(now))
        {
            const float alpha = effect.AlphaAt(now);
            qlCColourKV colour = object.GetSprite() ? object.GetSpriteColour() : qlCColourKV();
            colour.a = alpha;
            if (object.GetSprite())
            {
                object.SetSpriteColour(colour);
                object.SetSpriteScale(effect.ScaleAt(now));
                object.GetSprite()->Draw();
            }
            if (hud)
            {
                // The label is darkened, not made transparent: with alpha 0.25 it gets the colour
                // (0.25, 0.25, 0.25) and stays opaque.
                hud->SetListLabelColour(object.GetListName(), qlCColourKV(alpha, alpha, alpha, 1.0f));
            }
            ++it;
            continue;
        }
        if (object.GetSprite())
        {
            object.GetSprite()->SetVisible(false);
        }
        // The effect is erased before RefreshList so that the last one to end no longer keeps the
        // find list up. erase returns the next position, which is why this branch does not advance
        // the iterator itself.
        it = m_pickEffects.erase(it);
        RefreshList();
        hud = CHiddenObjectGameGUI::Find();
    }
}

// Leaves the effects in place; callers clear them afterwards. Restored items, used items and
// objects not yet found are passed over. ResumePlay sends the rest to the bar, while the
// destructor only sets their flags.
void CHiddenObjectGame::FlushPickEffects(bool toBar)
{
    for (const auto& effect : m_pickEffects)
    {
        qlCPickableObject& object = *effect->object;
        if (!IsInventoryObject(object) || IsRestoredInventoryObject(object) || !object.IsFound() ||
            IsUsedItem(object))
        {
            continue;
        }
        if (toBar)
        {
            AddToInventoryPanel(object);
        }
        else
        {
            MarkInInventory(object);
        }
    }
}

void CHiddenObjectGame::ClearPickEffects()
{
    m_pickEffects.clear();
}

// --- end of sub-scene and level ---------------------------------------------------------------

void CHiddenObjectGame::PauseTutorial()
{
    if (CTutorialController* tutorial = GetTutorialController())
    {
        tutorial->SetActive(false);
    }
}

bool CHiddenObjectGame::ShowFoundItems()
{
    std::vector<qlCPickableObject*> collected;
    for (std::size_t i = GetRangeFirst(); i < GetRangeLast(); ++i)
    {
        qlCPickableObject& object = *GetObjects()[i];
        if (!IsInventoryObject(object) || IsRestoredInventoryObject(object) || !object.IsFound() ||
            IsInInventory(object) || IsUsedItem(object))
        {
            continue;
        }
        // Items are compared by list name for the show but not for the bar: two finds both listed
        // as key give one entry in the show and two calls to AddToInventoryPanel.
        const bool duplicate = std::any_of(collected.begin(), collected.end(),
                                           [&](qlCPickableObject* other)
                                           { return other->GetListName() == object.GetListName(); });
        if (!duplicate)
        {
            collected.push_back(&object);
        }
        AddToInventoryPanel(object);
    }
    if (collected.empty() || !m_newItemShow)
    {
        return true;
    }
    m_newItemShow->ShowItems(collected);
    return false;
}

void CHiddenObjectGame::CheckProgress()
{
    bool showClosed = false;
    if (m_newItemShow && m_newItemShow->IsActive())
    {
        // Updated before the tests below, which return while the show is active. Placed after
        // them, the show would never be advanced and the level would wait for good.
        showClosed = m_newItemShow->Update();
    }
    // A forced empty scene skips these waits. In other scenes an effect, an open pop-up or a
    // completion already under way puts the decision off to a later frame.
    if (!IsForcedEmptyScene() &&
        (IsActDone() || !m_pickEffects.empty() || !IsIdle() || IsLevelCompleteLatched()))
    {
        return;
    }
    if (HasEnabledUnfinishedObject())
    {
        return;
    }
    if (!IsListFlagSet())
    {
        const bool levelDone = !HasUnfinishedObjects(false);
        // The main scene with work left elsewhere is not an end, so nothing happens. A sub-scene
        // without a find list goes on even when the level as a whole is unfinished.
        if (GetSubScene() == 0 && !levelDone)
        {
            return;
        }
        // With no active toggle left, play returns to scene 0. Unfinished objects there mean that
        // another act follows, so the level is re-armed instead of completed.
        if (!HasActiveHOGToggle())
        {
            SetSubSceneNumber(0);
            if (!levelDone)
            {
                ResumeAfterAct();
                return;
            }
        }
        PauseTutorial();
        if (!IsLevelCompleteLatched())
        {
            SetLevelCompleteLatch(true);
            ShowOutroConversation();
        }
        return;
    }
    // The first pass opens the pop-up and returns, and the following frames stop at the idle test.
    // In the frame where the show closes, showClosed skips ShowFoundItems, so the pop-up does not
    // open a second time. With nothing to show, the first pass goes straight on.
    if (!showClosed && !ShowFoundItems())
    {
        return;
    }
    FindHOGOpener(true);
    PauseTutorial();
    SetSubSceneNumber(0);
    // Objects left in other scenes send the player back to the main scene. If none are left, the
    // main scene is put up before the completion starts the outro over it.
    if (!HasUnfinishedObjects(false))
    {
        ShowMainSceneAtTheEnd();
        OnLuaLevelComplete();
        return;
    }
    EnterSubScene(0);
    if (m_hintState)
    {
        m_hintState->RestartSparkle();
    }
}

} // namespace HV50
