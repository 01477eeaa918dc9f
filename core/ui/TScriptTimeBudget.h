#pragma once

#include <atomic>
#include <cstdint>

namespace HV50
{

// The time one thread's script calls may take between two of its frames, all of them together and
// in whatever state they run, so that any number of calls that loop hold a frame up for one time
// limit, not for one each. The main loop begins each frame (BeginFrame); on a thread that has
// begun none, each outermost call has the whole budget to itself.
//
// The owning thread only notes where its outermost call begins and ends. The script limits'
// watcher takes the time, at its looks and on its clock (TScriptLimits::SetClock): a look that
// finds the thread in a script call, as the look before did in the same frame, charges the time
// between them to the frame. Once the frame has used the budget, the running calls are stopped,
// and every call that starts later in the frame is stopped at its first instruction.
//
// Lasts as long as its thread and is never destroyed, so that it outlives the thread's states.
class TScriptTimeBudget
{
public:
    // How the thread's running call stands at a look.
    enum TVerdict
    {
        WithinBudget,
        CallOverran,  // the call alone used up the frame's budget
        FrameOverran, // the call ran on once the frame's calls together had used it up
    };

    // The calling thread's budget.
    static TScriptTimeBudget& OfThisThread();
    // The main loop begins a frame on the calling thread: its script calls get the whole budget
    // anew.
    static void BeginFrame();

    // The owning thread enters and leaves a script call of one of its states; the outermost call
    // is held to `limitMs`.
    void EnterCall(std::int64_t limitMs);
    void LeaveCall();
    // The owning thread: the frame's budget is used up, and a call that starts now is stopped.
    bool IsSpent() const;
    // The owning thread: true for the first call of the frame stopped as it starts, whose log
    // line speaks for all of them.
    bool TakeFirstStopAtStart();

    // The watcher, under its lock, at its look numbered `look`: charges the time since the look
    // before and answers for the running call. Each state of the thread asks; the time is charged
    // once a look.
    TVerdict Look(std::uint64_t look, std::int64_t now);

private:
    // The owning thread's own.
    int m_depth = 0;
    bool m_drawsFrames = false;
    std::uint32_t m_lastCall = 0;
    std::uint64_t m_frameStoppedAtStart = 0;

    // Written by the owning thread: the frame (or, without frames, the outermost call) the budget
    // is counted for, the outermost call in progress (0: none) and its limit.
    std::atomic<std::uint64_t> m_frame{1};
    std::atomic<std::uint32_t> m_runningCall{0};
    std::atomic<std::int64_t> m_limitMs{0};
    // Written by the watcher: the frame whose budget is used up.
    std::atomic<std::uint64_t> m_spentFrame{0};

    // The watcher's own notes.
    std::uint64_t m_lastLook = 0;
    std::uint64_t m_lookedFrame = 0;
    std::uint32_t m_lookedCall = 0;
    std::int64_t m_lookedAt = 0;
    std::int64_t m_frameUsed = 0;
    std::int64_t m_callUsed = 0;
    TVerdict m_verdict = WithinBudget;
};

} // namespace HV50
