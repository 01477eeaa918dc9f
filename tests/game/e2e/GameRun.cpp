/*
 * Runs the game on the calling thread through EngineMain while a second thread plays the scenario.
 * Update counts frames and moves the clock on, and Draw hands each boundary to the Lockstep, where
 * the scenario's commands run. Run installs the clocks, the seed and the Lockstep before the
 * engine starts and takes them away once the scenario's thread has joined. This state is global to
 * the process, so only one run can be active at a time. The static input and probe functions work
 * on the running game and belong inside a command.
 */
#include "tests/game/e2e/GameRun.h"

#include "compat/D3DDevice.h"
#include "compat/D3DSurface.h"
#include "compat/DeviceFramework.h"
#include "compat/Window.h"
#include "core/base/Settings.h"
#include "core/base/TClock.h"
#include "core/files/LoadSettings.h"
#include "core/ui/TInputEvent.h"
#include "core/ui/TModalWindow.h"
#include "core/ui/TText.h"
#include "core/ui/TWindowManager.h"
#include "game/app/GameCallbacks.h"
#include "game/app/GameStartup.h"
#include "platform/EngineMain.h"
#include "platform/PlatformRandomSeed.h"
#include "platform/TPlatform.h"
#include "platform/TPlatformTimer.h"
#include "tests/game/e2e/Lockstep.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>

namespace HV50
{
namespace
{

// Both pointers are set only during a run: one to Run's local Lockstep, the other to the running
// object's watcher.
Lockstep* g_lockstep = nullptr;
const std::function<void()>* g_frameWatcher = nullptr;
// Kept after a run ends so that Frames() can still report it; the next Run sets it back to 0.
int g_frames = 0;
int g_frameLimit = 0;

// One clock for the frame loop, the platform timer and the engine's clocks, 16 ms a frame.
constexpr std::uint32_t kFrameMilliseconds = 16;
std::uint32_t g_milliseconds = 0;
std::vector<float> g_elapsed;

std::uint32_t PlatformNow()
{
    return g_milliseconds;
}

std::int32_t ClockNow()
{
    return static_cast<std::int32_t>(g_milliseconds);
}

TWindowManager& Windows()
{
    return *TPlatform::GetInstance()->GetWindowManager();
}

// The clock moves on only after the game's update, so every clock read during one update gives the
// same time.
void Update(float elapsedSeconds)
{
    GameUpdate(elapsedSeconds);
    g_elapsed.push_back(elapsedSeconds);
    ++g_frames;
    g_milliseconds += kFrameMilliseconds;
    if (g_frames >= g_frameLimit)
    {
        ADD_FAILURE() << "the game still runs after " << g_frames << " frames; its screen:\n"
                      << GameRun::TopModalTree();
        TPlatform::Exit(99);
    }
}

// The boundary lies after the frame is drawn, so that the scenario can read its pixels.
void Draw()
{
    GameDraw();
    // The second test is for a watcher that was not set: calling an empty std::function throws.
    if (g_frameWatcher && *g_frameWatcher)
        (*g_frameWatcher)();
    g_lockstep->AtBoundary();
}

void PushToMainWindow(SDL_Event event)
{
    event.key.windowID = DeviceFramework::Instance().GetHWND()->GetId();
    SDL_PushEvent(&event);
}

// Walks the tree depth first, two spaces of indent for each level, so a window at depth 2 starts
// after four spaces.
void Describe(const TWindow& window, int depth, std::string& out)
{
    const TRect rect = window.GetScreenRect();
    out += std::string(2 * depth, ' ') + window.GetName().c_str() + " " + window.GetClassName() + " (" +
           std::to_string(rect.left) + "," + std::to_string(rect.top) + "," + std::to_string(rect.right) +
           "," + std::to_string(rect.bottom) + ")";
    if (window.IsKindOf(TText::ClassId()))
        out += std::string(" [") + static_cast<const TText&>(window).GetText().c_str() + "]";
    if ((window.GetFlags() & 0x200) == 0)
        out += " hidden";
    out += "\n";
    const auto& children = window.GetChildren();
    for (auto it = children.Begin(); it != children.End(); ++it)
    {
        if (*it)
            Describe(**it, depth + 1, out);
    }
}

} // namespace

GameRun::GameRun()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "hv50-e2e-XXXXXX").string();
    // mkdtemp writes the folder's final name over the X's in place, so the pattern itself becomes
    // the path.
    EXPECT_NE(mkdtemp(pattern.data()), nullptr);
    m_data = pattern;
    // The variable belongs to the process, so the GameRun constructed last decides it.
    setenv("XDG_DATA_HOME", m_data.c_str(), 1);
}

GameRun::~GameRun()
{
    // The log and a copied program folder lie in here too, so Log() has to be read while the
    // object lives.
    std::filesystem::remove_all(m_data);
}

bool GameRun::Scenario::Do(const std::function<void()>& action)
{
    // Callers pass lambdas that fill their locals by reference and read them right after, so this
    // must not return while the action can still run.
    return m_lockstep.Do(action);
}

bool GameRun::Scenario::Wait(int frames)
{
    return m_lockstep.Advance(frames);
}

bool GameRun::Scenario::WaitUntil(const std::function<bool()>& condition, int frameLimit,
                                  const std::string& what)
{
    // The condition is checked before the first wait and again after the last: a limit of 30 means
    // up to 31 checks and 30 waits.
    for (int waited = 0;; ++waited)
    {
        bool holds = false;
        // Keeps an ended game, which answers false here, apart from a condition that does not hold
        // yet.
        if (!Do([&] { holds = condition(); }))
            return false;
        if (holds)
            return true;
        if (waited == frameLimit)
            break;
        if (!Wait(1))
            return false;
    }
    // The message and the exit share one command, so the printed tree shows the boundary at which
    // the wait gave up.
    Do(
        [&]
        {
            ADD_FAILURE() << "after " << frameLimit << " frames still waiting for " << what
                          << "; the screen:\n"
                          << TopModalTree();
            TPlatform::Exit(99);
        });
    return false;
}

int GameRun::Scenario::Frame()
{
    // Stays -1 when the game has ended, which the step runner tests for.
    int frame = -1;
    Do([&] { frame = g_frames; });
    return frame;
}

std::string GameRun::Scenario::Tree()
{
    std::string tree;
    Do([&] { tree = TopModalTree(); });
    return tree;
}

int GameRun::Run(std::vector<Step> steps, int frameLimit)
{
    return Run(
        [&](Scenario& scenario)
        {
            // Steps run in the order given. One whose frame has already passed runs at the next
            // command instead of being dropped, so a step for frame 5 listed after one for frame
            // 10 still runs, but late.
            for (const Step& step : steps)
            {
                // Counted by the frames updated, which a boundary without an update does not add to.
                for (int frame = scenario.Frame(); frame < step.frame; frame = scenario.Frame())
                {
                    // At frame 7 a step for frame 10 waits 3 boundaries, then the count is read
                    // again in case some of them brought no update.
                    if (frame < 0 || !scenario.Wait(step.frame - frame))
                        return;
                }
                if (!scenario.Do(step.action))
                    return;
            }
        },
        frameLimit);
}

int GameRun::Run(const std::function<void(Scenario&)>& scenario, int frameLimit)
{
    g_frames = 0;
    g_frameLimit = frameLimit;
    g_elapsed.clear();
    // Loaded before any replaced settings.xml, which is then laid over these values.
    LoadSettings();
    if (!m_leftOut.empty() || !m_replaced.empty() || m_alter)
    {
        const std::filesystem::path program = m_data / "program";
        std::filesystem::create_directories(program);
        // The path is relative to the working directory; canonical resolves links in it and throws
        // when the folder does not exist.
        std::filesystem::copy(std::filesystem::canonical("assets"), program / "assets",
                              std::filesystem::copy_options::recursive);
        for (const std::string& file : m_leftOut)
            std::filesystem::remove(program / "assets" / file);
        for (const auto& [file, contents] : m_replaced)
        {
            // Removed first: the copy must never write through to the demo's own file.
            std::filesystem::remove(program / "assets" / file);
            std::ofstream(program / "assets" / file, std::ios::binary) << contents;
            if (file == "settings.xml")
                LoadSettingsFile(("::" + (program / "assets" / file).string()).c_str());
        }
        // Runs after the removals and replacements, so the function sees the copy in its final
        // state.
        if (m_alter)
            m_alter(program / "assets");
        // Set after a replaced settings.xml has been loaded, so that file cannot point the game
        // away from the copy.
        SetSetting("programdir", (program.string() + "/").c_str());
    }
    SetGameIdentitySettings();
    // Each run starts from the same time, which the device's clock reads as 100.0 s; one update
    // later it reads 100.016 s.
    g_milliseconds = 100000;
    DeviceFramework::Instance().SetClock([] { return g_milliseconds / 1000.0; });
    TPlatformTimer::SetSystemSource(&PlatformNow);
    TClock::SetTimeSource(&ClockNow);
    SetFixedPlatformSeed({std::begin(kRandomSeed), std::end(kRandomSeed)});
    Lockstep lockstep;
    // Draw uses this pointer without a test, so it has to be set before EngineMain can draw a
    // frame.
    g_lockstep = &lockstep;
    g_frameWatcher = &m_frameWatcher;
    std::thread scenarioThread(
        [&]
        {
            Scenario commands(lockstep);
            scenario(commands);
            // Reached on a scenario's early return as well, so the game is told in either case
            // that no more commands will come.
            lockstep.ScenarioEnded();
        });
    std::string commandLine = "vellumar";
    const int code =
        EngineMain(commandLine.data(), &GameInit, &GameMessage, &Draw, &Update, &GameShutdown, true);
    // Has to come before the join: a scenario still waiting for a boundary would otherwise never
    // get an answer, and the join would hang.
    lockstep.GameEnded();
    scenarioThread.join();
    g_lockstep = nullptr;
    g_frameWatcher = nullptr;
    // The seed and time sources are put back only after the join, when neither the game nor the
    // scenario runs any more.
    SetFixedPlatformSeed({});
    TClock::SetTimeSource(nullptr);
    TPlatformTimer::SetSystemSource(nullptr);
    DeviceFramework::Instance().SetClock(nullptr);
    return code;
}

void GameRun::AdvanceClock(std::uint32_t milliseconds)
{
    // A plain variable that Update also changes, so call this from an action on the game's thread.
    g_milliseconds += milliseconds;
}

void GameRun::PressKey(SDL_Scancode scancode, SDL_Keycode sym)
{
    SDL_Event press{};
    press.type = SDL_KEYDOWN;
    press.key.state = SDL_PRESSED;
    press.key.keysym.scancode = scancode;
    press.key.keysym.sym = sym;
    PushToMainWindow(press);
    SDL_Event release = press;
    release.type = SDL_KEYUP;
    release.key.state = SDL_RELEASED;
    PushToMainWindow(release);
}

void GameRun::RequestClose()
{
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // A quit event carries no window id, so it goes straight to the queue.
    SDL_PushEvent(&quit);
}

void GameRun::ClickOn(const char* windowName)
{
    TModalWindow* top = Windows().GetTopModal();
    TWindow* window = top ? top->FindChild(windowName, -1) : nullptr;
    // A failed ASSERT returns from this function only: the click is left out, but the calling
    // action goes on.
    ASSERT_NE(window, nullptr) << windowName << " is not on the screen:\n" << TopModalTree();
    const TRect rect = window->GetScreenRect();
    ClickAt((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
}

void GameRun::ClickAt(int x, int y)
{
    // The motion goes first so that the pointer is at the point before the button goes down.
    for (const Uint32 type : {SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP})
        Mouse(type, x, y);
}

void GameRun::Mouse(Uint32 type, int x, int y, Uint8 button)
{
    SDL_Event event{};
    event.type = type;
    if (type == SDL_MOUSEMOTION)
    {
        event.motion.x = x;
        event.motion.y = y;
    }
    else
    {
        event.button.button = button;
        event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.button.clicks = 1;
        event.button.x = x;
        event.button.y = y;
    }
    // SDL keeps windowID at the same place in motion and button events, so one write serves both
    // kinds.
    event.motion.windowID = DeviceFramework::Instance().GetHWND()->GetId();
    SDL_PushEvent(&event);
}

void GameRun::TypeText(const std::string& text)
{
    for (const char c : text)
    {
        TInputEvent event;
        event.type = TInputEvent::kCharacter;
        // The cast keeps bytes from 0x80 up positive: 0xE9 gives 233, where a signed char would
        // give -23. A UTF-8 character of several bytes arrives as several events.
        event.code = static_cast<unsigned char>(c);
        GameMessage(&event);
    }
}

bool GameRun::RunLua(const std::string& text)
{
    return Windows().DoLuaString(Windows().GetRootWindow(), text.c_str());
}

std::string GameRun::TopModalTree()
{
    std::string out;
    if (TModalWindow* top = Windows().GetTopModal())
        Describe(*top, 0, out);
    return out;
}

std::string GameRun::TopModalName()
{
    TModalWindow* top = Windows().GetTopModal();
    // The name is copied into the returned string within this statement; without a modal window
    // the result is empty.
    return top ? top->GetName().c_str() : "";
}

GameRun::Picture GameRun::ReadScreen()
{
    Picture picture;
    D3DDevice* device = DeviceFramework::Instance().GetDevice();
    D3DSurface* target = nullptr;
    if (!device || device->GetRenderTarget(0, &target) != D3D_OK)
        return picture;
    D3DSurface* copy = nullptr;
    // Direct3D 9 copies a render target only to a system-memory surface of the same size and
    // format, and that copy is what can be locked for reading.
    if (device->CreateOffscreenPlainSurface(target->GetWidth(), target->GetHeight(), D3DFMT_A8R8G8B8,
                                            D3DPOOL_SYSTEMMEM, &copy) == D3D_OK &&
        device->GetRenderTargetData(target, copy) == D3D_OK)
    {
        D3DLockedRect locked{};
        if (copy->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK)
        {
            picture.width = static_cast<int>(target->GetWidth());
            picture.height = static_cast<int>(target->GetHeight());
            for (int y = 0; y < picture.height; ++y)
            {
                // Pitch counts bytes and can exceed width * 4, so each row's start is found
                // through a byte pointer.
                const auto* row = reinterpret_cast<const std::uint32_t*>(
                    static_cast<const std::uint8_t*>(locked.pBits) + y * locked.Pitch);
                // The display shows no alpha of the back buffer; the picture is opaque as seen.
                for (int x = 0; x < picture.width; ++x)
                    picture.pixels.push_back(row[x] | 0xff000000u);
            }
            copy->UnlockRect();
        }
    }
    if (copy)
        copy->Release();
    // GetRenderTarget added a reference, which is given back whether or not the copy succeeded.
    target->Release();
    return picture;
}

int GameRun::InkWithin(const char* windowName)
{
    TModalWindow* top = Windows().GetTopModal();
    TWindow* window = top ? top->FindChild(windowName, -1) : nullptr;
    const Picture screen = ReadScreen();
    // -1 means nothing could be measured, as opposed to 0 for a window without ink.
    if (!window || screen.pixels.empty())
        return -1;
    const std::uint32_t background = screen.pixels[0];
    const TRect rect = window->GetScreenRect();
    int ink = 0;
    // The rectangle is clipped to the screen: a window from x = -10 to 50 is counted over columns
    // 0 to 49.
    for (int y = std::max(0, rect.top); y < std::min(rect.bottom, screen.height); ++y)
        for (int x = std::max(0, rect.left); x < std::min(rect.right, screen.width); ++x)
            ink += screen.pixels[static_cast<std::size_t>(y * screen.width + x)] != background ? 1 : 0;
    return ink;
}

int GameRun::Frames() const
{
    return g_frames;
}

const std::vector<float>& GameRun::FrameSteps() const
{
    return g_elapsed;
}

std::string GameRun::Log() const
{
    // When the file cannot be opened, nothing is inserted and the result is an empty string.
    std::ifstream file(m_data / "brask/vellumar/logfile.txt");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace HV50
