/*
 * Collects frame times and upload sizes in two rings that share one index, and derives the
 * displayed figures from them. EndFrame fills one slot per call and goes further only when the
 * index returns to 0, so both rings are then full. The format methods print the stored figures
 * without recomputing them.
 */
#include "core/render/TFrameStats.h"

#include "core/base/Log.h"
#include "core/base/Settings.h"
#include "core/base/TStringFormatter.h"

#include <algorithm>

namespace HV50
{

void TFrameStats::EndFrame(std::uint32_t now, std::uint32_t frameBytes, bool logLine)
{
    // Adding RingSize first keeps the unsigned index from wrapping: at index 0 this reads slot 59,
    // where 0 - 1 would lead to slot 15.
    m_frameMs = now - m_timeRing[(m_ringIndex + RingSize - 1) % RingSize];
    m_timeRing[m_ringIndex] = now;
    m_thrashRing[m_ringIndex] = frameBytes;
    m_ringIndex = (m_ringIndex + 1) % RingSize;
    if (m_ringIndex != 0)
        return;

    // The span runs from the oldest to the newest of the 60 frames. A timer that stood still
    // for all of them gives no rate: the last one stays.
    const std::uint32_t span = now - m_timeRing[0];
    if (span != 0)
        m_fps = 60000.0f / static_cast<float>(span);
    // The unsigned difference stays right when the millisecond timer wraps. At 100 frames a second
    // this point is reached every 600 ms, so the figures refresh every 1200 ms.
    if (now - m_lastStatsLog <= 1000)
        return;
    RefreshThrash();
    if (logLine)
        Log(FormatLogLine(GetSetting("virtualvram").ToInt()));
    m_lastStatsLog = now;
}

void TFrameStats::RefreshThrash()
{
    std::uint64_t sum = 0;
    // Summed in 64 bits, since 60 frames of 100 MB already exceed 32 bits.
    for (std::uint32_t bytes : m_thrashRing)
        sum += bytes;
    m_avgThrash = static_cast<float>(static_cast<double>(sum) / RingSize);
    m_maxThrash = *std::max_element(std::begin(m_thrashRing), std::end(m_thrashRing));
}

TString TFrameStats::FormatLogLine(int virtualVram) const
{
    return TStringFormatter::Format(
        "fps: %5.2f | avg thrash: %9.1fkB  max thrash: %dkB @ virtual VRAM capacity %dMb",
        static_cast<double>(m_fps), static_cast<double>(m_avgThrash) / 1024.0, m_maxThrash / 1024u,
        virtualVram / 1048576);
}

TString TFrameStats::FormatOverlayText(bool cheat, int spriteCount, int memoryInUse, int memoryPeak) const
{
    const TFormatArg args[] = {5,
                               0,
                               8,
                               0,
                               cheat ? "CHEAT" : "",
                               static_cast<double>(m_fps),
                               m_frameMs,
                               spriteCount,
                               memoryInUse / 1024,
                               static_cast<int>(m_avgThrash / 1024.0f),
                               memoryPeak / 1024,
                               m_maxThrash / 1024u};
    return TStringFormatter::FormatArgs(
        "Halvern Version %d.%d.%d.%d %s<br>%4.1f FPS<tab pos='75'>%dms<tab pos='140'>Sprites: %d<br>"
        "Mem: %dkB<tab pos='140'>AvgTexThrash: %dkB<br>MaxMem: %dkB<tab pos='140'>MaxTexThrash: %dkB<br>",
        args, 12);
}

} // namespace HV50
