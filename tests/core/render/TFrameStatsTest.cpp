#include "core/render/TFrameStats.h"

#include "core/base/Settings.h"
#include "tests/core/render/LogCapture.h"

#include <gtest/gtest.h>

namespace HV50
{
namespace
{

// Ends `frames` frames `stepMs` apart after `start`, uploading `bytes` in each; returns the time
// of the last one.
std::uint32_t RunFrames(TFrameStats& stats, std::uint32_t start, std::uint32_t stepMs, int frames,
                        std::uint32_t bytes, bool logLine)
{
    std::uint32_t now = start;
    for (int i = 0; i < frames; ++i)
    {
        now += stepMs;
        stats.EndFrame(now, bytes, logLine);
    }
    return now;
}

TEST(TFrameStatsTest, SixtyFramesSixteenMillisecondsApartGiveTheRateOverTheirSpan)
{
    TFrameStats stats;
    RunFrames(stats, 5000, 16, 59, 0, false);
    EXPECT_EQ(stats.GetFps(), 0.0f) << "the rate waits for the 60th frame";
    EXPECT_EQ(stats.GetFrameMs(), 16u);
    RunFrames(stats, 5000 + 59 * 16, 16, 1, 0, false);
    EXPECT_NEAR(stats.GetFps(), 60000.0f / 944.0f, 0.01f);
}

TEST(TFrameStatsTest, ATimerThatStandsStillKeepsTheLastRate)
{
    TFrameStats stats;
    const std::uint32_t now = RunFrames(stats, 2000, 20, 60, 0, false);
    const float fps = stats.GetFps();
    ASSERT_NEAR(fps, 60000.0f / (59 * 20), 0.01f);
    RunFrames(stats, now, 0, 60, 0, false);
    EXPECT_EQ(stats.GetFps(), fps);
    EXPECT_EQ(stats.GetFrameMs(), 0u);
}

TEST(TFrameStatsTest, ThrashFiguresAndTheLogLineComeAtMostOnceASecond)
{
    LogCapture log;
    SetSetting("virtualvram", "54525952");
    TFrameStats stats;

    // 60 frames of 10 ms end at 1600 ms, more than a second after the start: figures refresh.
    std::uint32_t now = RunFrames(stats, 1000, 10, 60, 2048, true);
    EXPECT_EQ(stats.GetAvgThrash(), 2048.0f);
    EXPECT_EQ(stats.GetMaxThrash(), 2048u);
    EXPECT_TRUE(
        log.Contains("fps: 101.69 | avg thrash:       2.0kB  max thrash: 2kB @ virtual VRAM capacity 52Mb"))
        << log.Text();

    // The next 60 frames end 600 ms later: the rate moves, the thrash figures and the log do not.
    log.Clear();
    now = RunFrames(stats, now, 10, 59, 0, true);
    stats.EndFrame(now + 10, 8192, true);
    EXPECT_EQ(stats.GetAvgThrash(), 2048.0f);
    EXPECT_EQ(log.Text(), "");

    // 60 more frames pass the second: the figures refresh, but no line while logging is off.
    RunFrames(stats, now + 10, 10, 60, 4096, false);
    EXPECT_EQ(stats.GetAvgThrash(), 4096.0f);
    EXPECT_EQ(log.Text(), "");
    SetSetting("virtualvram", "");
}

TEST(TFrameStatsTest, OverlayTextShowsTheFiguresEvenWithTheLogLineOff)
{
    LogCapture log;
    TFrameStats stats;
    RunFrames(stats, 1000, 10, 60, 2048, false);
    EXPECT_EQ(log.Text(), "");

    EXPECT_STREQ(
        stats.FormatOverlayText(false, 12, 0, 0).c_str(),
        "Halvern Version 5.0.8.0 <br>101.7 FPS<tab pos='75'>10ms<tab pos='140'>Sprites: 12<br>"
        "Mem: 0kB<tab pos='140'>AvgTexThrash: 2kB<br>MaxMem: 0kB<tab pos='140'>MaxTexThrash: 2kB<br>");
    EXPECT_STREQ(
        stats.FormatOverlayText(true, 0, 5000, 1048576).c_str(),
        "Halvern Version 5.0.8.0 CHEAT<br>101.7 FPS<tab pos='75'>10ms<tab pos='140'>Sprites: 0<br>"
        "Mem: 4kB<tab pos='140'>AvgTexThrash: 2kB<br>MaxMem: 1024kB<tab pos='140'>MaxTexThrash: 2kB<br>");
}

// Each statistics object keeps its own time of the last refresh: a second renderer's figures do
// not wait for the first one's second to pass.
TEST(TFrameStatsTest, EachStatisticsObjectRefreshesOnItsOwnClock)
{
    TFrameStats first;
    TFrameStats second;
    const std::uint32_t now = RunFrames(first, 1000, 10, 60, 1024, false);
    RunFrames(second, now - 600, 10, 60, 4096, false);
    EXPECT_EQ(first.GetAvgThrash(), 1024.0f);
    EXPECT_EQ(second.GetAvgThrash(), 4096.0f);
}

TEST(TFrameStatsTest, MaxThrashIsTheLargestFrameOfTheRing)
{
    TFrameStats stats;
    std::uint32_t now = 3000;
    for (std::uint32_t i = 0; i < TFrameStats::RingSize; ++i)
        stats.EndFrame(now += 30, i == 17 ? 3u * 1024 * 1024 : 1024u, false);
    EXPECT_EQ(stats.GetMaxThrash(), 3u * 1024 * 1024);
    EXPECT_NEAR(stats.GetAvgThrash(), (59.0f * 1024 + 3.0f * 1024 * 1024) / 60.0f, 0.5f);
}

} // namespace
} // namespace HV50
