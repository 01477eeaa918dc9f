#include "core/base/Settings.h"
#include "core/files/TFileIndex.h"
#include "core/sound/TSoundManager.h"
#include "core/state/TGameState.h"
#include "platform/EngineMain.h"
#include "platform/TPlatform.h"
#include "tests/core/net/LoopbackServer.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace HV50
{
namespace
{

namespace fs = std::filesystem;

constexpr const char* kPublisher = "Korvane";

std::string ReadText(const fs::path& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Index of the first log line ending in ": " + message after line `from`; -1 when none.
int FindLogLine(const std::vector<std::string>& lines, const std::string& message, int from = 0)
{
    const std::string ending = ": " + message;
    for (int i = from; i < static_cast<int>(lines.size()); ++i)
    {
        const std::string& line = lines[static_cast<size_t>(i)];
        if (line.size() >= ending.size() && line.compare(line.size() - ending.size(), ending.size(), ending) == 0)
            return i;
    }
    return -1;
}

// A program folder with its assets beside a data folder, in a fresh temporary folder.
class StartupFolders : public testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "hv50-startup-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        fs::create_directories(AssetFolder());
        fs::create_directories(DataHome());
        fs::copy_file(fs::path(HV50_DEMO_FOLDER) / "settings.xml", AssetFolder() / "settings.xml");
    }

    void TearDown() override { fs::remove_all(m_root); }

    fs::path ProgramFolder() const { return m_root / "program"; }
    fs::path AssetFolder() const { return ProgramFolder() / "assets"; }
    fs::path DataHome() const { return m_root / "data"; }
    fs::path PlayerFolder(const std::string& gameName) const { return DataHome() / kPublisher / gameName; }

    std::vector<std::string> LogLines(const std::string& gameName) const
    {
        std::vector<std::string> lines;
        std::ifstream file(PlayerFolder(gameName) / "logfile.txt");
        for (std::string line; std::getline(file, line);)
            lines.push_back(line);
        return lines;
    }

    fs::path m_root;
};

// --- The engine in this process, with recording callbacks --------------------------------------

std::vector<std::string> gCalls;
std::string gPluginsAtInit;
std::string gKeysSeenAtInit;
std::vector<std::string> gSettingsAtInit;
bool gPlatformAtShutdown = false;
bool gGameStateAtShutdown = false;

bool RecordInit(const char* /*commandLine*/)
{
    gCalls.push_back("init");
    gPluginsAtInit = TGameState::Instance()->GetState("pluginname").c_str();
    gKeysSeenAtInit = TGameState::Instance()->GetState("pluginseen").c_str();
    for (const char* name : {"a", "b", "cheatcode", "downloadurl", "stringtest", "memorymax", "buildtag"})
        gSettingsAtInit.push_back(GetSetting(name, "(none)").c_str());
    return false;
}

bool RecordMessage(const TInputEvent* /*event*/)
{
    gCalls.push_back("message");
    return true;
}

void RecordDraw()
{
    gCalls.push_back("draw");
}

void RecordUpdate(float /*elapsedSeconds*/)
{
    gCalls.push_back("update");
}

void RecordShutdown()
{
    gCalls.push_back("shutdown");
    gPlatformAtShutdown = TPlatform::GetInstance() != nullptr;
    gGameStateAtShutdown = TGameState::Instance()->GetState("pluginname").c_str()[0] != '\0';
}

class EngineInProcess : public StartupFolders
{
protected:
    static constexpr const char* kGameName = "Startup Test";

    int RunEngine(std::string commandLine)
    {
        setenv("XDG_DATA_HOME", DataHome().c_str(), 1);
        SetSetting("programdir", (ProgramFolder().string() + "/").c_str());
        SetSetting("gamename", kGameName);
        return EngineMain(commandLine.data(), &RecordInit, &RecordMessage, &RecordDraw, &RecordUpdate,
                          &RecordShutdown, true);
    }
};

TEST_F(EngineInProcess, FalseInitShutsDownInOrderAndLoadsOnlyProgramPlugins)
{
    // Plug-ins: one beside the program, the metrics module (never loaded by the scan) and one
    // dropped into the player's own folder, which is indexed too but must not load.
    fs::copy_file(HV50_TEST_PLUGIN, AssetFolder() / "other.kvmod");
    fs::copy_file(HV50_TEST_PLUGIN, AssetFolder() / "glimmark.kvmod");
    fs::create_directories(PlayerFolder(kGameName));
    fs::copy_file(HV50_TEST_PLUGIN, PlayerFolder(kGameName) / "player.kvmod");

    EXPECT_EQ(RunEngine("game.exe options=a=1&b=x y --cheat=XYZ -url=http://example.org/d q --stringtest"), 0);

    EXPECT_EQ(gCalls, (std::vector<std::string>{"init", "shutdown"}));
    EXPECT_EQ(gSettingsAtInit, (std::vector<std::string>{"1", "x", "XYZ", "http://example.org/d", "1", "536870912",
                                                         "HalvernGame"}));
    EXPECT_EQ(gPluginsAtInit, "other.kvmod;");
    EXPECT_EQ(gKeysSeenAtInit, "cmdline,commondatadir,userdatadir,");
    EXPECT_TRUE(gPlatformAtShutdown);
    EXPECT_TRUE(gGameStateAtShutdown);

    const std::vector<std::string> lines = LogLines(kGameName);
    const int version = FindLogLine(lines, "Startup Test, version 1.0.0.0.");
    EXPECT_GE(version, 0) << ReadText(PlayerFolder(kGameName) / "logfile.txt");
    EXPECT_GT(FindLogLine(lines, "kvInit returned FALSE: going to immediate shutdown.", version), version);
    EXPECT_GE(FindLogLine(lines, "Plug-in " + (PlayerFolder(kGameName) / "player.kvmod").string()
                                     + " is not in the program folder: not loaded"),
              0);

    // Everything the start-up made is gone again.
    EXPECT_EQ(TPlatform::GetInstance(), nullptr);
    EXPECT_TRUE(GetSetting("gamename").IsEmpty());
    TString cursor;
    EXPECT_FALSE(NextIndexedFile(TString(), cursor, true));
}

// --- The engine program, started as the player would ---------------------------------------------

class EngineProgram : public StartupFolders
{
protected:
    static constexpr const char* kGameName = "Engine Hello";

    void SetUp() override
    {
        StartupFolders::SetUp();
        fs::copy_file(HV50_ENGINE_HELLO, Executable());
    }

    fs::path Executable() const { return ProgramFolder() / "enginehello"; }

    pid_t Start(const std::vector<std::string>& arguments) const
    {
        std::vector<std::string> environment{"XDG_DATA_HOME=" + DataHome().string(), "SDL_VIDEODRIVER=offscreen",
                                             "SDL_AUDIODRIVER=dummy"};
        for (char** variable = environ; *variable; ++variable)
        {
            const std::string entry = *variable;
            if (entry.rfind("XDG_DATA_HOME=", 0) != 0 && entry.rfind("SDL_VIDEODRIVER=", 0) != 0
                && entry.rfind("SDL_AUDIODRIVER=", 0) != 0)
                environment.push_back(entry);
        }
        std::vector<std::string> argv{Executable().string()};
        argv.insert(argv.end(), arguments.begin(), arguments.end());

        const pid_t child = fork();
        if (child == 0)
        {
            std::vector<char*> argp;
            for (std::string& argument : argv)
                argp.push_back(argument.data());
            argp.push_back(nullptr);
            std::vector<char*> envp;
            for (std::string& entry : environment)
                envp.push_back(entry.data());
            envp.push_back(nullptr);
            execve(argp[0], argp.data(), envp.data());
            _exit(127);
        }
        return child;
    }

    // The child's exit status; -1000 when it had to be killed after the time-out.
    static int Wait(pid_t child, std::chrono::seconds timeout = std::chrono::seconds(60))
    {
        const auto end = std::chrono::steady_clock::now() + timeout;
        int status = 0;
        while (waitpid(child, &status, WNOHANG) == 0)
        {
            if (std::chrono::steady_clock::now() > end)
            {
                kill(child, SIGKILL);
                waitpid(child, &status, 0);
                return -1000;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1000 - WTERMSIG(status);
    }

    int Run(const std::vector<std::string>& arguments) const { return Wait(Start(arguments)); }

    bool WaitForLogLine(const std::string& message) const
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < end)
        {
            if (FindLogLine(LogLines(kGameName), message) >= 0)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
};

TEST_F(EngineProgram, RunsFramesAndQuitsWithTheExitCode)
{
    EXPECT_EQ(Run({"options=quitframes=5&quitcode=7"}), 7);

    const std::vector<std::string> lines = LogLines(kGameName);
    const int version = FindLogLine(lines, "Engine Hello, version 1.0.0.0.");
    const int init = FindLogLine(lines, "EngineHello: init", version + 1);
    const int frames = FindLogLine(lines, "EngineHello: 5 frames", init + 1);
    const int shutdown = FindLogLine(lines, "EngineHello: shutdown", frames + 1);
    EXPECT_TRUE(version >= 0 && init > version && frames > init && shutdown > frames)
        << ReadText(PlayerFolder(kGameName) / "logfile.txt");
}

TEST_F(EngineProgram, TestHookBesideTheProgramReplacesTheCommandLine)
{
    fs::copy_file(HV50_TEST_HOOK, ProgramFolder() / "kvHarness.so");
    EXPECT_EQ(Run({}), 9);
}

TEST_F(EngineProgram, NullHostWindowExitsBeforeAnythingIsMade)
{
    EXPECT_EQ(Run({"-wnd=0", "-pq=1", "options=quitframes=1"}), 255);
    EXPECT_FALSE(fs::exists(DataHome() / kPublisher));
}

TEST_F(EngineProgram, HostedRunLogsOnlyWithTheHostSwitch)
{
    EXPECT_EQ(Run({"-wnd=1f", "options=quitframes=2&quitcode=3"}), 3);
    EXPECT_FALSE(fs::exists(DataHome() / kPublisher));
    EXPECT_FALSE(fs::exists(ProgramFolder() / "logfile.txt"));

    EXPECT_EQ(Run({"-wnd=1f", "-pq=1", "options=quitframes=2&quitcode=3"}), 3);
    EXPECT_GE(FindLogLine(LogLines(kGameName), "EngineHello: 2 frames"), 0);
}

TEST_F(EngineProgram, SecondCopyRunsOnlyWithMultiple)
{
    const pid_t first = Start({});
    ASSERT_TRUE(WaitForLogLine("EngineHello: init"));

    EXPECT_EQ(Run({"options=quitframes=2&quitcode=4"}), 0);
    EXPECT_EQ(Run({"--multiple", "options=quitframes=2&quitcode=4"}), 4);

    // The first copy still runs; a termination request closes its window, and the game ends.
    kill(first, SIGTERM);
    EXPECT_EQ(Wait(first), 0);
}

// --- The game-state handlers and the reporting posts of a run in this process -------------------

std::string gMetricsSeenAtInit;

// Sets "mute" and records whether the metrics recorder saw it before a portal took it; the
// plug-in after them all must not see it.
bool MuteAtInit(const char* /*commandLine*/)
{
    TGameState& state = *TGameState::Instance();
    state.SetState("mute", "1");
    state.SetState("begin-status", "MuteSeen");
    state.SetState("add-state", "mute");
    state.SetState("end-status", "");
    gKeysSeenAtInit = state.GetState("pluginseen").c_str();
    return false;
}

class EngineGameState : public StartupFolders
{
protected:
    static constexpr const char* kGameName = "Startup Test";

    void Run(std::string commandLine, const char* pluginName = "other.kvmod")
    {
        fs::copy_file(HV50_TEST_PLUGIN, AssetFolder() / pluginName);
        setenv("XDG_DATA_HOME", DataHome().c_str(), 1);
        setenv("no_proxy", "127.0.0.1", 1);
        SetSetting("programdir", (ProgramFolder().string() + "/").c_str());
        SetSetting("gamename", kGameName);
        SetSetting("glimmark", "1");
        EngineMain(commandLine.data(), &MuteAtInit, &RecordMessage, &RecordDraw, &RecordUpdate, nullptr,
                   true);
    }

    // The fields of the "MuteSeen" record in metrics.txt.
    std::string MuteSeen() const
    {
        const std::string metrics = ReadText(PlayerFolder(kGameName) / "metrics.txt");
        const std::size_t start = metrics.find("MuteSeen,");
        if (start == std::string::npos)
            return "<no record>";
        const std::string line = metrics.substr(start, metrics.find('\r', start) - start);
        return line.substr(line.rfind(',') + 1);
    }
};

TEST_F(EngineGameState, PortalHandlersComeBeforeTheRecorderAndPlugins)
{
    Run("game.exe -msn");
    EXPECT_EQ(MuteSeen(), "\"\"") << "the portal took \"mute\" before the recorder";
    EXPECT_EQ(gKeysSeenAtInit, "cmdline,commondatadir,userdatadir,");
}

TEST_F(EngineGameState, HostSwitchPortalComesAfterTheRecorder)
{
    Run("game.exe -pq=1", "other.kvmod.old"); // a name holding ".kvmod" loads too
    EXPECT_EQ(MuteSeen(), "1") << "the recorder saw \"mute\" before the portal took it";
    EXPECT_EQ(gKeysSeenAtInit, "cmdline,commondatadir,userdatadir,");
}

TEST_F(EngineGameState, MetricsArePostedAfterTheSoundManagerIsGone)
{
    std::mutex mutex;
    std::vector<std::string> seen;
    LoopbackServer server(
        [&](const LoopbackServer::Request& request)
        {
            std::lock_guard lock(mutex);
            seen.push_back(request.method +
                           (TSoundManager::GetInstance() ? " with sound" : " without sound") +
                           (GetSetting("version").IsEmpty() ? " without settings" : ""));
            return LoopbackServer::Reply();
        });
    ASSERT_TRUE(server.IsListening());
    SetSetting("postmetrics", "1");
    SetSetting("site", server.Url("").c_str());
    Run("game.exe");

    std::lock_guard lock(mutex);
    EXPECT_EQ(seen, (std::vector<std::string>{"GET without sound", "POST without sound"}));
    const std::vector<LoopbackServer::Request> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_NE(requests[1].body.find("game_data=MuteSeen%2C"), std::string::npos) << requests[1].body;
    // What the server accepted has left the file; the records written after it stay for next time.
    EXPECT_EQ(ReadText(PlayerFolder(kGameName) / "metrics.txt").find("MuteSeen,"), std::string::npos);
}

} // namespace
} // namespace HV50
