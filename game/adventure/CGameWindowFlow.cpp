// The level's start (title, intro conversation, cut-scenes, fade-in, level begin) and end (outro
// conversation or reward screen, then the next level or a re-arm for the next act).
#include "game/adventure/CGameWindow.h"

#include "core/base/Log.h"
#include "core/ui/TLuaFunction.h"
#include "core/ui/TModalWindow.h"
#include "core/ui/TScript.h"
#include "core/ui/TWindowManager.h"
#include "core/ui/TWindowScript.h"
#include "game/adventure/LevelKeys.h"
#include "game/app/CDelayedButton.h"
#include "game/framework/FrameworkServices.h"
#include "game/framework/qlIScreen.h"
#include "game/framework/qlIWindowManager.h"

#include <lua.hpp>

namespace HV50
{
namespace
{

constexpr std::uint32_t kVisibleFlag = 0x200;

// Runs the text in the window system's script; errors are the script layer's to report.
void RunWindowSystemText(const TString& text)
{
    TWindowManager* windows = TWindowManager::Instance();
    TWindowScript* script = windows ? windows->GetWindowScript() : nullptr;
    if (!script)
    {
        Log(TString::Printf("CGameWindow: no window script to run %s", text.c_str()));
        return;
    }
    script->DoLuaString(text);
}

// Runs a text that waits (a dialog, a splash) in the window script's coroutine: at once when the
// coroutine waits for a message, else when it next does. Run nested in a call from the coroutine,
// its wait could not yield.
void RunInScriptLoop(const TString& text)
{
    TWindowManager* windows = TWindowManager::Instance();
    TWindowScript* script = windows ? windows->GetWindowScript() : nullptr;
    if (!script)
    {
        Log(TString::Printf("CGameWindow: no window script to run %s", text.c_str()));
        return;
    }
    // The chunk is compiled on the main state, not on the coroutine's own. luaL_loadstring leaves
    // one value on that stack: the compiled chunk, from which the command is then built, or an
    // error message, which has to be popped so that the stack stays balanced.
    lua_State* main = TScript::MainStateOf(script->GetState());
    if (luaL_loadstring(main, text.c_str()) != 0)
    {
        Log(TString::Printf("Lua error: %s", lua_tostring(main, -1)));
        lua_pop(main, 1);
        return;
    }
    TLuaFunction command(main);
    windows->OnScriptMessage(nullptr, &command);
}

// Walks the whole tree below the window. Other kinds of child keep their flags but are still
// descended into, since a delayed button may lie deeper, and null children are skipped.
void ShowDelayedButtons(TWindow& window, bool visible)
{
    for (auto it = window.GetChildren().Begin(); it != window.GetChildren().End(); ++it)
    {
        if (!*it)
        {
            continue;
        }
        if ((*it)->IsKindOf(CDelayedButton::ClassId()))
        {
            const std::uint32_t flags = (*it)->GetFlags();
            (*it)->SetFlags(visible ? flags | kVisibleFlag : flags & ~kVisibleFlag);
        }
        ShowDelayedButtons(**it, visible);
    }
}

} // namespace

// The latch keeps a level from completing twice: OnLuaLevelComplete and CompleteLevelTo return at
// once while it is set. Setting it also hides the delayed buttons of the surrounding dialog, and
// clearing it shows them again.
void CGameWindow::SetLevelCompleteLatch(bool latched)
{
    m_levelCompleteLatch = latched;
    if (TModalWindow* dialog = TWindow::GetModalParent())
    {
        ShowDelayedButtons(*dialog, !latched);
    }
}

void CGameWindow::StartLevel()
{
    CenterTitle();
    OnLevelStart();
    if (ShowIntroConversation())
    {
        m_cutScenes.clear();
        return;
    }
    ShowBlackCover();
    // With cut-scenes queued, the first one is started here and the method ends with the cover
    // still up. Without them the cover comes off and the reveal fade runs instead.
    if (!m_cutScenes.empty())
    {
        SetCutSceneVolume();
        PlayNextCutScene();
        m_firstDrawPending = false;
        return;
    }
    RemoveBlackCover();
    FadeToNext(true, false);
    m_firstDrawPending = false;
}

// The level begins through FncLevelBegin, which the dialogue holds as its continuation. For a
// level named attic the conversation is attic-pre, while the outro uses plain attic. Both paths
// return false, so StartLevel goes on to the cover, cut-scenes or fade.
bool CGameWindow::ShowIntroConversation()
{
    CConversationWindow* dialogue = FindDialogueWindow();
    if (!dialogue)
    {
        // Nothing could ever begin the level otherwise.
        Log(TString::Printf("CGameWindow: no Dialogue window for %s-pre; the level begins at once",
                            m_levelName.c_str()));
        FncLevelBegin(this).Invoke();
        return false;
    }
    dialogue->SetConversationName(TString::Printf("%s-pre", m_levelName.c_str()));
    dialogue->ResetPage();
    dialogue->SetContinuation(std::make_unique<FncLevelBegin>(this));
    dialogue->Start();
    return false;
}

// CompleteLevel is reached on both paths: through the continuation, or directly when there is no
// window, as the latch set by the callers would otherwise stay on with nothing to follow.
void CGameWindow::ShowOutroConversation()
{
    CConversationWindow* dialogue = FindDialogueWindow();
    if (!dialogue)
    {
        Log(TString::Printf("CGameWindow: no Dialogue window for %s; the level completes at once",
                            m_levelName.c_str()));
        CompleteLevel();
        return;
    }
    dialogue->SetConversationName(m_levelName);
    dialogue->ResetPage();
    dialogue->SetContinuation(std::make_unique<FncLevelComplete>(this));
    dialogue->Start();
}

CConversationWindow* CGameWindow::FindDialogueWindow()
{
    const auto find = []() -> CConversationWindow*
    {
        TWindow* found = GetWindowManager()->GetScreen()->GetChild("Dialogue")->GetEngineWindow();
        return found && found->IsKindOf(CConversationWindow::ClassId()) ? static_cast<CConversationWindow*>(found)
                                                                          : nullptr;
    };
    // The script is run only when the first search fails, so an existing window is reused. The
    // second search can fail too, and callers must handle null.
    if (CConversationWindow* dialogue = find())
    {
        return dialogue;
    }
    GetWindowManager()->RunLuaString(GetGrandparent(), "ReadFile('scripts/dialogue.lua')");
    return find();
}

void CGameWindow::OnLuaLevelComplete()
{
    if (m_levelCompleteLatch)
    {
        return;
    }
    SetLevelCompleteLatch(true);
    ShowOutroConversation();
}

// Skips the outro. The name is stored after the latch test, so a second call cannot change the
// target of a switch already under way.
void CGameWindow::CompleteLevelTo(const TString& name)
{
    if (m_levelCompleteLatch)
    {
        return;
    }
    SetLevelCompleteLatch(true);
    m_nextLevel = name;
    CompleteLevel();
}

void CGameWindow::CompleteLevel()
{
    // A next level means a switch: the timer window goes first, then the fade takes m_nextLevel as
    // its target. An empty name means the same level goes on with another act.
    if (!m_nextLevel.IsEmpty())
    {
        DestroyTimerWindow();
        FadeToNext(false, true);
        return;
    }
    Rearm();
}

void CGameWindow::ResumeAfterAct()
{
    Rearm();
}

void CGameWindow::Rearm()
{
    // The latch is cleared before ResumePlay, which subclasses override, so the new act can
    // complete the level again and the delayed buttons are back.
    SetLevelCompleteLatch(false);
    m_firstDrawPending = true;
    m_startPending = true;
    ResumePlay();
    m_resumed = true;
}

void CGameWindow::FncLevelBegin::Invoke()
{
    const std::shared_ptr<qlCWindowKV> title = GetWindowManager()->GetScreen()->GetChild("title");
    if (title->GetEngineWindow())
    {
        title->SetFlags(title->GetFlags() & ~kVisibleFlag);
    }
    // CreateTimerWindow leaves the timer paused, and this sets it running. The tutorial text opens
    // a dialog that waits, which is why it goes through RunInScriptLoop.
    StartTimer();
    if (m_window->m_showTutorial)
    {
        RunInScriptLoop("DisplayDialog { 'scripts/tutorial.lua' };");
    }
    m_window->OnLevelBegin();
}

void CGameWindow::FncLevelComplete::Invoke()
{
    m_window->CompleteLevel();
}

// Plays one entry per call and needs a non-empty queue, which StartLevel checks. The two style
// texts do not wait and run directly, but the splash does. Its name is copied into the text before
// the entry is popped.
void CGameWindow::PlayNextCutScene()
{
    RunWindowSystemText("NoAbortStyle={ parent=DefaultStyle, disableAbort=true, translate=true, allowInput=true }");
    RunWindowSystemText("SetDefaultStyle(NoAbortStyle)");
    // The name goes in as a quoted value: level data never becomes Lua code.
    const TString text = TString::Printf("DisplaySplash(%s, '', 1000 )", LuaQuoted(m_cutScenes.front()).c_str());
    m_cutScenes.pop_front();
    RunInScriptLoop(text);
}

} // namespace HV50
