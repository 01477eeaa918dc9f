#include "core/base/TCrypt.h"
#include "core/state/HiscoreFile.h"
#include "core/state/TKvHiscores.h"
#include "core/state/TPrefsDB.h"
#include "tests/core/state/PlayerRecordsTest.h"

#include <chrono>
#include <gtest/gtest.h>
#include <random>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace HV50
{
namespace
{

constexpr int kRounds = 6;

// A writer program killed with SIGKILL at varying points: every write it reported must be there
// after a reopen, the one in flight whole or absent, and nothing may look damaged.
class KillDuringWriteTest : public PlayerRecordsTest
{
protected:
    // Runs the writer until it has reported at least `reports` writes, waits a little more, kills
    // it and returns how many writes it reported in all.
    int RunAndKill(const char* mode, int reports, std::chrono::microseconds extra)
    {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0)
            return -1;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
        const std::string root = m_folder.Path().string();
        const char* arguments[] = {HV50_RECORDS_WRITER, mode, root.c_str(), kKey, nullptr};
        pid_t child = 0;
        const int spawned = posix_spawn(&child, HV50_RECORDS_WRITER, &actions, nullptr,
                                        const_cast<char* const*>(arguments), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(pipeEnds[1]);
        if (spawned != 0)
        {
            close(pipeEnds[0]);
            return -1;
        }

        int lines = 0;
        char buffer[256];
        bool killed = false;
        ssize_t count;
        while ((count = read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        {
            for (ssize_t i = 0; i < count; ++i)
                lines += buffer[i] == '\n';
            if (!killed && lines >= reports)
            {
                std::this_thread::sleep_for(extra);
                kill(child, SIGKILL);
                killed = true;
            }
        }
        close(pipeEnds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status)) << "the writer ended by itself";
        return lines;
    }

    bool NothingSetAside() const
    {
        return !std::filesystem::exists(UserFile("prefsdb.dat.bad")) &&
               !std::filesystem::exists(UserFile("hiscore.dat.bad")) && !LogHas("damaged") &&
               !LogHas("Checksum");
    }

    std::mt19937 m_random{2026};
};

TEST_F(KillDuringWriteTest, PreferencesKeepEveryReportedCommit)
{
    for (int round = 0; round < kRounds; ++round)
    {
        const int reported =
            RunAndKill("prefs", 3 + round * 23, std::chrono::microseconds(m_random() % 3000));
        ASSERT_GT(reported, 0) << "round " << round;

        // As at the next start: a write that did not end is rolled back by a store that may write.
        TPrefsDB db(true);
        for (int n = 0; n < reported; ++n)
            ASSERT_EQ(db.GetString(TString::Printf("k%d", n), "", -1), TString::Printf("value-%d", n))
                << "round " << round << ", commit " << n;
        const TString inFlight = db.GetString(TString::Printf("k%d", reported), "absent", -1);
        EXPECT_TRUE(inFlight == "absent" || inFlight == TString::Printf("value-%d", reported))
            << inFlight.c_str();
        EXPECT_TRUE(NothingSetAside()) << LogText();
        std::filesystem::remove(UserFile("prefsdb.dat"));
    }
}

TEST_F(KillDuringWriteTest, HiscoresKeepEveryReportedScore)
{
    for (int round = 0; round < kRounds; ++round)
    {
        // Below 500 scores, so that no reported score may drop out of the table.
        const int reported =
            RunAndKill("hiscore", 2 + round * 41, std::chrono::microseconds(m_random() % 3000));
        ASSERT_GT(reported, 0) << "round " << round;

        TCrypt cipher(kKey);
        THiscoreData data;
        ASSERT_EQ(DecodeHiscoreFile(FileBytes(UserFile("hiscore.dat")).value_or(""), cipher, data),
                  THiscoreFileState::Loaded)
            << "round " << round;
        const std::vector<THiscoreRow>& rows = data.tables[""];
        ASSERT_GE(static_cast<int>(rows.size()), reported);
        ASSERT_LE(static_cast<int>(rows.size()), reported + 1);
        for (int n = 0; n < static_cast<int>(rows.size()); ++n)
            EXPECT_EQ(rows[rows.size() - 1 - static_cast<std::size_t>(n)].score, n);

        // A temporary file left by the kill disturbs neither loading nor saving.
        m_folder.Write("user/hiscore.dat.tmp", "left over");
        {
            TKvHiscores hiscores(true);
            hiscores.SetPlayerValue(TKvHiscores::PlayerName, "ann");
            EXPECT_TRUE(hiscores.GetPlayerScore(TKvHiscores::Best, nullptr, nullptr, nullptr));
            hiscores.DeleteUser("ann");
        }
        THiscoreData saved;
        EXPECT_EQ(DecodeHiscoreFile(FileBytes(UserFile("hiscore.dat")).value_or(""), cipher, saved),
                  THiscoreFileState::Loaded);
        EXPECT_TRUE(saved.tables.empty());
        EXPECT_EQ(FileBytes(UserFile("hiscore.dat.tmp")).value_or(""), "left over")
            << "a save writes through a temporary file of its own";
        EXPECT_TRUE(NothingSetAside()) << LogText();
        std::filesystem::remove(UserFile("hiscore.dat"));
    }
}

} // namespace
} // namespace HV50
