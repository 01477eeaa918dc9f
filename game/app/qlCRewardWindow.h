#pragma once

#include "core/base/TString.h"
#include "game/adventure/CConversationWindow.h"
#include "game/framework/qlCWindowKV.h"

#include <cstdint>
#include <memory>

namespace HV50
{

// The screen shown for a moment when a level is complete. After its delay and display time, or a
// press, it hides and hands over to the conversation window "Dialogue" of the screen (made by
// "scripts/dialogue.lua" when there is none), which plays the reward's conversation and then
// runs the level-complete continuation.
class qlCRewardWindow : public qlCWindowKV
{
public:
    // Its class id creates nothing: only subclasses are windows of their own.
    static TWindow* Create();
    static const void* ClassId();
    ~qlCRewardWindow() override;
    const char* GetClassName() const override { return "qlCRewardWindow"; }
    bool IsKindOf(const void* classId) const override;

    // Milliseconds to wait before the display time starts, and to display.
    virtual int GetDelay() { return 0; }
    virtual int GetDuration() { return 250; }

    // Stores the reward (the conversation's name), the level window and the continuation, which
    // the window hands over once; starts its per-frame update.
    void Setup(const TString& rewardName, qlCWindowKV* owner,
               std::unique_ptr<CConversationWindow::FncContinue> continuation);
    // True while the window is shown; false once it has handed over.
    bool Update() override;
    // A press anywhere on the screen while it is shown ends its display time: the next update
    // hands over.
    bool OnMouseDown(qlPoint* point) override;
    using qlCWindowKV::OnMouseDown;

    const TString& GetRewardName() const { return m_rewardName; }

private:
    void ListenToPresses(bool listen);
    void Finish();
    CConversationWindow* FindDialogue();

    std::unique_ptr<CConversationWindow::FncContinue> m_continuation;
    qlCWindowKV* m_owner = nullptr;
    int m_delay = 0;
    int m_duration = 0;
    std::uint32_t m_startTime = 0;
    TString m_rewardName;
};

} // namespace HV50
