#pragma once

#include <memory>

namespace HV50
{

class qlIPrefsDB;

// The hint recharge of the current player: when the recharge started and how long it takes. It
// lives with the level timer and keeps its state in the player's preferences between levels.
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

    int lastUse = 0;  // platform ms from which the recharge counts
    int interval = 0; // recharge length in ms

private:
    std::shared_ptr<qlIPrefsDB> m_prefs;
};

} // namespace HV50
