/*
 * Leads the player through a scene's tutorial spots, one at a time. The constructor gathers the
 * spots of the current sub-scene into m_steps and hides them; Update moves m_cursor past finished
 * ones and shows the next after an idle spell, while AllowClick refuses clicks that miss the step
 * on show. The steps are bare pointers into the scene's object list, so Refresh has to follow a
 * rebuild of that list before they are used again.
 */
#include "game/adventure/CTutorialController.h"

#include "game/adventure/CHiddenObjectGameGUI.h"
#include "game/adventure/CPickableScene.h"
#include "game/adventure/PlatformTime.h"
#include "game/adventure/SceneObjectFactory.h"
#include "game/adventure/SceneObjectNames.h"
#include "game/adventure/qlCTutorialObject.h"
#include "game/app/CGameApplication.h"
#include "game/app/GameStartup.h"
#include "game/app/GameStrings.h"
#include "game/framework/FrameworkServices.h"
#include "game/framework/qlIPrefsDB.h"
#include "game/framework/qlIScreen.h"
#include "game/framework/qlISprite.h"
#include "game/framework/qlIWindowManager.h"

#include <algorithm>

namespace HV50
{
namespace
{

constexpr char kTutorialMode[] = "tutorialMode";
constexpr char kTutorialEnable[] = "tutorialEnable";

// Null without an application or a preferences store; callers then skip reading or saving.
qlIPrefsDB* Preferences()
{
    CGameApplication* game = GetGameApplication();
    return game ? game->GetPrefsDB().get() : nullptr;
}

bool ScreenHasChild(const char* name)
{
    qlIWindowManager* windows = GetWindowManager();
    const std::shared_ptr<qlIScreen> screen = windows ? windows->GetScreen() : nullptr;
    const std::shared_ptr<qlCWindowKV> child = screen ? screen->GetChild(name) : nullptr;
    return child && child->GetEngineWindow();
}

// Whether the name carries one of the exit markers.
bool IsNavigationName(const TString& name)
{
    // Looked up on the first call and kept; without that row no name counts as an exit.
    static const SceneObjectKind* const exits = FindSceneObjectKind("navN-");
    if (!exits)
    {
        return false;
    }
    for (const char* marker : exits->markers)
    {
        if (ContainsMarker(name, marker))
        {
            return true;
        }
    }
    return false;
}

// Steps are hidden until the controller shows them.
void HideStep(CPickableScene& scene, qlCTutorialObject& step)
{
    if (const std::shared_ptr<qlISprite>& sprite = step.GetSprite())
    {
        if (const std::shared_ptr<qlISprite> parent = scene.GetSceneSprite())
        {
            parent->RemoveChild(sprite);
        }
        // Update and AllowClick take the enabled flag to mean on show, so it drops along with the
        // sprite.
        step.SetEnabled(false);
    }
}

} // namespace

CTutorialController::CTutorialController(CPickableScene& scene, ObjectList& objects) : m_scene(scene)
{
    CollectSteps(objects, true);
    m_cursor = 0;
    // Bound even when the mode is off, so a script can still switch it on. The lambda holds this,
    // so the binding must not outlive the controller.
    m_tutorialEnable.Bind(kTutorialEnable, [this] { Enable(); });
    if (qlIPrefsDB* prefs = Preferences(); prefs && prefs->GetInt(kTutorialMode, 0, prefs->GetCurrentUser()) == 1)
    {
        m_enabled = true;
        m_active = true;
    }
}

CTutorialController::~CTutorialController()
{
    m_tutorialEnable.Release();
    CLuaGlobalHandle::Clear(kTutorialEnable);
    if (qlIPrefsDB* prefs = Preferences())
    {
        // Stores m_enabled, not m_active, so a tutorial that is merely paused comes back switched
        // on.
        prefs->SetInt(kTutorialMode, m_enabled ? 1 : 0, prefs->GetCurrentUser(), true);
    }
}

// The order of the object list becomes the order of showing. Inactive steps are left out at
// construction but kept by Refresh, which passes activeOnly as false.
void CTutorialController::CollectSteps(ObjectList& objects, bool activeOnly)
{
    m_steps.clear();
    const std::uint16_t subScene = m_scene.GetCurrentSubScene();
    for (const auto& object : objects)
    {
        auto* step = dynamic_cast<qlCTutorialObject*>(object.get());
        if (!step || step->IsFound() || (activeOnly && !step->IsActive()) || step->GetSubScene() != subScene)
        {
            continue;
        }
        m_steps.push_back(step);
        HideStep(m_scene, *step);
    }
}

qlCTutorialObject* CTutorialController::GetCurrentStep() const
{
    return m_cursor < m_steps.size() ? m_steps[m_cursor] : nullptr;
}

void CTutorialController::SetTimes(std::uint32_t now)
{
    m_lastFreeTime = now;
    m_lastBusyTime = now;
}

void CTutorialController::SetActive(bool on)
{
    if (!m_enabled)
    {
        return;
    }
    m_active = on;
    if (on)
    {
        // Restarts the idle wait, so resuming does not bring up a new step at once.
        m_lastBusyTime = PlatformNow();
        return;
    }
    if (qlCTutorialObject* step = GetCurrentStep(); step && step->IsEnabled())
    {
        step->Dismiss();
    }
}

void CTutorialController::Enable()
{
    m_enabled = true;
    SetActive(true);
}

// Changes state as well as answering: a dialogue on screen keeps pushing the busy time forward.
// With the busy time at 10000, 13000 is still too early and 13001 is idle. The unsigned difference
// stays right when the clock wraps past zero.
bool CTutorialController::IsIdle()
{
    const std::uint32_t now = PlatformNow();
    if (ScreenHasChild("tutorialDialogue") || ScreenHasChild("Dialogue"))
    {
        m_lastBusyTime = now;
        return false;
    }
    m_lastFreeTime = now;
    return now - m_lastBusyTime > kIdleDelayMs;
}

void CTutorialController::Update()
{
    // IsIdle is tested last, so a paused or finished tutorial leaves both times alone.
    if (!m_active || m_cursor >= m_steps.size() || !IsIdle())
    {
        return;
    }
    // A step on show waits for what it points at, its text read or not: the next one follows it.
    if (m_steps[m_cursor]->IsEnabled())
    {
        return;
    }
    m_lastBusyTime = PlatformNow();
    // Running off the end leaves no current step, and Update then returns early until Refresh
    // collects again.
    while (m_cursor < m_steps.size() && (m_steps[m_cursor]->IsFound() || m_steps[m_cursor]->WasShown()))
    {
        ++m_cursor;
    }
    if (qlCTutorialObject* step = GetCurrentStep())
    {
        step->Show(m_scene);
    }
}

bool CTutorialController::IsNavigationStepTarget(qlCTutorialObject& step, qlCPickableObject& object)
{
    return IsNavigationName(object.GetName()) && object.MatchesLayerName(step.GetName()) &&
           object.MatchesLayerName(object.GetName());
}

bool CTutorialController::AllowClick(qlCPickableObject& object)
{
    if (dynamic_cast<qlCTutorialObject*>(&object))
    {
        return true;
    }
    qlCTutorialObject* step = GetCurrentStep();
    if (step && step->IsEnabled())
    {
        const TString target = NameSegment(1, step->GetName());
        // Compares the first segment of the clicked name, or the next one when the first contains
        // "scn". Containment is enough: a step target "key" accepts a clicked "key2". An exit may
        // match by the step's whole name instead.
        TString clicked = NameSegment(0, object.GetName());
        if (clicked.Find("scn") >= 0)
        {
            clicked = NameSegment(1, object.GetName());
        }
        if (!IsNavigationStepTarget(*step, object) && clicked.Find(target) < 0)
        {
            return false;
        }
        step->Dismiss();
        return true;
    }
    m_lastBusyTime = PlatformNow();
    // With no step on show, an unprompted click settles every step it matches, not just the
    // current one.
    for (qlCTutorialObject* each : m_steps)
    {
        CheckStep(*each, object);
    }
    return true;
}

void CTutorialController::CheckStep(qlCTutorialObject& step, qlCPickableObject& object)
{
    // Adds the dash that ends a layer marker, except for the two sub names. So "req" becomes
    // "req-", and an object matching "pick-" settles that step too.
    TString target = NameSegment(1, step.GetName());
    if (target != GameStrings::kSub && target != GameStrings::kSubH)
    {
        target += "-";
    }
    bool done = object.MatchesLayerName(target);
    if (!done && target == "req-")
    {
        done = object.MatchesLayerName("pick-");
    }
    if (done)
    {
        step.Dismiss();
    }
}

void CTutorialController::Refresh(ObjectList& objects)
{
    // The place is counted from the end, since found steps drop out on collecting. With 5 steps
    // and the cursor at 3, 2 remain; if 4 are collected now, the cursor goes to 2. Fewer than 2
    // puts it at 0, and a finished list stays finished. Only the number of old steps is used, as
    // their objects may be gone.
    const std::size_t fromEnd = m_steps.size() - std::min(m_cursor, m_steps.size());
    CollectSteps(objects, false);
    m_cursor = m_steps.size() > fromEnd ? m_steps.size() - fromEnd : 0;
    if (qlCTutorialObject* step = GetCurrentStep(); step && m_active)
    {
        step->OnPick(m_scene.GetSceneSprite(), true, m_scene.GetActName());
    }
}

void CTutorialController::OnHintUsed()
{
    for (qlCTutorialObject* step : m_steps)
    {
        if (!step->MatchesTutorialKind(GameStrings::kHint))
        {
            continue;
        }
        // Update passes over found steps and CollectSteps leaves them out, so a hint step that has
        // not had its turn is settled as well.
        step->SetFound(true);
        if (const std::shared_ptr<qlISprite>& sprite = step->GetSprite())
        {
            sprite->SetVisible(false);
            if (const std::shared_ptr<qlISprite> parent = m_scene.GetSceneSprite())
            {
                parent->RemoveChild(sprite);
            }
        }
        step->SetEnabled(false);
        if (CHiddenObjectGameGUI* hud = CHiddenObjectGameGUI::Find())
        {
            hud->CloseTutorialDialogue();
        }
        step->MarkShown();
    }
}

void CTutorialController::OnStepRead()
{
    // A step at the hint lamp asks nothing of the scene: read, it is done and guards no clicks.
    qlCTutorialObject* step = GetCurrentStep();
    if (step && step->IsEnabled() && step->MatchesTutorialKind(GameStrings::kHint))
    {
        step->Dismiss();
    }
}

void CTutorialController::DrawStep()
{
    if (qlCTutorialObject* step = GetCurrentStep())
    {
        step->UpdatePulse();
    }
}

} // namespace HV50
