#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>

namespace HV50
{

// Joins a scenario on its own thread to the game's main thread frame by frame. At each frame
// boundary the game waits for the scenario's next command: an action, run there on the game's
// thread while the scenario waits, or a number of frames to let pass. A scenario that has ended
// lets the game run on; a game that has ended answers every further command with false.
class Lockstep
{
public:
    // Game thread, at each frame boundary.
    void AtBoundary();
    // Game thread, once the game loop has ended.
    void GameEnded();

    // Scenario thread. False when the game has ended.
    bool Do(const std::function<void()>& action);
    bool Advance(int frames);
    // Scenario thread, when it has nothing more to do.
    void ScenarioEnded();

private:
    // Until the game is parked at a new boundary or has ended; answers whether it is parked.
    bool WaitForBoundary(std::unique_lock<std::mutex>& lock, unsigned long after);

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::function<void()> m_pending;
    unsigned long m_actionsDone = 0;
    int m_advance = 0;
    // Counts the boundaries at which the game waited for the scenario.
    unsigned long m_parkedAt = 0;
    bool m_parked = false;
    bool m_scenarioEnded = false;
    bool m_gameEnded = false;
};

} // namespace HV50
