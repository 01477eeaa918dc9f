/*
 * Times the reward screen and hands its continuation over once. Setup starts the clock and listens
 * for presses; Update lets the delay and then the display time run out and calls Finish, which
 * hides the window and gives the continuation to the conversation, or runs it directly where there
 * is none. The held continuation also marks that the handover is still due, so a press counts only
 * while it is there.
 */
#include "game/app/qlCRewardWindow.h"

#include "core/base/Log.h"
#include "core/ui/TWindowManager.h"
#include "game/framework/FrameworkServices.h"
#include "game/framework/qlIPlatform.h"
#include "game/framework/qlIScreen.h"
#include "game/framework/qlIWindowManager.h"

namespace HV50
{
namespace
{

constexpr std::uint32_t kVisible = 0x200;

std::uint32_t Now()
{
    return GetPlatform()->GetTime();
}

// Platform times wrap; spans between them are read as signed.
int Since(std::uint32_t start)
{
    // The unsigned difference survives the wrap: from a start of 0xFFFFFFF0 to a time of 0x10 it
    // is 0x20, so 32 milliseconds have passed.
    return static_cast<int>(Now() - start);
}

} // namespace

TWindow* qlCRewardWindow::Create()
{
    return nullptr;
}

const void* qlCRewardWindow::ClassId()
{
    return reinterpret_cast<const void*>(&qlCRewardWindow::Create);
}

bool qlCRewardWindow::IsKindOf(const void* classId) const
{
    return classId == ClassId() || qlCWindowKV::IsKindOf(classId);
}

qlCRewardWindow::~qlCRewardWindow()
{
    // The listener was registered as a plain pointer to this window, so it has to be withdrawn
    // before the object goes.
    ListenToPresses(false);
}

void qlCRewardWindow::ListenToPresses(bool listen)
{
    TWindowManager* windows = TWindowManager::Instance();
    if (!windows)
        return;
    if (listen)
        windows->AddMouseListener(this);
    else
        windows->RemoveMouseListener(this);
}

bool qlCRewardWindow::OnMouseDown(qlPoint* /*point*/)
{
    if (!m_continuation)
        return false;
    // With both times at zero the next Update falls through to Finish. The handover waits for that
    // call instead of running inside the mouse event.
    m_delay = 0;
    m_duration = 0;
    return true;
}

void qlCRewardWindow::Setup(const TString& rewardName, qlCWindowKV* owner,
                            std::unique_ptr<CConversationWindow::FncContinue> continuation)
{
    m_rewardName = rewardName;
    m_owner = owner;
    m_continuation = std::move(continuation);
    m_startTime = Now();
    Animate(0, 1);
    m_duration = GetDuration();
    m_delay = GetDelay();
    ListenToPresses(true);
}

bool qlCRewardWindow::Update()
{
    // With a delay of 100 and a duration of 250, the first update at 100 or later restarts the
    // clock, and the handover comes at the first update at least 250 after that restart. A delay
    // of 0 goes straight to the display time.
    if (m_delay != 0 && Since(m_startTime) >= m_delay)
    {
        m_delay = 0;
        m_startTime = Now();
    }
    if (m_delay != 0 || Since(m_startTime) < m_duration)
        return true;
    Finish();
    return false;
}

CConversationWindow* qlCRewardWindow::FindDialogue()
{
    TWindow* found = GetWindowManager()->GetScreen()->GetChild("Dialogue")->GetEngineWindow();
    return found && found->IsKindOf(CConversationWindow::ClassId()) ? static_cast<CConversationWindow*>(found)
                                                                      : nullptr;
}

void qlCRewardWindow::Finish()
{
    ListenToPresses(false);
    SetFlags(GetFlags() & ~kVisible);
    CConversationWindow* dialogue = FindDialogue();
    if (!dialogue && m_owner)
    {
        // The script runs against the window two levels above the level window. The lookup is then
        // repeated, because the script may still have left no conversation window.
        std::shared_ptr<qlCWindowKV> grandparent = m_owner->GetParent()->GetParent();
        GetWindowManager()->RunLuaString(grandparent, "ReadFile('scripts/dialogue.lua')");
        dialogue = FindDialogue();
    }
    if (!dialogue)
    {
        // Without a conversation the level still has to go on.
        Log(TString::Printf("qlCRewardWindow::Finish: no conversation window \"Dialogue\" for %s; the level "
                            "goes on without it",
                            m_rewardName.c_str()));
        // Moving the continuation into a local empties the member before the call, so nothing it
        // triggers can find it here and run it a second time.
        if (std::unique_ptr<CConversationWindow::FncContinue> continuation = std::move(m_continuation))
            continuation->Invoke();
        return;
    }
    dialogue->SetConversationName(m_rewardName);
    dialogue->SetContinuation(std::move(m_continuation));
    dialogue->ResetPage();
    dialogue->Start();
}

} // namespace HV50
