/*
 * Checks how the engine starts, runs and comes down, from two sides. Some tests call EngineMain
 * inside the test process with callbacks that append to gCalls; others fork and execute a separate
 * engine program, then judge it by its exit status, its stderr and the log it leaves.
 * StartupFolders gives each test a fresh temporary tree for the program and the player's data, and
 * the fixtures build on it. The in-process tests share settings, environment variables and
 * recording globals that are not cleared here, so a test comparing the whole of gCalls needs a
 * process in which nothing was recorded before.
 */
#include "compat/DeviceFramework.h"
#include "compat/TerminationSignals.h"
#include "core/assets/TAsset.h"
#include "core/assets/TAssetManager.h"
#include "core/base/Settings.h"
#include "core/files/TFileIndex.h"
#include "core/render/TFontCache.h"
#include "core/render/TRendererState.h"
#include "core/render/TSurfaceTexture.h"
#include "core/sound/TSound.h"
#include "core/sound/TSoundInstance.h"

#include "core/sound/TSoundManager.h"
#include "core/state/TGameState.h"
#include "core/ui/TTask.h"
#include "core/ui/TWindow.h"
#include "core/ui/TWindowManager.h"
#include "core/ui/TWindowScript.h"
#include "platform/EngineMain.h"
#include "platform/TPlatform.h"
#include "tests/core/sound/OggFixture.h"

#include "tests/core/net/LoopbackServer.h"

#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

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

// One folder level of the player's data path, between the data home and the game name. It must
// match the path the engine builds, or PlayerFolder points beside the real log.
constexpr const char* kPublisher = "Korvane";

// A file that cannot be opened reads as an empty string, not as an error. FailuresSayWhatWentWrong
// relies on this where a run ends before a log exists.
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
    // Comparing only the end of the line skips whatever prefix the log puts before a message. The
    // separator is part of the match, so a message must start right after a colon and a space.
    const std::string ending = ": " + message;
    for (int i = from; i < static_cast<int>(lines.size()); ++i)
    {
        const std::string& line = lines[static_cast<size_t>(i)];
        // The length test has to come first: the sizes are unsigned, so for a shorter line the
        // difference would wrap to a huge position and compare would throw.
        if (line.size() >= ending.size() && line.compare(line.size() - ending.size(), ending.size(), ending) == 0)
            return i;
    }
    return -1;
}

// A program folder with its assets beside a data folder, in a fresh temporary folder.
class StartupFolders : public testing::Test
{
protected:
    // Runs before each test and leaves the smallest tree the engine starts from: an asset folder
    // with settings.xml, and an empty data home. Fixtures that override it must call it first,
    // since every other path hangs off m_root.
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "hv50-startup-XXXXXX").string();
        // mkdtemp writes the unique letters over the X's in place, which is why it gets the
        // string's own writable buffer. m_root is taken from the string only afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        fs::create_directories(AssetFolder());
        fs::create_directories(DataHome());
        fs::copy_file(fs::path(HV50_DEMO_FOLDER) / "settings.xml", AssetFolder() / "settings.xml");
    }

    // Deletes the whole tree, logs and child output included, so a failing test has to print what
    // it needs in its assertion message.
    void TearDown() override { fs::remove_all(m_root); }

    fs::path ProgramFolder() const { return m_root / "program"; }
    fs::path AssetFolder() const { return ProgramFolder() / "assets"; }
    fs::path DataHome() const { return m_root / "data"; }
    fs::path PlayerFolder(const std::string& gameName) const { return DataHome() / kPublisher / gameName; }

    std::vector<std::string> LogLines(const std::string& gameName) const
    {
        // The file is opened anew on each call, so polling sees lines added since the last one. A
        // missing log gives an empty list.
        std::vector<std::string> lines;
        std::ifstream file(PlayerFolder(gameName) / "logfile.txt");
        for (std::string line; std::getline(file, line);)
            lines.push_back(line);
        return lines;
    }

    // The path helpers are computed from this on each call, so none of them is usable before SetUp
    // has set it.
    fs::path m_root;
};

// --- The engine in this process, with recording callbacks --------------------------------------

std::vector<std::string> gCalls;
// The globals below are snapshots taken inside the callbacks. They hold copies, because the engine
// has already come down when the test compares them.
std::string gPluginsAtInit;
std::string gKeysSeenAtInit;
std::vector<std::string> gSettingsAtInit;
bool gPlatformAtShutdown = false;
bool gGameStateAtShutdown = false;

// Captures what the plug-ins and the command line have produced by the time the game's init runs.
// Returning false sends the engine straight to shutdown, so the main loop is not entered.
bool RecordInit(const char* /*commandLine*/)
{
    gCalls.push_back("init");
    gPluginsAtInit = TGameState::Instance()->GetState("pluginname").c_str();
    gKeysSeenAtInit = TGameState::Instance()->GetState("pluginseen").c_str();
    // The order of these names is the order of the expected values in the test. The default makes
    // a setting without a value stand out in the comparison.
    for (const char* name : {"a", "b", "cheatcode", "downloadurl", "stringtest", "memorymax", "buildtag"})
        gSettingsAtInit.push_back(GetSetting(name, "(none)").c_str());
    return false;
}

// The message, draw and update recorders do their work by staying silent: the exact call lists
// below hold none of their entries, so a single frame or event would fail the comparison.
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

// Looks at the engine from inside the shutdown callback, where the platform must still exist and
// the game state must still hold the text seen at init. A first character other than the
// terminator means the text is not empty.
void RecordShutdown()
{
    gCalls.push_back("shutdown");
    gPlatformAtShutdown = TPlatform::GetInstance() != nullptr;
    gGameStateAtShutdown = TGameState::Instance()->GetState("pluginname").c_str()[0] != '\0';
}

// Runs the engine in the test process, where it is steered by process-wide settings and the
// environment, not by a program file of its own.
class EngineInProcess : public StartupFolders
{
protected:
    static constexpr const char* kGameName = "Startup Test";

    // The command line is taken by value because EngineMain wants a writable character buffer; the
    // copy gives it one that lives for the whole call.
    int RunEngine(std::string commandLine)
    {
        // These must be set before EngineMain, which works out its folders from them. The program
        // folder is handed over with a trailing slash.
        setenv("XDG_DATA_HOME", DataHome().c_str(), 1);
        SetSetting("programdir", (ProgramFolder().string() + "/").c_str());
        SetSetting("gamename", kGameName);
        return EngineMain(commandLine.data(), &RecordInit, &RecordMessage, &RecordDraw, &RecordUpdate,
                          &RecordShutdown, true);
    }
};

// Covers the shortest life of the engine: plug-ins are loaded, init refuses, shutdown follows, and
// what start-up made is released.
TEST_F(EngineInProcess, FalseInitShutsDownInOrderAndLoadsOnlyProgramPlugins)
{
    // Plug-ins: one beside the program, the metrics module (never loaded by the scan) and one
    // dropped into the player's own folder, which is indexed too but must not load.
    fs::copy_file(HV50_TEST_PLUGIN, AssetFolder() / "other.kvmod");
    // The same plug-in binary is copied under each name, so only the file's name and folder can
    // decide which copy loads.
    fs::copy_file(HV50_TEST_PLUGIN, AssetFolder() / "glimmark.kvmod");
    fs::create_directories(PlayerFolder(kGameName));
    fs::copy_file(HV50_TEST_PLUGIN, PlayerFolder(kGameName) / "player.kvmod");

    // Mixes the forms a command line may take. A space ends a value, so "b=x y" gives b the value
    // "x" and the url stops before " q"; "--cheat=XYZ" arrives as cheatcode, and the bare
    // "--stringtest" becomes "1". One and two dashes both work.
    EXPECT_EQ(RunEngine("game.exe options=a=1&b=x y --cheat=XYZ -url=http://example.org/d q --stringtest"), 0);

    EXPECT_EQ(gCalls, (std::vector<std::string>{"init", "shutdown"}));
    EXPECT_EQ(gSettingsAtInit, (std::vector<std::string>{"1", "x", "XYZ", "http://example.org/d", "1", "536870912",
                                                         "HalvernGame"}));
    // One name and one separator show that a single copy was loaded: neither the metrics module
    // nor the player's plug-in appears.
    EXPECT_EQ(gPluginsAtInit, "other.kvmod;");
    // These are the keys the plug-in was told about before init, in order of arrival.
    EXPECT_EQ(gKeysSeenAtInit, "cmdline,commondatadir,userdatadir,");
    EXPECT_TRUE(gPlatformAtShutdown);
    EXPECT_TRUE(gGameStateAtShutdown);

    const std::vector<std::string> lines = LogLines(kGameName);
    // The second search starts at the version line, so the refusal has to be logged after it. The
    // whole log is printed when the version line is missing.
    const int version = FindLogLine(lines, "Startup Test, version 1.0.0.0.");
    EXPECT_GE(version, 0) << ReadText(PlayerFolder(kGameName) / "logfile.txt");
    EXPECT_GT(FindLogLine(lines, "kvInit returned FALSE: going to immediate shutdown.", version), version);
    EXPECT_GE(FindLogLine(lines, "Plug-in " + (PlayerFolder(kGameName) / "player.kvmod").string()
                                     + " is not in the program folder: not loaded"),
              0);

    // Everything the start-up made is gone again.
    EXPECT_EQ(TPlatform::GetInstance(), nullptr);
    // Settings and the file index outlive EngineMain as globals, so the engine itself must empty
    // them. An empty answer here shows that it did.
    EXPECT_TRUE(GetSetting("gamename").IsEmpty());
    TString cursor;
    EXPECT_FALSE(NextIndexedFile(TString(), cursor, true));
}

// --- A game that runs its main loop: the order in which the engine comes down ----------------

std::string Living()
{
    // Lists the engine parts that exist at this moment, in a fixed order and each with a leading
    // space, so it can follow a colon directly. The window manager is reached through the platform
    // and can be named only while the platform exists.
    std::string text;
    TPlatform* platform = TPlatform::GetInstance();
    text += platform && platform->GetWindowManager() ? " windows" : "";
    text += platform ? " platform" : "";
    text += TRendererState::GetPublished() ? " renderer" : "";
    text += TSoundManager::GetInstance() ? " sound" : "";
    return text;
}

// The setting, and whether the watcher bounds the shutdown ("watched"), as it does from the main
// loop's end whatever asked to quit.
std::string ShutdownSetting()
{
    // An unset value reads as "0", so "shutdown=1" in a record means that the flag was already up
    // when that callback ran.
    return " shutdown=" + std::string(GetSetting("shutdown", "0").c_str()) +
           (ShutdownHasBegun() ? " watched" : "");
}

// Stands in for a game window's close handler: the entry shows that the quit request reaches
// window scripts, and at what point of the shutdown.
class ClosingScript : public TWindowScript
{
public:
    void OnQuitRequest() override { gCalls.push_back("close" + ShutdownSetting()); }
};

// Releases nothing and only records that it was told to. Each Unload adds an entry, so the
// expected list fixes both how often it happens and when.
class DeviceAsset : public TAsset
{
public:
    void Unload() override { gCalls.push_back("device resources released" + ShutdownSetting()); }
};
// This strong reference keeps the asset alive through the whole engine run. Without it the
// manager's reference would expire and the later unloads would go unrecorded.
std::shared_ptr<DeviceAsset> gDeviceAsset = std::make_shared<DeviceAsset>(); // the manager keeps a weak one

// A widget holding a texture and a playing sound, as the game's windows do.
class TexturedWindow : public TWindow
{
public:
    // Both resources are taken during construction, so the renderer and sound must be up by then
    // and tone.ogg must lie in the asset folder; the test writes it before starting the engine.
    TexturedWindow()
        : m_texture(TSurfaceTexture::CreateBlank(8, 8, true, TSurfaceTexture::KindPlain, true, true)),
          m_sound(TSound::GetSound("tone.ogg", true)->CreateInstance(true, 0.0f))
    {
    }
    // Records first and releases afterwards, so the entry shows what was still alive while the
    // texture and the sound were held. "playing" means that m_sound still holds an instance.
    ~TexturedWindow() override
    {
        gCalls.push_back("window deleted:" + Living() + (m_sound ? " playing" : ""));
        m_texture.reset();
        m_sound.reset();
    }

private:
    std::shared_ptr<TSurfaceTexture> m_texture;
    std::shared_ptr<TSoundInstance> m_sound;
};

// Only its destructor matters: the entry marks the moment the platform's task list deletes the
// tasks it owns.
class EngineTask : public TTask
{
public:
    ~EngineTask() override { gCalls.push_back("task deleted:" + Living()); }
    bool Fire() override { return false; }
};

// Creates one of each thing whose end the test wants to observe: a script, a window with
// resources, an asset, a task and a cached font. It returns true, so the engine goes on to its
// main loop.
bool RunningInit(const char* /*commandLine*/)
{
    TPlatform* platform = TPlatform::GetInstance();
    // The display mode is set before the TexturedWindow below is built, because that window asks
    // for a texture in its constructor.
    platform->SetDisplayMode(64, 48, false, false, 0);
    TWindowManager* windowManager = platform->GetWindowManager();
    windowManager->Attach(new ClosingScript); // the main task list owns it
    windowManager->GetRootWindow()->AddChild(new TexturedWindow, false);
    platform->GetAssetManager()->AddAsset("device asset", gDeviceAsset, false);
    platform->AddTask(new EngineTask);
    // Puts an entry into the font cache, so that the count of 0 checked after the run means the
    // cache was emptied and not merely unused.
    TFontCache::GetInstance().GetFont("fonts/default.mvec");
    // Asks to quit before the loop has started. The call returns, as the "init" entry after it
    // shows; the loop then ends without a frame, and 3 becomes EngineMain's result.
    TPlatform::Exit(3);
    gCalls.push_back("init");
    return true;
}

// The game's own shutdown code may still use everything, so all four parts must be listed here.
void RunningShutdown()
{
    gCalls.push_back("shutdown callback" + ShutdownSetting() + ":" + Living());
}

// Calls EngineMain directly instead of through RunEngine because it needs its own init and
// shutdown callbacks; the settings are therefore repeated.
TEST_F(EngineInProcess, RunningGameComesDownWindowsFirstThenThePlatformInOrder)
{
    WriteOggTone(AssetFolder() / "tone.ogg", 2, 44100, 0.5, 440.0);
    setenv("XDG_DATA_HOME", DataHome().c_str(), 1);
    SetSetting("programdir", (ProgramFolder().string() + "/").c_str());
    SetSetting("gamename", kGameName);
    std::string commandLine = "game.exe";
    EXPECT_EQ(EngineMain(commandLine.data(), &RunningInit, &RecordMessage, &RecordDraw, &RecordUpdate,
                         &RunningShutdown, true),
              3);

    // Both order and count are checked. The list of living parts shrinks as teardown goes on: the
    // window is deleted with all four alive, the task once the window manager is gone but with
    // renderer and sound still there. Moving a step in the shutdown changes this list.
    const std::vector<std::string> expected = {
        "init",
        "close shutdown=1 watched",                     // the loop's end: the window procedure sees WM_CLOSE
        "device resources released shutdown=1 watched", // then the device is lost
        "device resources released shutdown=1 watched", // and destroyed
        "shutdown callback shutdown=1 watched: windows platform renderer sound",
        "window deleted: windows platform renderer sound playing", // the window manager's teardown
        "task deleted: platform renderer sound",                   // the platform's main task list
        "device resources released shutdown=1 watched",            // the asset manager and the platform data
    };
    EXPECT_EQ(gCalls, expected);
    EXPECT_EQ(TFontCache::GetInstance().GetCount(), 0u);
    EXPECT_EQ(TPlatform::GetInstance(), nullptr);
}

// The window as the game's init callback finds it after each display mode it asks for.
struct TWindowState
{
    bool windowed = false;
    int width = 0;
    int height = 0;
    int x = 0;
    int y = 0;
};
// Filled during init and read after EngineMain has returned, when the window itself can no longer
// be asked.
std::vector<TWindowState> gWindowStates;

// Size and position come from SDL, not from the engine's own records, so the test sees what the
// window really got.
void RecordWindow()
{
    TWindowState state;
    state.windowed = DeviceFramework::Instance().IsWindowed();
    SDL_Window* window = DeviceFramework::Instance().GetHWND()->GetSdlWindow();
    SDL_GetWindowSize(window, &state.width, &state.height);
    SDL_GetWindowPosition(window, &state.x, &state.y);
    gWindowStates.push_back(state);
}

// Opens a window, shrinks it, moves it and resizes it again, with a snapshot after each display
// mode. Returning false then ends the run without a main loop.
bool OpenWindowsInit(const char* /*commandLine*/)
{
    TPlatform* platform = TPlatform::GetInstance();
    platform->SetDisplayMode(800, 600, false, false, 0);
    RecordWindow();
    platform->SetDisplayMode(640, 480, false, false, 0);
    RecordWindow();
    // The move goes through SDL behind the engine's back, so the next display mode meets a
    // position the engine did not choose.
    SDL_SetWindowPosition(DeviceFramework::Instance().GetHWND()->GetSdlWindow(), 10, 20); // the user moves it
    platform->SetDisplayMode(700, 500, false, false, 0);
    RecordWindow();
    return false;
}

// Started as the program starts it: nothing here starts SDL first, so the desktop size must be
// read after the platform has started video, or the windowed request turns into full screen.
TEST_F(EngineInProcess, WindowedRequestOpensCentredAtItsSize)
{
    // If SDL video were already running, the desktop size would be known too early and the
    // start-up order under test would not be exercised.
    ASSERT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    setenv("XDG_DATA_HOME", DataHome().c_str(), 1);
    SetSetting("programdir", (ProgramFolder().string() + "/").c_str());
    SetSetting("gamename", kGameName);
    std::string commandLine = "game";
    EngineMain(commandLine.data(), &OpenWindowsInit, &RecordMessage, &RecordDraw, &RecordUpdate,
               &RecordShutdown, true);

    // SDL answers this only while its video part is initialised, so the question is put after the
    // engine has started it.
    SDL_DisplayMode desktop{};
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0) << SDL_GetError();
    // The desktop must be wider than the first window for a windowed mode to be possible. On a
    // 1920 x 1080 desktop the 800 x 600 window belongs at (560, 240).
    ASSERT_GT(desktop.w, 800);
    // Stops the test here if a snapshot is missing, since the three entries are indexed below.
    ASSERT_EQ(gWindowStates.size(), 3u);
    const TWindowState& first = gWindowStates[0];
    EXPECT_TRUE(first.windowed);
    EXPECT_EQ(first.width, 800);
    EXPECT_EQ(first.height, 600);
    EXPECT_EQ(first.x, (desktop.w - 800) / 2);
    EXPECT_EQ(first.y, (desktop.h - 600) / 2);

    // The position is worked out anew from the new size: on 1920 x 1080 the 640 x 480 window moves
    // to (640, 300).
    const TWindowState& smaller = gWindowStates[1];
    EXPECT_TRUE(smaller.windowed);
    EXPECT_EQ(smaller.width, 640);
    EXPECT_EQ(smaller.x, (desktop.w - 640) / 2) << "a size change keeps the window centred";
    EXPECT_EQ(smaller.y, (desktop.h - 480) / 2);

    // Centring would give (610, 290) on a 1920 x 1080 desktop, so finding (10, 20) shows that the
    // position was kept.
    const TWindowState& moved = gWindowStates[2];
    EXPECT_EQ(moved.width, 700);
    EXPECT_EQ(moved.x, 10) << "a window the user moved stays where it was put";
    EXPECT_EQ(moved.y, 20);
}

// --- The engine program, started as the player would ---------------------------------------------

class EngineProgram : public StartupFolders
{
protected:
    // Has to equal the name the started program uses for itself, because the log is looked up
    // under it.
    static constexpr const char* kGameName = "Engine Hello";

    void SetUp() override
    {
        // Must run first: the copy below needs m_root and the program folder.
        StartupFolders::SetUp();
        // The program is copied into the temporary tree so that it finds that tree's assets beside
        // itself.
        fs::copy_file(HV50_ENGINE_HELLO, Executable());
        // A runtime folder as the desktop makes it: the user's own, closed to others.
        fs::create_directories(RuntimeFolder());
        fs::permissions(RuntimeFolder(), fs::perms::owner_all);
    }

    fs::path Executable() const { return ProgramFolder() / "enginehello"; }

    // Changes to the child's environment: a value sets the variable, none removes it.
    using TEnvironmentChanges = std::vector<std::pair<std::string, std::optional<std::string>>>;

    // The child runs headless with its data, state and runtime folders in the test's folder;
    // its stdout and stderr go to files named after its process id (Output, Errors).
    pid_t Start(const std::vector<std::string>& arguments, const TEnvironmentChanges& changes = {}) const
    {
        // Defaults come first and the test's changes are appended, so a change wins over a default
        // of the same name when the map is filled below.
        TEnvironmentChanges settings{{"XDG_DATA_HOME", DataHome().string()},
                                     {"XDG_STATE_HOME", StateHome().string()},
                                     {"XDG_RUNTIME_DIR", RuntimeFolder().string()},
                                     {"SDL_VIDEODRIVER", "offscreen"},
                                     {"SDL_AUDIODRIVER", "dummy"}};
        settings.insert(settings.end(), changes.begin(), changes.end());
        std::vector<std::string> environment;
        // Inherited variables that the list mentions are dropped here, whether they are to be set
        // or removed. Otherwise a name could appear twice in the child's environment.
        for (char** variable = environ; *variable; ++variable)
        {
            const std::string entry = *variable;
            const std::string name = entry.substr(0, entry.find('='));
            if (std::none_of(settings.begin(), settings.end(),
                             [&](const auto& change) { return change.first == name; }))
                environment.push_back(entry);
        }
        std::map<std::string, std::optional<std::string>> finalValues; // the last change of a name holds
        for (const auto& [name, value] : settings)
            finalValues[name] = value;
        // A name without a value is not added back, and its inherited entry is already gone, so
        // the child does not have it. For example, {"SDL_VIDEODRIVER", std::nullopt} cancels the
        // "offscreen" default.
        for (const auto& [name, value] : finalValues)
            if (value)
                environment.push_back(name + "=" + *value);

        std::vector<std::string> argv{Executable().string()};
        argv.insert(argv.end(), arguments.begin(), arguments.end());

        const pid_t child = fork();
        if (child == 0)
        {
            // The child names its files by its own process id, the same number fork returns to the
            // parent, so Output and Errors find them without further exchange.
            const std::string pid = std::to_string(getpid());
            const int out = open((m_root / ("out-" + pid)).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int err = open((m_root / ("err-" + pid)).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            // _exit leaves at once, without running the test process's exit handlers or flushing
            // its copied output buffers a second time. 126 marks failed redirection, 127 a failed
            // start.
            if (out < 0 || err < 0 || dup2(out, STDOUT_FILENO) < 0 || dup2(err, STDERR_FILENO) < 0)
                _exit(126);
            // The arrays hold pointers into the strings of argv and environment, which must stay
            // unchanged until execve. Both arrays have to end with a null pointer.
            std::vector<char*> argp;
            for (std::string& argument : argv)
                argp.push_back(argument.data());
            argp.push_back(nullptr);
            std::vector<char*> envp;
            for (std::string& entry : environment)
                envp.push_back(entry.data());
            envp.push_back(nullptr);
            // Returns only on failure; on success the new program has replaced this code.
            execve(argp[0], argp.data(), envp.data());
            _exit(127);
        }
        // The parent does not wait here. Each child started must be passed to Wait once, or it
        // stays behind as a running or unreaped process.
        return child;
    }

    fs::path StateHome() const { return m_root / "state"; }
    fs::path RuntimeFolder() const { return m_root / "run"; }
    std::string Output(pid_t child) const { return ReadText(m_root / ("out-" + std::to_string(child))); }
    // Complete only after Wait has returned. Before that the child may not have created the file
    // yet, and it would read as empty.
    std::string Errors(pid_t child) const { return ReadText(m_root / ("err-" + std::to_string(child))); }

    // The child's exit status; -1000 when it had to be killed after the time-out.
    static int Wait(pid_t child, std::chrono::seconds timeout = std::chrono::seconds(60))
    {
        // A steady clock keeps the time-out right even if the system time is changed during the
        // test.
        const auto end = std::chrono::steady_clock::now() + timeout;
        int status = 0;
        while (waitpid(child, &status, WNOHANG) == 0)
        {
            if (std::chrono::steady_clock::now() > end)
            {
                // The kill is followed by a blocking wait, so the child is reaped and cannot write
                // into the folder while TearDown deletes it.
                kill(child, SIGKILL);
                waitpid(child, &status, 0);
                return -1000;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // Death by a signal gives a value below -1000, for example -1015 for SIGTERM (15), so it
        // is confused neither with an exit status of 0 to 255 nor with the time-out.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1000 - WTERMSIG(status);
    }

    // For runs judged by exit status and log alone; the process id is dropped, so their stderr
    // cannot be looked up afterwards.
    int Run(const std::vector<std::string>& arguments) const { return Wait(Start(arguments)); }

    // Lets a test go on once a running child has reached a known point. It returns false after 60
    // seconds, so callers assert the result before relying on the child.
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

    // Each search starts after the previous hit. A missing line gives -1 and would let the next
    // search start from the top, so the comparisons below check every step against the one before.
    const std::vector<std::string> lines = LogLines(kGameName);
    const int version = FindLogLine(lines, "Engine Hello, version 1.0.0.0.");
    const int init = FindLogLine(lines, "EngineHello: init", version + 1);
    const int frames = FindLogLine(lines, "EngineHello: 5 frames", init + 1);
    const int shutdown = FindLogLine(lines, "EngineHello: shutdown", frames + 1);
    EXPECT_TRUE(version >= 0 && init > version && frames > init && shutdown > frames)
        << ReadText(PlayerFolder(kGameName) / "logfile.txt");
    // A headless driver draws no cursor; that is no device error.
    EXPECT_EQ(ReadText(PlayerFolder(kGameName) / "logfile.txt").find("DX Error"), std::string::npos);
    EXPECT_TRUE(fs::is_empty(RuntimeFolder())) << "the single-instance lock file is removed at exit";
}

// No quit options are passed, and without them the program runs until it is told to stop. An exit
// with 9 can therefore only come from the command line the hook put in place.
TEST_F(EngineProgram, TestHookBesideTheProgramReplacesTheCommandLine)
{
    fs::copy_file(HV50_TEST_HOOK, ProgramFolder() / "kvHarness.so");
    EXPECT_EQ(Run({}), 9);
}

// Logging is switched on for this hosted run, yet not even the publisher's folder may appear, so
// the exit must come before the data folders are made.
TEST_F(EngineProgram, NullHostWindowExitsBeforeAnythingIsMade)
{
    EXPECT_EQ(Run({"-wnd=0", "-pq=1", "options=quitframes=1"}), 255);
    EXPECT_FALSE(fs::exists(DataHome() / kPublisher));
}

TEST_F(EngineProgram, HostedRunLogsOnlyWithTheHostSwitch)
{
    // The handle is read as hexadecimal. The run without the host switch comes first, because the
    // second one creates the folder whose absence is checked here.
    EXPECT_EQ(Run({"-wnd=1f", "options=quitframes=2&quitcode=3"}), 3);
    EXPECT_FALSE(fs::exists(DataHome() / kPublisher));
    EXPECT_FALSE(fs::exists(ProgramFolder() / "logfile.txt"));

    EXPECT_EQ(Run({"-wnd=1f", "-pq=1", "options=quitframes=2&quitcode=3"}), 3);
    EXPECT_GE(FindLogLine(LogLines(kGameName), "EngineHello: 2 frames"), 0);
}

TEST_F(EngineProgram, SecondCopyRunsOnlyWithMultiple)
{
    // Started without options, so it keeps running until the signal below. Waiting for its init
    // line makes sure it is established as the first copy before another one starts.
    const pid_t first = Start({});
    ASSERT_TRUE(WaitForLogLine("EngineHello: init"));

    // The first copy answers from its main loop, which a busy machine may not have reached yet.
    const std::string notYet = "it did not answer the request to come forward";
    std::string errors;
    // Tries again only while the first copy was too busy to answer, five times at most. The first
    // pass has no earlier error text to look at, hence the test for attempt 0.
    for (int attempt = 0; attempt < 5 && (attempt == 0 || errors.find(notYet) != std::string::npos); ++attempt)
    {
        // The second copy must leave with 0 and not with its quit code 4, which shows that it
        // never ran the game.
        const pid_t second = Start({"options=quitframes=2&quitcode=4"});
        EXPECT_EQ(Wait(second), 0);
        errors = Errors(second);
    }
    // Said before the log starts: on stderr only, as a log line.
    const std::string said = ": Another copy of Engine Hello is already running; it has no window on a display, so "
                             "nothing was brought forward. Start with --multiple to run one more.\n";
    // The remainder from the place found equals the message's length only when stderr ends with
    // it: with a 30-character prefix and a 150-character message, 180 - 30 = 150.
    EXPECT_EQ(errors.size() - errors.find(said), said.size()) << "the offscreen driver shows the first copy's window "
                                                                 "nowhere: "
                                                              << errors;
    // A single line break means that nothing else was reported before the message.
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_EQ(Run({"--multiple", "options=quitframes=2&quitcode=4"}), 4);

    // The first copy still runs; a termination request closes its window, and the game ends.
    kill(first, SIGTERM);
    // An exit status of 0 shows that the signal was handled and the game ended in the normal way;
    // an unhandled SIGTERM would give -1015.
    EXPECT_EQ(Wait(first), 0);
    EXPECT_GE(FindLogLine(LogLines(kGameName), "Ending on signal 15 (Terminated)"), 0);
    EXPECT_GE(FindLogLine(LogLines(kGameName), "EngineHello: shutdown"), 0);
}

// Without a usable player folder the log goes to the state folder, and without that to stderr;
// never into the program folder or the root.
TEST_F(EngineProgram, LogFallsBackToTheStateFolderOrStderr)
{
    // The machine may already have such a file, so the check below compares with this state
    // instead of demanding that there is none.
    const bool rootLogExisted = fs::exists("/logfile.txt");
    // Unlike the player folder, the state folder has no publisher level.
    const fs::path stateLog = StateHome() / kGameName / "logfile.txt";
    struct TFallbackCase
    {
        const char* name;
        TEnvironmentChanges changes;
        bool playerFolderIsAFile;
        bool stateFolder; // else stderr only
    };
    // The player folder is lost in two ways: by having no variable to derive it from, or by a
    // plain file standing in its place. The last case removes the state folder's variables as
    // well, which leaves only stderr.
    const TFallbackCase cases[] = {
        {"no home folder", {{"HOME", std::nullopt}, {"XDG_DATA_HOME", std::nullopt}}, false, true},
        {"player folder unusable", {}, true, true},
        {"nothing writable",
         {{"HOME", std::nullopt}, {"XDG_DATA_HOME", std::nullopt}, {"XDG_STATE_HOME", std::nullopt}},
         false,
         false},
    };
    for (const TFallbackCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        // Both places are wiped for each case, so a log left by the previous one cannot satisfy
        // the checks.
        fs::remove_all(DataHome());
        fs::remove_all(StateHome());
        if (test.playerFolderIsAFile)
        {
            // Only the parent is created as a folder; the player folder's own name is then taken
            // by a file. The temporary stream closes at the end of its statement, so the file is
            // complete before the child starts.
            fs::create_directories(PlayerFolder(kGameName).parent_path());
            std::ofstream(PlayerFolder(kGameName)) << "a file where the player folder should be\n";
        }
        const pid_t child = Start({"options=quitframes=2&quitcode=3"}, test.changes);
        // The quit code arrives in every case: losing the log's usual place must not stop the
        // game.
        EXPECT_EQ(Wait(child), 3);
        const std::string errors = Errors(child);
        if (test.stateFolder)
        {
            std::vector<std::string> lines;
            std::ifstream file(stateLog);
            for (std::string line; std::getline(file, line);)
                lines.push_back(line);
            // Two things are checked: the game's own lines reach the fallback log, and stderr
            // tells the player where that log is.
            EXPECT_GE(FindLogLine(lines, "EngineHello: 2 frames"), 0) << ReadText(stateLog);
            EXPECT_NE(errors.find("cannot hold the log; it is " + stateLog.string() + "\n"),
                      std::string::npos)
                << errors;
        }
        else
        {
            // The frame line on stderr shows that ordinary log lines go there too, not only the
            // warning.
            EXPECT_FALSE(fs::exists(stateLog));
            EXPECT_NE(errors.find(": Log: no folder can hold the log; it goes to stderr only\n"),
                      std::string::npos)
                << errors;
            EXPECT_NE(errors.find(": EngineHello: 2 frames\n"), std::string::npos) << errors;
        }
        EXPECT_FALSE(fs::exists(ProgramFolder() / "logfile.txt"));
        EXPECT_EQ(fs::exists("/logfile.txt"), rootLogExisted);
    }
}

TEST_F(EngineProgram, TwoCopiesKeepTheirOwnLogs)
{
    const pid_t first = Start({});
    ASSERT_TRUE(WaitForLogLine("EngineHello: init"));

    EXPECT_EQ(Run({"--multiple", "options=quitframes=2&quitcode=4"}), 4);
    // A copy running beside the first writes to a numbered file of its own in the same player
    // folder.
    const std::string second = ReadText(PlayerFolder(kGameName) / "logfile-2.txt");
    EXPECT_NE(second.find(": EngineHello: 2 frames\n"), std::string::npos) << second;

    kill(first, SIGTERM);
    EXPECT_EQ(Wait(first), 0);
    const std::vector<std::string> lines = LogLines(kGameName);
    // Index 0 means the version line is still the first line of the file, so the second copy did
    // not start the log afresh.
    EXPECT_EQ(FindLogLine(lines, "Engine Hello, version 1.0.0.0."), 0)
        << "the first copy's log kept its start";
    EXPECT_EQ(FindLogLine(lines, "EngineHello: 2 frames"), -1) << "and has none of the second copy's lines";
    EXPECT_GE(FindLogLine(lines, "EngineHello: shutdown"), 0);
    EXPECT_TRUE(fs::is_empty(RuntimeFolder())) << "the lock file is gone with its holder";
}

// Each failure that once ended the run (or went on) without a word now says what went wrong,
// on stderr and, where the log is open, in the log.
TEST_F(EngineProgram, FailuresSayWhatWentWrong)
{
    const fs::path settings = AssetFolder() / "settings.xml";
    // Read before the loop, which deletes and rewrites the file for each case.
    const std::string goodSettings = ReadText(settings);
    struct TFailureCase
    {
        const char* name;
        std::string settingsText; // "-" for no settings file
        std::vector<std::string> arguments;
        TEnvironmentChanges changes;
        int exitCode;
        // Part of the expected message, cut off where the text begins to vary, as with the
        // parser's explanation or the name of SDL's fallback driver.
        std::string line;
        bool inLog;
    };
    const TFailureCase cases[] = {
        {"broken settings",
         "<settings>\n<windowtitle>x</windowtitle>\n<broken></settings>\n",
         {"options=quitframes=2&quitcode=3"},
         {},
         3,
         "Settings: cannot read assets/settings.xml: line 3: ",
         false}, // before the log starts: on stderr only
        {"missing settings",
         "-",
         {"options=quitframes=2&quitcode=3"},
         {},
         3,
         "Settings: cannot read assets/settings.xml: the file cannot be opened",
         false}, // before the log starts: on stderr only
        {"missing working folder",
         goodSettings,
         {"-wd=/nonexistent/hv50", "options=quitframes=2&quitcode=3"},
         {},
         3,
         "-wd=: cannot enter the working folder \"/nonexistent/hv50\": No such file or directory",
         false}, // before the log starts: on stderr only
        {"null host window",
         goodSettings,
         {"-wnd=0"},
         {},
         255,
         "-wnd= names no host window: the handle must be a hexadecimal number other than 0",
         false},
        {"no display",
         goodSettings,
         {"options=quitframes=2&quitcode=3"},
         {{"SDL_VIDEODRIVER", std::nullopt}, {"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}},
         1,
         "No display: neither DISPLAY nor WAYLAND_DISPLAY is set.",
         true},
        {"display that cannot be reached",
         goodSettings,
         {"options=quitframes=2&quitcode=3"},
         {{"SDL_VIDEODRIVER", std::nullopt}, {"DISPLAY", ":4711"}, {"WAYLAND_DISPLAY", std::nullopt}},
         1,
         "No display: the display cannot be reached; SDL fell back to its ",
         true},
    };
    for (const TFailureCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        // The log from the previous case must go, or its lines would count for this one.
        fs::remove_all(DataHome());
        fs::remove(settings);
        if (test.settingsText != "-")
            std::ofstream(settings) << test.settingsText;

        const pid_t child = Start(test.arguments, test.changes);
        EXPECT_EQ(Wait(child), test.exitCode);
        const std::string errors = Errors(child);
        // The first and last hit being the same place means that the message occurs once. A
        // missing message would give equal results too, so its presence is checked first.
        const std::size_t at = errors.find(test.line);
        EXPECT_NE(at, std::string::npos) << errors;
        EXPECT_EQ(at, errors.rfind(test.line)) << "said once: " << errors;
        // Where the run ended before the log was opened this is empty, which agrees with inLog
        // being false.
        const std::string log = ReadText(PlayerFolder(kGameName) / "logfile.txt");
        EXPECT_EQ(log.find(": " + test.line) != std::string::npos, test.inLog) << log;
    }
}

// Help must end the run without side effects, while an unknown switch is only reported and the
// game still runs to its quit code.
TEST_F(EngineProgram, HelpListsTheSwitchesAndUnknownOnesAreNamed)
{
    const pid_t help = Start({"--help"});
    EXPECT_EQ(Wait(help), 0);
    const std::string output = Output(help);
    for (const char* name : {"--multiple", "-wd=<folder>", "options=<name>=<value>"})
        EXPECT_NE(output.find(name), std::string::npos) << output;
    EXPECT_FALSE(fs::exists(DataHome() / kPublisher)) << "asking for help makes nothing";

    const pid_t unknown = Start({"-fullscreen", "options=quitframes=2&quitcode=0"});
    EXPECT_EQ(Wait(unknown), 0);
    // Named before the log starts: on stderr only, as a log line.
    const std::string errors = Errors(unknown);
    const std::string named = ": Unknown switch ignored: -fullscreen (--help lists the switches)\n";
    // As in SecondCopyRunsOnlyWithMultiple, this holds only when stderr ends with the message.
    EXPECT_EQ(errors.size() - errors.find(named), named.size()) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    // A negative index means not found: the log must not repeat what was said on stderr.
    EXPECT_LT(FindLogLine(LogLines(kGameName), "Unknown switch ignored: -fullscreen (--help lists the switches)"), 0);
}

// --- The game-state handlers and the reporting posts of a run in this process -------------------

std::string gMetricsSeenAtInit;

// Sets "mute" and records whether the metrics recorder saw it before a portal took it; the
// plug-in after them all must not see it.
bool MuteAtInit(const char* /*commandLine*/)
{
    TGameState& state = *TGameState::Instance();
    // The value is set first; then a record is opened, "mute" is added to it and the record is
    // closed. What it holds depends on whether the recorder was told of "mute" before a portal
    // took it.
    state.SetState("mute", "1");
    state.SetState("begin-status", "MuteSeen");
    state.SetState("add-state", "mute");
    state.SetState("end-status", "");
    // Read last, so "mute" would be in the list if the plug-in had been told about it.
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
        // Keeps a proxy configured on the machine from catching the requests meant for the
        // loopback server.
        setenv("no_proxy", "127.0.0.1", 1);
        SetSetting("programdir", (ProgramFolder().string() + "/").c_str());
        SetSetting("gamename", kGameName);
        SetSetting("glimmark", "1");
        // The null shutdown callback is deliberate: these runs also go through shutdown without
        // one.
        EngineMain(commandLine.data(), &MuteAtInit, &RecordMessage, &RecordDraw, &RecordUpdate, nullptr,
                   true);
    }

    // The fields of the "MuteSeen" record in metrics.txt.
    std::string MuteSeen() const
    {
        // The record runs from its name to the carriage return, and its last field follows the
        // last comma: a record ending in ",1" gives "1". A value the recorder never saw is written
        // as two quote characters.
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
    // With this switch the order is portal, recorder, plug-in. The portal stops "mute" first, so
    // the record holds an empty value and the plug-in's list lacks the key.
    Run("game.exe -msn");
    EXPECT_EQ(MuteSeen(), "\"\"") << "the portal took \"mute\" before the recorder";
    EXPECT_EQ(gKeysSeenAtInit, "cmdline,commondatadir,userdatadir,");
}

TEST_F(EngineGameState, HostSwitchPortalComesAfterTheRecorder)
{
    Run("game.exe -pq=1", "other.kvmod.old"); // a name holding ".kvmod" loads too
    // Here the order is recorder, portal, plug-in: the value is recorded, but the portal still
    // keeps it from the plug-in.
    EXPECT_EQ(MuteSeen(), "1") << "the recorder saw \"mute\" before the portal took it";
    EXPECT_EQ(gKeysSeenAtInit, "cmdline,commondatadir,userdatadir,");
}

TEST_F(EngineGameState, MetricsArePostedAfterTheSoundManagerIsGone)
{
    // Guards seen, which the server's handler fills while this thread is inside EngineMain.
    std::mutex mutex;
    std::vector<std::string> seen;
    LoopbackServer server(
        [&](const LoopbackServer::Request& request)
        {
            std::lock_guard lock(mutex);
            // Judged at the moment a request arrives: the sound manager must already be gone,
            // while the settings must still be there, since their loss would add a further suffix.
            seen.push_back(request.method +
                           (TSoundManager::GetInstance() ? " with sound" : " without sound") +
                           (GetSetting("version").IsEmpty() ? " without settings" : ""));
            return LoopbackServer::Reply();
        });
    ASSERT_TRUE(server.IsListening());
    // Both settings must be in place before Run; the address is taken from the server once it is
    // known to be listening.
    SetSetting("postmetrics", "1");
    SetSetting("site", server.Url("").c_str());
    Run("game.exe");

    std::lock_guard lock(mutex);
    EXPECT_EQ(seen, (std::vector<std::string>{"GET without sound", "POST without sound"}));
    const std::vector<LoopbackServer::Request> requests = server.Requests();
    // Stops here on any other count, since the second request is indexed next.
    ASSERT_EQ(requests.size(), 2u);
    // The body is form-encoded, so the comma after the record's name appears as %2C.
    EXPECT_NE(requests[1].body.find("game_data=MuteSeen%2C"), std::string::npos) << requests[1].body;
    // What the server accepted has left the file; the records written after it stay for next time.
    EXPECT_EQ(ReadText(PlayerFolder(kGameName) / "metrics.txt").find("MuteSeen,"), std::string::npos);
}

} // namespace
} // namespace HV50
