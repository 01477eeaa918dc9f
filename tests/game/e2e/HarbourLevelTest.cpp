// The harbour from the main menu to its end: New Game opens it; after the intro the tutorial
// points at the crate and refuses other clicks; each close-up's find list is read from the window
// tree and every listed object clicked at the point its scene manifest gives; the close-ups return
// by themselves and the level ends with one outro and the fade.
#include "compat/DeviceFramework.h"
#include "compat/Window.h"
#include "core/ui/TModalWindow.h"
#include "core/ui/TWindowManager.h"
#include "game/adventure/CConversationWindow.h"
#include "game/adventure/CHiddenObjectGame.h"
#include "game/app/GameStartup.h"
#include "platform/TPlatform.h"
#include "tests/game/e2e/GameRun.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>

namespace HV50
{
namespace
{

TWindowManager& Windows()
{
    return *TPlatform::GetInstance()->GetWindowManager();
}

struct ManifestLayer
{
    std::string name;
    int subScene = 0;
    int x = 0; // an opaque pixel of the layer
    int y = 0;
};

std::vector<ManifestLayer> ReadManifest()
{
    std::vector<ManifestLayer> layers;
    std::ifstream in("assets/find/harbour/manifest.txt");
    std::string line;
    while (std::getline(in, line))
    {
        std::istringstream words(line);
        ManifestLayer layer;
        int centreX = 0;
        int centreY = 0;
        if (words >> layer.name >> layer.subScene >> centreX >> centreY >> layer.x >> layer.y)
            layers.push_back(layer);
    }
    return layers;
}

const ManifestLayer* Layer(const std::vector<ManifestLayer>& layers, const std::string& name)
{
    for (const ManifestLayer& layer : layers)
        if (layer.name == name)
            return &layer;
    return nullptr;
}

// A left click at the point, as the display delivers it.
void ClickAt(int x, int y)
{
    for (const Uint32 type : {SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP})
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
            event.button.button = SDL_BUTTON_LEFT;
            event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            event.button.clicks = 1;
            event.button.x = x;
            event.button.y = y;
        }
        event.motion.windowID = DeviceFramework::Instance().GetHWND()->GetId();
        SDL_PushEvent(&event);
    }
}

CHiddenObjectGame* Game()
{
    TModalWindow* top = Windows().GetTopModal();
    TWindow* window = top ? top->FindChild("hiddenObjectGame", -1) : nullptr;
    return window && window->IsKindOf(CHiddenObjectGame::ClassId()) ? static_cast<CHiddenObjectGame*>(window)
                                                                       : nullptr;
}

// Whether a window of that name is in the top modal window.
bool Shows(const char* windowName)
{
    TModalWindow* top = Windows().GetTopModal();
    return top && top->FindChild(windowName, -1);
}

// The find list's labels from the window tree: the texts placed in the HUD's label rows.
std::vector<std::string> ListLabels()
{
    std::vector<std::string> labels;
    static const std::regex line(R"(\((\d+),(\d+),\d+,\d+\) \[([^\]]*)\])");
    const std::string tree = GameRun::TopModalTree();
    for (auto it = std::sregex_iterator(tree.begin(), tree.end(), line); it != std::sregex_iterator(); ++it)
    {
        if (std::stoi((*it)[2]) >= 685 && std::stoi((*it)[2]) < 768)
            labels.push_back((*it)[3]);
    }
    return labels;
}

// The label's box on the screen, from the window tree.
bool LabelRect(const std::string& text, int& left, int& top, int& right, int& bottom)
{
    const std::regex line(R"(\((\d+),(\d+),(\d+),(\d+)\) \[)" + std::regex_replace(text, std::regex(R"([()])"), R"(\$&)") +
                          R"(\])");
    std::smatch match;
    const std::string tree = GameRun::TopModalTree();
    if (!std::regex_search(tree, match, line))
        return false;
    left = std::stoi(match[1]);
    top = std::stoi(match[2]);
    right = std::stoi(match[3]);
    bottom = std::stoi(match[4]);
    return true;
}

// Counts the pixels of the box near the colour.
int PixelsNear(const GameRun::Picture& screen, int left, int top, int right, int bottom, std::uint32_t colour)
{
    int count = 0;
    for (int y = std::max(0, top); y < std::min(screen.height, bottom); ++y)
        for (int x = std::max(0, left); x < std::min(screen.width, right); ++x)
        {
            const std::uint32_t p = screen.pixels[static_cast<std::size_t>(y) * screen.width + x];
            bool near = true;
            for (int shift = 0; shift < 24; shift += 8)
                near = near && std::abs(static_cast<int>((p >> shift) & 0xff) - static_cast<int>((colour >> shift) & 0xff)) < 24;
            count += near ? 1 : 0;
        }
    return count;
}

std::string ListName(const std::string& layerName)
{
    return layerName.substr(layerName.rfind('-') + 1);
}

TEST(HarbourLevel, NewGamePlaysTheHarbourToItsOutro)
{
    const std::vector<ManifestLayer> layers = ReadManifest();
    ASSERT_FALSE(layers.empty()) << "no harbour manifest";
    GameRun game;
    std::vector<std::string> conversations;
    std::string failure;
    const int code = game.Run(
        [&](GameRun::Scenario& run)
        {
            // Every conversation page read to its end; the names of the conversations seen.
            const auto readConversation = [&]()
            {
                for (int page = 0; page < 12; ++page)
                {
                    std::string name;
                    run.Do(
                        [&]
                        {
                            TWindow* top = Windows().GetTopModal();
                            TWindow* dialogue = top ? top->FindChild("Dialogue", -1) : nullptr;
                            name = dialogue ? static_cast<CConversationWindow*>(dialogue)->GetConversationName().c_str()
                                            : "";
                        });
                    if (name.empty())
                        return;
                    if (page == 0)
                        conversations.push_back(name);
                    run.Do([] { GameRun::ClickOn("convNext"); });
                    run.Wait(4);
                }
            };
            const auto findAll = [&](int subScene)
            {
                std::vector<std::string> labels;
                run.Do([&] { labels = ListLabels(); });
                if (labels.size() != 5)
                    failure += "close-up " + std::to_string(subScene) + " lists " + std::to_string(labels.size()) + " labels\n";
                for (std::size_t i = 0; i < labels.size(); ++i)
                {
                    const std::string label = labels[i].substr(0, labels[i].find(" ("));
                    for (const ManifestLayer& layer : layers)
                    {
                        if (layer.subScene != subScene || ListName(layer.name) != label)
                            continue;
                        run.Do([&] { ClickAt(layer.x, layer.y); });
                        run.Wait(52); // 800 ms and a little
                    }
                    if (i + 1 == labels.size())
                        break;
                    // Found: the label turns grey (while the close-up lasts), the objects are gone.
                    run.Do(
                        [&]
                        {
                            int left, top, right, bottom;
                            const GameRun::Picture screen = GameRun::ReadScreen();
                            if (!LabelRect(label, left, top, right, bottom))
                                failure += "no label " + label + "\n";
                            else if (PixelsNear(screen, left, top, right, bottom, 0xff808080) == 0 ||
                                     PixelsNear(screen, left, top, right, bottom, 0xffffe600) != 0)
                                failure += "label " + label + " is not grey\n";
                        });
                }
            };
            run.Wait(3);
            run.Do([] { GameRun::ClickOn("newGame"); });
            if (!run.WaitUntil([] { return Game() != nullptr; }, 200, "the harbour"))
                return;
            run.Wait(30);
            readConversation();
            if (run.WaitUntil([] { return Shows("tutorialOk"); }, 60, "the how-to-play dialog"))
                run.Do([] { GameRun::ClickOn("tutorialOk"); });
            // Idle for more than 3 s: the tutorial points at the crate.
            if (!run.WaitUntil([] { return Shows("tutorialDialogue"); }, 260, "the tutorial step"))
                return;
            // Its text read, the step stays and still guards the clicks.
            run.Do([] { GameRun::ClickOn("tutorialClose"); });
            run.Wait(4);
            const ManifestLayer* crate = Layer(layers, "subH1-crate");
            const ManifestLayer* boat = Layer(layers, "subH2-boat");
            run.Do([&] { ClickAt(boat->x, boat->y); });
            run.Wait(10);
            run.Do([&] { if (Game()->GetSubScene() != 0) failure += "the tutorial let a click elsewhere through\n"; });
            run.Do([&] { ClickAt(crate->x, crate->y); });
            if (!run.WaitUntil([] { return Game() && Game()->GetSubScene() == 1; }, 30, "the crate"))
                return;
            run.Wait(10);
            readConversation();
            findAll(1);
            if (!run.WaitUntil([] { return Game() && Game()->GetSubScene() == 0; }, 60, "back from the crate"))
                return;
            run.Wait(10);
            run.Do([&] { ClickAt(boat->x, boat->y); });
            if (!run.WaitUntil([] { return Game() && Game()->GetSubScene() == 2; }, 30, "the boat"))
                return;
            run.Wait(10);
            readConversation();
            findAll(2);
            run.Wait(10);
            readConversation();
            run.WaitUntil([] { return GameRun::TopModalName() == "outro"; }, 200, "the outro screen");
            run.Do([] { TPlatform::Exit(0); });
        },
        3000);
    EXPECT_EQ(code, 0) << game.Log();
    EXPECT_EQ(failure, "");
    EXPECT_EQ(conversations,
              (std::vector<std::string>{"harbour-pre", "harbour-sub1", "harbour-sub2", "harbour"}));
    EXPECT_EQ(game.Log().find("Lua error"), std::string::npos) << game.Log();
}

} // namespace
} // namespace HV50
