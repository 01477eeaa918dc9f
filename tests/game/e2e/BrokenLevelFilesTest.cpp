// A level's files damaged one at a time, as a game maker's content breaks: each failure is logged
// with the file's name and the reason, and a level whose scene or script cannot be read (or whose
// script never ends, or eats memory without end) goes back to the menu, which says so, instead of
// showing a black screen.
#include "core/base/TString.h"
#include "core/render/PngCodec.h"
#include "core/ui/TScriptLimits.h"
#include "platform/TPlatform.h"
#include "tests/game/e2e/GameRun.h"
#include "tests/game/e2e/LevelScenario.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <unistd.h>

namespace HV50
{
namespace
{

constexpr char kHarbour[] = "scripts/levels/harbour.lua";
constexpr char kCoords[] = "find/harbour/split/coords.txt";
constexpr char kBackground[] = "find/harbour/split/Background.png";

std::string ReadBytes(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// Bytes that are no picture and no text: a fixed stream from a small generator.
std::string Garbage(std::size_t count)
{
    std::string bytes(count, '\0');
    std::uint32_t state = 0x9e3779b9u;
    for (char& byte : bytes)
    {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<char>(state >> 24);
    }
    return bytes;
}

// A valid PNG wider than any texture the device takes.
std::string OversizedPng()
{
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("oversized-" + std::to_string(::getpid()) + ".png");
    constexpr std::uint32_t kWidth = 8000;
    constexpr std::uint32_t kHeight = 8;
    const std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kWidth) * kHeight * 4, 0x80);
    const std::string target = "::" + path.string();
    EXPECT_TRUE(SavePng(TString(target.c_str()), pixels.data(), kWidth, kHeight, kWidth * 4));
    std::string bytes = ReadBytes(path);
    std::filesystem::remove(path);
    return bytes;
}

struct BrokenFile
{
    const char* what;
    const char* file;
    // Replaces the file; null leaves it out.
    std::string (*contents)();
    const char* level;
    // The line the log must hold.
    const char* logged;
    // Whether the level goes back to the menu; otherwise it opens without the broken part.
    bool backToMenu;
};

// The "Lua error:" lines that the log holds more than once: each error is reported once.
std::vector<std::string> RepeatedLuaErrors(const std::string& log)
{
    std::map<std::string, int> seen;
    std::vector<std::string> repeated;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
    {
        const std::size_t at = line.find("Lua error: ");
        if (at != std::string::npos && ++seen[line.substr(at)] == 2)
            repeated.push_back(line.substr(at));
    }
    return repeated;
}

void PrintTo(const BrokenFile& broken, std::ostream* out)
{
    *out << broken.what;
}

const BrokenFile kBrokenFiles[] = {
    {"coords of random bytes", kCoords, [] { return Garbage(4096); }, kHarbour,
     "Scene coords file find/harbour/split/coords.txt cannot be read: line 1: it holds bytes that are not text",
     true},
    {"coords at the int limits", kCoords,
     [] { return std::string("Background.png, 512, 384\npick-bell.png, 2147483647, -2147483648\n"); }, kHarbour,
     "Scene coords file find/harbour/split/coords.txt cannot be read: line 2: x 2147483647 lies outside the picture",
     true},
    {"coords past the int limits", kCoords,
     [] { return std::string("Background.png, 512, 99999999999999999999\n"); }, kHarbour,
     "coords.txt cannot be read: line 1: y 99999999999999999999 lies outside the picture", true},
    {"background of random bytes", kBackground, [] { return Garbage(2000); }, kHarbour,
     "TTextureData::LoadFromFile: find/harbour/split/Background.png: not a readable PNG picture", true},
    {"empty background", kBackground, [] { return std::string(); }, kHarbour,
     "TTextureData::LoadFromFile: find/harbour/split/Background.png: the file is empty", true},
    {"oversized background", kBackground, &OversizedPng, kHarbour,
     "TTextureData::LoadFromFile: find/harbour/split/Background.png: 8000 x 8 pixels, larger than the largest "
     "texture (2048 x 2048)",
     true},
    {"missing background", kBackground, nullptr, kHarbour,
     "Scene find/harbour/harbour.psd cannot be shown: its Background picture cannot be read", true},
    {"missing object picture", "find/harbour/split/pick-wick.png", nullptr, kHarbour,
     "Scene layer picture find/harbour/split/pick-wick.png cannot be read: no such file", false},
    {"layered picture of another kind", "find/workshop/workshop.psd", [] { return Garbage(3000); },
     "scripts/levels/workshop.lua", "Scene picture find/workshop/workshop.psd: not a layered Photoshop picture",
     true},
    {"empty level script", kHarbour, [] { return std::string(); }, kHarbour,
     "CFade::OpenTarget: scripts/levels/harbour.lua cannot be opened (the script opened no window)", true},
    {"missing level script", kHarbour, nullptr, kHarbour,
     "CFade::OpenTarget: scripts/levels/harbour.lua cannot be opened (no such file)", true},
    {"level script failing on its first line", kHarbour, [] { return std::string("OpenNothing{}\nMakeDialog{}\n"); },
     kHarbour, "Lua error: scripts/levels/harbour.lua:1: attempt to call global 'OpenNothing'", true},
    {"level script that never ends", kHarbour, [] { return std::string("while true do end\n"); }, kHarbour,
     "TScript: the script at scripts/levels/harbour.lua:1 ran for more than 10 s without waiting; stopped", true},
    {"level script that keeps allocating", kHarbour,
     [] { return std::string("local t = {} for i = 1, 1e8 do t[i] = string.rep('x', 1e6 + i) end\n"); }, kHarbour,
     "TScript: the scripts' memory limit of 64 MB is reached; the running script is stopped", true},
};

// The script clock moves a tenth of a second at each look of the limits' watcher: a call stops
// after some five seconds, far longer than any of the game's own calls runs.
std::atomic<std::int64_t> g_scriptTime = 0;

std::int64_t ScriptClock()
{
    return g_scriptTime += 100;
}

class BrokenLevelFile : public ::testing::TestWithParam<BrokenFile>
{
protected:
    void SetUp() override
    {
        TScriptLimits::SetClock(&ScriptClock);
        TScriptLimits::SetLimits(64u << 20, TScriptLimits::DefaultTimeLimitMs);
    }
    void TearDown() override
    {
        TScriptLimits::SetClock(nullptr);
        TScriptLimits::SetLimits(TScriptLimits::DefaultMemoryLimit, TScriptLimits::DefaultTimeLimitMs);
    }
};

TEST_P(BrokenLevelFile, IsLoggedByNameAndABrokenSceneOrScriptLeadsBackToTheMenu)
{
    const BrokenFile& broken = GetParam();
    GameRun game;
    if (broken.contents)
        game.Replace(broken.file, broken.contents());
    else
        game.LeaveOut({broken.file});
    bool backAtTheMenu = false;
    bool noticeShown = false;
    bool levelOpened = false;
    const int code = game.Run(
        [&](GameRun::Scenario& run)
        {
            if (!run.WaitUntil([] { return GameRun::TopModalName() == "mainmenu"; }, 60, "the main menu"))
                return;
            run.Do(
                [&]
                {
                    GameRun::RunLua("CreateNewUser('Ada')");
                    GameRun::RunLua(std::string("StartGame('") + broken.level + "')");
                });
            // The fade to black, then the level or the menu again.
            run.Wait(60);
            run.WaitUntil(
                [&]
                {
                    backAtTheMenu = GameRun::TopModalName() == "mainmenu";
                    levelOpened = CurrentLevelWindow() != nullptr;
                    return backAtTheMenu || levelOpened;
                },
                300, "the level or the menu");
            run.Wait(2);
            run.Do(
                [&]
                {
                    const std::string tree = GameRun::TopModalTree();
                    const std::size_t at = tree.find("levelnotice ");
                    const std::size_t end = tree.find('\n', at);
                    noticeShown = at != std::string::npos &&
                                  tree.substr(at, end - at).find(" hidden") == std::string::npos;
                    TPlatform::Exit(0);
                });
        },
        1200);
    EXPECT_EQ(code, 0) << game.Log();
    const std::string log = game.Log();
    EXPECT_NE(log.find(broken.logged), std::string::npos) << log;
    EXPECT_EQ(RepeatedLuaErrors(log), std::vector<std::string>{}) << log;
    EXPECT_EQ(backAtTheMenu, broken.backToMenu) << log;
    EXPECT_EQ(noticeShown, broken.backToMenu) << GameRun::TopModalTree();
    EXPECT_EQ(levelOpened, !broken.backToMenu);
}

INSTANTIATE_TEST_SUITE_P(Files, BrokenLevelFile, ::testing::ValuesIn(kBrokenFiles),
                         [](const ::testing::TestParamInfo<BrokenFile>& info)
                         {
                             std::string name;
                             for (const char* c = info.param.what; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c)))
                                     name += *c;
                             return name;
                         });

} // namespace
} // namespace HV50
