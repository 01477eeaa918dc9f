#include "game/adventure/CHintTimer.h"

#include "game/adventure/PlatformTime.h"
#include "game/framework/qlIPrefsDB.h"

namespace HV50
{
namespace
{

constexpr int kCurrentPlayer = -2;
constexpr char kIntervalKey[] = "nextHintTimer";
constexpr char kElapsedKey[] = "lastHintTime";

} // namespace

CHintTimer::CHintTimer(std::shared_ptr<qlIPrefsDB> prefs) : m_prefs(std::move(prefs))
{
    interval = m_prefs ? m_prefs->GetInt(kIntervalKey, 0, kCurrentPlayer) : 0;
    if (interval == 0)
        interval = kBaseInterval;
    const int stored = m_prefs ? m_prefs->GetInt(kElapsedKey, 0, kCurrentPlayer) : 0;
    const int now = static_cast<int>(PlatformNow());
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

} // namespace HV50
