/*
 * Checks the hint timer's starting values and how a recharge survives from one level to the next.
 * The constructor reads the stored interval and elapsed time and the destructor writes them back,
 * so an inner scope stands for a level. The fake clock must therefore be set before a timer is
 * made or destroyed.
 */
#include "game/adventure/CHintTimer.h"

#include "tests/game/framework/kit/ScopedFrameworkFakes.h"

#include <gtest/gtest.h>

namespace HV50
{
namespace
{

TEST(HintTimerTest, AFirstTimePlayerStartsWithTheBaseIntervalAlreadyCharged)
{
    ScopedFrameworkFakes fakes;
    fakes.platform.time = 100000;
    CHintTimer timer(fakes.factory.prefs);
    EXPECT_EQ(timer.interval, 20000);
    EXPECT_EQ(timer.lastUse, 80000);
}

TEST(HintTimerTest, TheStoredRechargeCarriesOverToTheNextLevel)
{
    ScopedFrameworkFakes fakes;
    FakePrefsDB& prefs = *fakes.factory.prefs;
    prefs.SetString("name", "Ada", 0, true);
    prefs.SetCurrentUser(0);
    prefs.SetInt("nextHintTimer", 30000, -2, true);
    prefs.SetInt("lastHintTime", 12000, -2, true);
    fakes.platform.time = 50000;
    {
        CHintTimer timer(fakes.factory.prefs);
        EXPECT_EQ(timer.interval, 30000);
        // The last use is 50000 less the stored 12000; on leaving, 60000 - 38000 = 22000 is
        // stored.
        EXPECT_EQ(timer.lastUse, 38000);
        timer.interval = 35000;
        fakes.platform.time = 60000;
    }
    EXPECT_EQ(prefs.GetInt("nextHintTimer", -1, 0), 35000);
    EXPECT_EQ(prefs.GetInt("lastHintTime", -1, 0), 22000);
}

TEST(HintTimerTest, TwelveSecondsElapsedWhenLeavingAreStillDoneInTheNextLevel)
{
    ScopedFrameworkFakes fakes;
    FakePrefsDB& prefs = *fakes.factory.prefs;
    prefs.SetString("name", "Ada", 0, true);
    prefs.SetCurrentUser(0);
    fakes.platform.time = 40000;
    {
        CHintTimer timer(fakes.factory.prefs);
        // The start raises the interval from 20000 to 25000 and counts from 40000, so 12000 ms
        // have passed at 52000.
        timer.StartRecharge();
        fakes.platform.time = 52000;
    }
    EXPECT_EQ(prefs.GetInt("lastHintTime", -1, 0), 12000);
    EXPECT_EQ(prefs.GetInt("nextHintTimer", -1, 0), 25000);
    // The clock's jump between levels adds nothing: the new timer counts from 888000.
    fakes.platform.time = 900000;
    CHintTimer next(fakes.factory.prefs);
    EXPECT_EQ(next.Elapsed(0), 12000u);
    EXPECT_FLOAT_EQ(next.Progress(0), 12000.0f / 25000.0f);
}

TEST(HintTimerTest, WithoutADatabaseTheDefaultsServeAndNothingIsStored)
{
    ScopedFrameworkFakes fakes;
    fakes.platform.time = 25000;
    CHintTimer timer(nullptr);
    EXPECT_EQ(timer.interval, 20000);
    EXPECT_EQ(timer.lastUse, 5000);
}

} // namespace
} // namespace HV50
