#include "core/state/PlayerFileWait.h"

#include "compat/FileLock.h"
#include "core/state/MetricsFileStore.h"
#include "core/state/TKvHiscores.h"
#include "core/state/TMetricsFile.h"
#include "core/state/TPrefsDB.h"
#include "tests/core/state/PlayerRecordsTest.h"

#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace HV50
{
namespace
{

using Clock = std::chrono::steady_clock;

// The program's end as the test tells it.
bool g_requestPending = false;
Clock::time_point g_deadline = Clock::time_point::max();
Clock::time_point g_now = Clock::now();

const TShutdownView kTestView{[] { return g_requestPending; }, [] { return g_deadline; }, [] { return g_now; }};

class PlayerFileWaitTest : public PlayerRecordsTest
{
protected:
    void SetUp() override
    {
        PlayerRecordsTest::SetUp();
        g_requestPending = false;
        g_deadline = Clock::time_point::max();
        g_now = Clock::now();
        m_realView = SetShutdownView(kTestView);
    }
    void TearDown() override
    {
        SetShutdownView(m_realView);
        PlayerRecordsTest::TearDown();
    }

    // The shutdown has begun, with ms left for its saves (the clock stands still).
    static void BeginShutdown(int msLeft)
    {
        g_requestPending = false;
        g_now = Clock::now();
        g_deadline = g_now + std::chrono::milliseconds(msLeft);
    }

    // Another program holds the file: the preferences file in a write transaction, the others by
    // their lock files.
    class THolder
    {
    public:
        explicit THolder(const std::string& path)
        {
            if (path.ends_with("prefsdb.dat"))
            {
                EXPECT_EQ(sqlite3_open(path.c_str(), &m_database), SQLITE_OK);
                EXPECT_EQ(sqlite3_exec(m_database, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
            }
            else
            {
                EXPECT_EQ(m_lock.Acquire(path + ".lock", 0), FileLock::Result::Acquired);
            }
        }
        ~THolder() { Release(); }
        void Release()
        {
            if (m_database)
                sqlite3_exec(m_database, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(m_database);
            m_database = nullptr;
            m_lock.Release();
        }

    private:
        sqlite3* m_database = nullptr;
        FileLock m_lock;
    };

    TShutdownView m_realView{};
};

// Before the shutdown a wait lasts its own limit; in the shutdown, its share of the time left,
// divided among the stores whose last save is still to come, and never more than its limit.
TEST_F(PlayerFileWaitTest, AWaitInTheShutdownTakesItsShareOfTheTimeLeft)
{
    struct TCase
    {
        int msLeft; // -1: the shutdown has not begun
        int turns;
        int limitMs;
        int waitMs;
    } const cases[] = {
        {-1, 3, 10000, 10000}, {12000, 3, 10000, 4000}, {8000, 2, 10000, 4000}, {4000, 1, 2000, 2000},
        {12000, 0, 10000, 10000}, {3000, 2, 10000, 1500}, {0, 3, 10000, 0},
    };
    for (const TCase& test : cases)
    {
        SCOPED_TRACE(std::to_string(test.msLeft) + " ms left, " + std::to_string(test.turns) + " turns");
        if (test.msLeft >= 0)
            BeginShutdown(test.msLeft);
        else
            g_deadline = Clock::time_point::max();
        std::vector<std::unique_ptr<TShutdownSaveTurn>> turns;
        for (int turn = 0; turn < test.turns; ++turn)
            turns.emplace_back(std::make_unique<TShutdownSaveTurn>())->Take();
        EXPECT_EQ(PlayerFileWaitMs(test.limitMs), test.waitMs);
    }
    // A deadline already past leaves no time at all.
    BeginShutdown(0);
    g_now += std::chrono::milliseconds(500);
    EXPECT_EQ(PlayerFileWaitMs(2000), 0);
}

// A termination request while a save waits for another program: the wait gives way at once (the
// waits here would otherwise last ten minutes, or five seconds and then tell of the holder), the
// change stays in memory, and the store's last save in the shutdown writes it once the holder
// lets go.
TEST_F(PlayerFileWaitTest, AWaitGivesWayToATerminationRequestAndTheShutdownSaves)
{
    FileLock::SetWaitCap(600000);
    struct TCase
    {
        const char* file;
        // Makes the store and returns its change, which saves; the store goes with the change.
        std::function<std::function<void()>()> open;
        std::function<bool()> saved;
    } const cases[] = {
        {"prefsdb.dat",
         []
         {
             auto prefs = std::make_shared<TPrefsDB>(true, TPrefsWaits{600000, 600000, 600000});
             return std::function<void()>([prefs] { prefs->SetString("name", "ann", 0, true); });
         },
         [] { return TPrefsDB(false).GetString("name", "", 0) == "ann"; }},
        {"hiscore.dat",
         []
         {
             auto hiscores = std::make_shared<TKvHiscores>(true);
             return std::function<void()>([hiscores] { hiscores->AddScore(5151, false, ""); });
         },
         []
         {
             int score = 0;
             return TKvHiscores(false).GetPlayerScore(TKvHiscores::Best, &score, nullptr, nullptr) &&
                    score == 5151;
         }},
    };
    for (const TCase& test : cases)
    {
        SCOPED_TRACE(test.file);
        g_requestPending = false;
        g_deadline = Clock::time_point::max();
        std::function<void()> change = test.open();
        {
            THolder holder(UserFile(test.file));
            g_requestPending = true;
            change();
            EXPECT_FALSE(test.saved());
            BeginShutdown(12000);
        }
        change = nullptr;
        EXPECT_TRUE(test.saved()) << LogText();
    }
    EXPECT_TRUE(LogHas("Cannot lock " + UserFile("hiscore.dat") + " now: the wait gives way")) << LogText();
    EXPECT_FALSE(LogHas("gave up saving")) << LogText();
}

// All the player files held by another program through the shutdown: each save waits its share
// of the time left (none here), gives up and tells which file it was and that its changes are lost.
TEST_F(PlayerFileWaitTest, FilesHeldThroughTheShutdownAreEachToldLost)
{
    FileLock::SetWaitCap(600000);
    struct TCase
    {
        const char* file;
        std::function<std::function<void()>()> open;
        const char* told;
    } const cases[] = {
        {"prefsdb.dat",
         []
         {
             auto prefs = std::make_shared<TPrefsDB>(true, TPrefsWaits{0, 0, 600000});
             return std::function<void()>([prefs] { prefs->SetString("name", "ann", 0, false); });
         },
         "TPrefsStorage: gave up saving to {path}; "},
        {"hiscore.dat",
         []
         {
             auto hiscores = std::make_shared<TKvHiscores>(true);
             return std::function<void()>([hiscores] { hiscores->AddScore(10, false, ""); });
         },
         "HiScores: gave up saving hiscore.dat; the changes since the last save are lost"},
        {"metrics.txt",
         [this]
         {
             auto metrics = std::make_shared<TMetricsFile>();
             metrics->SetDataFolder((m_folder / "user").c_str());
             return std::function<void()>([metrics] { metrics->WriteLine("Quit", {}); });
         },
         "bytes of records are not saved to {path}"},
    };
    for (const TCase& test : cases)
    {
        SCOPED_TRACE(test.file);
        g_deadline = Clock::time_point::max();
        std::function<void()> change = test.open();
        THolder holder(UserFile(test.file));
        BeginShutdown(0);
        change();
        change = nullptr;
        std::string told = test.told;
        if (const std::size_t at = told.find("{path}"); at != std::string::npos)
            told.replace(at, 6, UserFile(test.file));
        EXPECT_TRUE(LogHas(told)) << LogText();
    }
}

} // namespace
} // namespace HV50
