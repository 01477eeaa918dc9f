#pragma once

#include <cstdint>
#include <memory>

namespace HV50
{

class qlIPrefsDB;

// The hint recharge of the current player: when the recharge started and how long it takes. It
// lives with the level timer and keeps its state in the player's preferences between levels.
//
// The queries take the level timer's pause start (0 while it runs): a paused level measures the
// recharge at the moment the pause began, so the recharge stands still while paused.
class CHintTimer
{
public:
    // The recharge runs from the stored elapsed time on; a player without a stored state has the
    // hint as good as charged. Without a database the defaults serve and nothing is stored.
    explicit CHintTimer(std::shared_ptr<qlIPrefsDB> prefs);
    // Stores the interval and the time elapsed since the recharge started.
    ~CHintTimer();
    CHintTimer(const CHintTimer&) = delete;
    CHintTimer& operator=(const CHintTimer&) = delete;

    static constexpr int kBaseInterval = 20000;
    static constexpr int kIntervalStep = 5000;
    static constexpr int kLongestInterval = 45000;

    // Milliseconds since the recharge started, as an unsigned difference of platform times.
    std::uint32_t Elapsed(std::uint32_t pauseStart) const;
    // How far the recharge has come, 0 ... 1.
    float Progress(std::uint32_t pauseStart) const;
    // The recharge is complete once the elapsed time exceeds the interval.
    bool IsCharged(std::uint32_t pauseStart) const;

    // A hint was used: the recharge starts now, 5 s longer than the last one up to 45 s; the
    // story counts the hint.
    void StartRecharge();
    // A press the scene took: a recharge in progress starts over, the interval stays.
    void RestartRecharge();
    // A bonus was collected: the running recharge and the next one's base are the base interval.
    void ShortenByBonus();

    int lastUse = 0;  // platform ms from which the recharge counts
    int interval = 0; // recharge length in ms

private:
    std::shared_ptr<qlIPrefsDB> m_prefs;
};

} // namespace HV50
