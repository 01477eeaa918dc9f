#pragma once

#include "core/base/TString.h"

#include <cstdint>

namespace HV50
{

// Frame timing and texture upload ("thrash") figures over the last 60 frames. The frame rate is
// refreshed every 60th frame; the upload average and maximum, and the log line, at most once a
// second and only on such a frame.
class TFrameStats
{
public:
    static constexpr std::uint32_t RingSize = 60;

    // Records the end of a frame: the platform timer now (milliseconds) and the texture bytes
    // uploaded during the frame. Logs the statistics line when the figures are refreshed and
    // logging is on.
    void EndFrame(std::uint32_t now, std::uint32_t frameBytes, bool logLine);

    float GetFps() const { return m_fps; }
    float GetAvgThrash() const { return m_avgThrash; }
    std::uint32_t GetMaxThrash() const { return m_maxThrash; }
    std::uint32_t GetFrameMs() const { return m_frameMs; }

    // The statistics log line for a simulated video memory of that many bytes.
    TString FormatLogLine(int virtualVram) const;
    // The debug overlay's marked-up text: engine version with the cheat marker, frame rate and
    // time, sprite count, memory in use and at its peak (bytes), upload average and maximum.
    TString FormatOverlayText(bool cheat, int spriteCount, int memoryInUse, int memoryPeak) const;

private:
    void RefreshThrash();

    std::uint32_t m_thrashRing[RingSize] = {};
    std::uint32_t m_ringIndex = 0;
    float m_fps = 0.0f;
    float m_avgThrash = 0.0f;
    std::uint32_t m_maxThrash = 0;
    std::uint32_t m_frameMs = 0;
    std::uint32_t m_timeRing[RingSize] = {};
    std::uint32_t m_lastStatsLog = 0;
};

} // namespace HV50
