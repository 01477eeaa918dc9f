// The engine in this process with a game that hands its callbacks to the window manager: the
// window script the platform makes and attaches, the label translation that follows the string
// table, a script answering a key press from the display, the demo's main window, and a clean
// shutdown.

#include "compat/D3DDevice.h"
#include "compat/D3DSurface.h"
#include "compat/DeviceFramework.h"
#include "compat/Window.h"
#include "core/base/Settings.h"
#include "core/state/TGameState.h"
#include "core/ui/LuaBinding.h"
#include "core/ui/TLuaFunction.h"
#include "core/ui/TModalWindow.h"
#include "core/ui/TText.h"
#include "core/ui/TWindowManager.h"
#include "core/ui/TWindowScript.h"
#include "core/ui/TWindowStyle.h"
#include "platform/EngineMain.h"
#include "platform/TPlatform.h"
#include "tools/enginehello/TPanelWindow.h"

#include <SDL2/SDL.h>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace HV50
{
namespace
{

namespace fs = std::filesystem;

constexpr const char* kGameName = "Script Wiring";

// What the current test's game does at init, after the display mode is set; false ends the
// program at once.
std::function<bool(TWindowManager&)> gInit;
int gFrames = 0;
std::string gSeen;
bool gQueueEachFrame = false;
bool gTranslationAtInit = false;
bool gScriptAtInit = false;

TWindowManager& Windows()
{
    return *TPlatform::GetInstance()->GetWindowManager();
}

bool Init(const char* /*commandLine*/)
{
    TWindowScript* script = Windows().GetWindowScript();
    gScriptAtInit = script != nullptr;
    gTranslationAtInit = script && script->IsLabelTranslation();
    return gInit && gInit(Windows());
}

bool Message(const TInputEvent* event)
{
    Windows().HandleEvent(*event);
    return true;
}

// Back-buffer pixels (0xAARRGGBB) read after the frame gProbeFrame is drawn, and for each
// rectangle (left, top, right, bottom) the number of its pixels that differ from gProbeBackground.
int gProbeFrame = -1;
std::vector<std::pair<int, int>> gProbePoints;
std::vector<std::uint32_t> gProbed;
std::vector<std::array<int, 4>> gProbeRects;
std::uint32_t gProbeBackground = 0;
std::vector<int> gProbedRects;

void ReadProbes()
{
    D3DDevice* device = DeviceFramework::Instance().GetDevice();
    D3DSurface* target = nullptr;
    if (!device || device->GetRenderTarget(0, &target) != D3D_OK)
        return;
    D3DSurface* copy = nullptr;
    if (device->CreateOffscreenPlainSurface(target->GetWidth(), target->GetHeight(), D3DFMT_A8R8G8B8,
                                            D3DPOOL_SYSTEMMEM, &copy) == D3D_OK &&
        device->GetRenderTargetData(target, copy) == D3D_OK)
    {
        D3DLockedRect locked{};
        if (copy->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK)
        {
            const auto pixel = [&locked](int x, int y)
            {
                return reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(locked.pBits) +
                                                              y * locked.Pitch)[x];
            };
            for (const auto& [x, y] : gProbePoints)
                gProbed.push_back(pixel(x, y));
            for (const auto& [left, top, right, bottom] : gProbeRects)
            {
                int differing = 0;
                for (int y = top; y < bottom; ++y)
                    for (int x = left; x < right; ++x)
                        differing += pixel(x, y) != gProbeBackground ? 1 : 0;
                gProbedRects.push_back(differing);
            }
            copy->UnlockRect();
        }
    }
    if (copy)
        copy->Release();
    target->Release();
}

void Draw()
{
    Windows().Render();
    if (gFrames == gProbeFrame)
        ReadProbes();
}

// Input the display delivers at a frame, as SDL events of the main window.
std::vector<std::pair<int, SDL_Event>> gScheduled;

SDL_Event Key(SDL_Scancode scancode, SDL_Keycode sym)
{
    SDL_Event press{};
    press.type = SDL_KEYDOWN;
    press.key.state = SDL_PRESSED;
    press.key.keysym.scancode = scancode;
    press.key.keysym.sym = sym;
    return press;
}

SDL_Event Button(Uint32 type, int x, int y)
{
    SDL_Event click{};
    click.type = type;
    click.button.button = SDL_BUTTON_LEFT;
    click.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    click.button.clicks = 1;
    click.button.x = x;
    click.button.y = y;
    return click;
}

// Sends the scheduled input; a game that is still running at frame 300 failed.
void Update(float elapsedSeconds)
{
    Windows().Update(elapsedSeconds);
    // A message made in Lua that the next pass delivers; the last one is still queued when
    // the program ends.
    if (gQueueEachFrame)
        Windows().DoLuaString(Windows().GetRootWindow(), "PostMessage(CreateNamedMessage(1000, 'queued'))");
    ++gFrames;
    for (auto& [frame, event] : gScheduled)
    {
        if (frame != gFrames)
            continue;
        // The window id sits at the same place in key and button events.
        event.key.windowID = DeviceFramework::Instance().GetHWND()->GetId();
        SDL_PushEvent(&event);
    }
    if (gFrames == 300)
        TPlatform::Exit(99);
}

// The texts of the demo's labels, as the main window shows them when the program ends.
std::string gLabelsAtShutdown;

void Shutdown()
{
    TWindow* dialog = Windows().GetTopModal();
    if (dialog && dialog->GetName() == "mainloop")
        for (const char* name : {"title", "subtitle", "hint"})
            if (TWindow* label = dialog->FindChild(name, -1); label && label->IsKindOf(TText::ClassId()))
                gLabelsAtShutdown += std::string(static_cast<TText*>(label)->GetText().c_str()) + "|";
    Windows().Shutdown();
}

// Scripts report what they saw through the global TestSaw.
void Saw(const TString& text)
{
    gSeen += std::string(text.c_str()) + " ";
}

// A window that keeps the Lua function of its description's "action" alive.
class HolderWindow : public TWindow
{
public:
    static TWindow* Create() { return new HolderWindow(); }
    void Init(const TWindowStyle& style) override
    {
        TWindow::Init(style);
        m_action = style.GetFunction("action");
    }

private:
    std::unique_ptr<TLuaFunction> m_action;
};

class WindowScriptWiring : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "hv50-wiring-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        fs::create_directories(m_root / "program/assets");
        fs::create_directories(m_root / "data");
        fs::copy_file(fs::path(HV50_DEMO_FOLDER) / "settings.xml", m_root / "program/assets/settings.xml");
        gFrames = 0;
        gSeen.clear();
        gQueueEachFrame = false;
        gScheduled.clear();
        gLabelsAtShutdown.clear();
        gProbeFrame = -1;
        gProbePoints.clear();
        gProbed.clear();
        gProbeRects.clear();
        gProbedRects.clear();
    }
    void TearDown() override
    {
        gInit = nullptr;
        fs::remove_all(m_root);
    }

    void Asset(const char* name, const std::string& text) const
    {
        std::ofstream(m_root / "program/assets" / name) << text;
    }

    int RunEngine()
    {
        setenv("XDG_DATA_HOME", (m_root / "data").c_str(), 1);
        SetSetting("programdir", ((m_root / "program").string() + "/").c_str());
        SetSetting("gamename", kGameName);
        std::string commandLine = "game.exe";
        return EngineMain(commandLine.data(), &Init, &Message, &Draw, &Update, &Shutdown, true);
    }

    std::string Log() const
    {
        std::ifstream file(m_root / "data/Korvane" / kGameName / "logfile.txt");
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    fs::path m_root;
};

TEST_F(WindowScriptWiring, ThePlatformAttachesTheScriptAndTranslatesLabelsWithAStringTable)
{
    Asset("strings.xml", "<?xml version=\"1.0\"?>\n<Workbook><Worksheet><Table>"
                         "<Row><Cell><Data>HELLO</Data></Cell><Cell><Data>Hello</Data></Cell></Row>"
                         "</Table></Worksheet></Workbook>\n");
    EXPECT_EQ(RunEngine(), 0);
    EXPECT_TRUE(gScriptAtInit);
    EXPECT_TRUE(gTranslationAtInit);
}

TEST_F(WindowScriptWiring, WithoutAStringTableLabelsAreNotTranslated)
{
    EXPECT_EQ(RunEngine(), 0);
    EXPECT_TRUE(gScriptAtInit);
    EXPECT_FALSE(gTranslationAtInit);
}

TEST_F(WindowScriptWiring, TheGameStateGlobalsLiveInTheWindowScript)
{
    std::string stored;
    gInit = [&stored](TWindowManager& windows)
    {
        windows.DoLuaString(windows.GetRootWindow(), "_SetState('wiring', 'seen')");
        stored = TGameState::Instance()->GetState("wiring").c_str();
        return false;
    };
    RunEngine();
    EXPECT_EQ(stored, "seen");
}

TEST_F(WindowScriptWiring, AScriptAnswersAKeyPressAndTheProgramEndsCleanly)
{
    gInit = [](TWindowManager& windows)
    {
        TPlatform::GetInstance()->SetDisplayMode(640, 480, false, false, 0);
        windows.RegisterWindowType("Holder", &HolderWindow::Create);
        LuaBinding::BindFunction<&Saw>(windows.GetWindowScript()->GetState(), "TestSaw");
        gQueueEachFrame = true;
        gScheduled = {{3, Key(SDL_SCANCODE_A, SDLK_a)}};
        // The script lives in a coroutine: it makes windows, one holding a Lua function, runs
        // the commands handed to its wait and ends the program on the key press.
        return windows.DoLuaString(
            windows.GetRootWindow(),
            "return function()\n"
            "  GenericCreate{typename = 'Holder', name = 'holder', action = function() end}\n"
            "  PopWindow()\n"
            "  while true do\n"
            "    local message, command = HandleGetMessage()\n"
            "    if command then command() end\n"
            "    if message and message.name == 'raw:A' then\n"
            "      TestSaw(message.name)\n"
            "      PostMessage(CreateNamedMessage(5, 'quit'))\n"
            "    end\n"
            "  end\n"
            "end\n");
    };
    EXPECT_EQ(RunEngine(), 0) << Log();
    EXPECT_EQ(gSeen, "raw:A ");
    EXPECT_LT(gFrames, 300);
    const std::string log = Log();
    EXPECT_EQ(log.find("Lua error"), std::string::npos) << log;
    EXPECT_EQ(log.find("Lua Error"), std::string::npos) << log;
}

} // namespace
} // namespace HV50

namespace HV50
{
namespace
{

TEST_F(WindowScriptWiring, TheDemoMainLoopShowsItsTranslatedLabelsAndEndsOnEscape)
{
    fs::create_directories(m_root / "program/assets/scripts");
    fs::copy_file(fs::path(HV50_DEMO_FOLDER) / "scripts/mainloop.lua",
                  m_root / "program/assets/scripts/mainloop.lua");
    fs::copy_file(fs::path(HV50_DEMO_FOLDER) / "strings.xml", m_root / "program/assets/strings.xml");
    gInit = [](TWindowManager& windows)
    {
        TPlatform::GetInstance()->SetDisplayMode(1024, 768, false, false, 0);
        windows.RegisterWindowType("Panel", &TPanelWindow::Create);
        return windows.RunScriptFile(windows.GetRootWindow(), "scripts/mainloop.lua");
    };
    // The card of 800 x 400 is centred: its top-left corner lies at (112, 184). The title's
    // window spans card pixels (40, 60) to (760, 124); the band above it holds no text.
    gProbeFrame = 2;
    gProbePoints = {{120, 190}};
    gProbeBackground = 0xffedede0;
    gProbeRects = {{152, 244, 872, 308}, {112, 184, 912, 240}};
    // Keys and clicks other than Escape change nothing.
    gScheduled = {{3, Key(SDL_SCANCODE_A, SDLK_a)},
                  {5, Button(SDL_MOUSEBUTTONDOWN, 500, 300)},
                  {6, Button(SDL_MOUSEBUTTONUP, 500, 300)},
                  {8, Key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE)}};
    EXPECT_EQ(RunEngine(), 0) << Log();
    EXPECT_LT(gFrames, 300);
    EXPECT_EQ(gLabelsAtShutdown, "Engine Hello|Text labels drawn by the window system|Press Escape to quit|");
    EXPECT_EQ(gProbed, std::vector<std::uint32_t>{0xffedede0});
    ASSERT_EQ(gProbedRects.size(), 2u);
    EXPECT_GT(gProbedRects[0], 100); // the title's ink
    EXPECT_EQ(gProbedRects[1], 0);
    EXPECT_EQ(Log().find("Lua"), std::string::npos) << Log();
}

} // namespace
} // namespace HV50
