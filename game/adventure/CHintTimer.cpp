/*
 * Measures a recharge from a start moment and a length, and carries both over through the player's
 * preferences. The constructor turns the stored elapsed time back into a start moment and the
 * destructor does the reverse, so the time between the two is not counted.
 */
#include "game/adventure/CHintTimer.h"

#include "game/adventure/PlatformTime.h"
#include "game/adventure/TimedProgress.h"
#include "game/app/StoryScore.h"
#include "game/framework/qlIPrefsDB.h"

namespace HV50
{
namespace
{

constexpr int kCurrentPlayer = -2;
constexpr char kIntervalKey[] = "nextHintTimer";
constexpr char kElapsedKey[] = "lastHintTime";

std::uint32_t MeasuredAt(std::uint32_t pauseStart)
{
    return pauseStart != 0 ? pauseStart : PlatformNow();
}

} // namespace

CHintTimer::CHintTimer(std::shared_ptr<qlIPrefsDB> prefs) : m_prefs(std::move(prefs))
{
    interval = m_prefs ? m_prefs->GetInt(kIntervalKey, 0, kCurrentPlayer) : 0;
    if (interval == 0)
        interval = kBaseInterval;
    const int stored = m_prefs ? m_prefs->GetInt(kElapsedKey, 0, kCurrentPlayer) : 0;
    const int now = static_cast<int>(PlatformNow());
    // With 8000 stored and the clock at 50000, the start becomes 42000. Nothing stored makes the
    // start equal to now, and it then moves back by a whole interval.
    lastUse = now - stored;
    if (lastUse == now)
        lastUse -= interval;
}

CHintTimer::~CHintTimer()
{
    if (!m_prefs)
        return;
    m_prefs->SetInt(kIntervalKey, interval, kCurrentPlayer, true);
    m_prefs->SetInt(kElapsedKey, static_cast<int>(PlatformNow()) - lastUse, kCurrentPlayer, true);
}

std::uint32_t CHintTimer::Elapsed(std::uint32_t pauseStart) const
{
    // Unsigned subtraction also holds for a negative start: 5000 less -3000 gives 8000.
    return MeasuredAt(pauseStart) - static_cast<std::uint32_t>(lastUse);
}

float CHintTimer::Progress(std::uint32_t pauseStart) const
{
    const TProgressTimer recharge{static_cast<std::uint32_t>(lastUse), static_cast<std::uint32_t>(interval)};
    return TimedProgress(MeasuredAt(pauseStart), recharge);
}

bool CHintTimer::IsCharged(std::uint32_t pauseStart) const
{
    return Elapsed(pauseStart) > static_cast<std::uint32_t>(interval);
}

void CHintTimer::StartRecharge()
{
    if (m_prefs)
        StoryScore::CountHint(*m_prefs);
    lastUse = static_cast<int>(PlatformNow());
    // Five hints take 20000 to exactly 45000, which this equality test relies on, so base, step
    // and limit must change together.
    if (interval == kLongestInterval)
        return;
    if (interval == 0)
        interval = kBaseInterval;
    interval += kIntervalStep;
}

void CHintTimer::RestartRecharge()
{
    lastUse = static_cast<int>(PlatformNow());
}

void CHintTimer::ShortenByBonus()
{
    interval = kBaseInterval;
}

} // namespace HV50
