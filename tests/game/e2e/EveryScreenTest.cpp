// A picture of every screen and dialog on the demo's path, written beside the test's output
// (every-screen/NN-name.png) for a person to look at, with what a program can check of them: the
// first frame of a level or screen shows nothing of the main menu below it, the texts of a dialog
// and of a conversation lie on their own panel, and every object of a find list lies above the HUD.
// The hidden-object close-ups are taken too, for a person to see the clutter over their objects.
#include "core/ui/TImage.h"
#include "core/ui/TText.h"
#include "core/ui/TTextEdit.h"
#include "game/adventure/CGameWindow.h"
#include "game/adventure/CHiddenObjectGame.h"
#include "game/adventure/qlCKeyObject.h"
#include "game/adventure/qlCPickableObject.h"
#include "game/app/CGameApplication.h"
#include "game/app/CPlayerProgress.h"
#include "game/app/GameStartup.h"
#include "game/framework/qlISprite.h"
#include "game/minigames/CJigsaw.h"
#include "platform/TPlatform.h"
#include "tests/game/e2e/GameRun.h"
#include "tests/game/e2e/HallActTwoPlay.h"
#include "tests/game/e2e/InventoryPlay.h"
#include "tests/game/e2e/LevelScenario.h"
#include "tests/game/e2e/MosaicPlay.h"
#include "tests/game/e2e/ReferencePicture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace HV50
{
namespace
{

// A level's first frame may match the menu's frame by chance here and there, never in a patch.
constexpr double kMostOfTheMenuAllowed = 0.01;
// The screen's pixels around a text's letters that show its panel's own picture, at the least.
constexpr double kLeastPanelAroundText = 0.4;
// How far a drawn pixel may lie from the panel's picture, or from the line between the panel and
// the ink where the letters' edges blend them, per channel.
constexpr int kTolerance = 6;
constexpr int kBlendTolerance = 40;

std::uint32_t Channel(std::uint32_t colour, int shift)
{
    return (colour >> shift) & 0xffu;
}

bool Near(std::uint32_t a, std::uint32_t b, int tolerance)
{
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(static_cast<int>(Channel(a, shift)) - static_cast<int>(Channel(b, shift))) > tolerance)
            return false;
    return true;
}

// The distance of the pixel from the line between the panel's colour and the ink, in channel units.
int OffTheBlend(std::uint32_t pixel, std::uint32_t panel, std::uint32_t ink)
{
    double along = 0.0, length = 0.0;
    for (int shift = 0; shift < 24; shift += 8)
    {
        const double d = static_cast<double>(Channel(ink, shift)) - Channel(panel, shift);
        along += d * (static_cast<double>(Channel(pixel, shift)) - Channel(panel, shift));
        length += d * d;
    }
    const double t = length > 0.0 ? std::clamp(along / length, 0.0, 1.0) : 0.0;
    double largest = 0.0;
    for (int shift = 0; shift < 24; shift += 8)
    {
        const double expected = Channel(panel, shift) + t * (static_cast<double>(Channel(ink, shift)) - Channel(panel, shift));
        largest = std::max(largest, std::fabs(Channel(pixel, shift) - expected));
    }
    return static_cast<int>(largest);
}

bool Inside(const TRect& inner, const TRect& outer)
{
    return outer.left <= inner.left && outer.top <= inner.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

bool Overlap(const TRect& a, const TRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

std::string Describe(const TRect& rect)
{
    return "(" + std::to_string(rect.left) + "," + std::to_string(rect.top) + "," + std::to_string(rect.right) + "," +
           std::to_string(rect.bottom) + ")";
}

void Collect(TWindow* window, std::vector<TWindow*>& into)
{
    into.push_back(window);
    for (auto it = window->GetChildren().Begin(); it != window->GetChildren().End(); ++it)
        if (*it)
            Collect(*it, into);
}

// The pictures taken on the way and what was wrong with them, said once at the end.
struct Album
{
    std::filesystem::path folder = std::filesystem::path(HV50_E2E_OUTPUT) / "every-screen";
    int taken = 0;
    std::vector<std::string> names;
    std::string failures;
    GameRun::Picture menu;
    std::optional<TRect> titleBox; // where the first level's title stood: every level's stands there

    Album() { std::filesystem::create_directories(folder); }

    void Fail(const std::string& what) { failures += what + "\n"; }

    // The frame on the screen, written as NN-name.png.
    GameRun::Picture Take(const std::string& name)
    {
        GameRun::Picture frame = GameRun::ReadScreen();
        char number[8];
        std::snprintf(number, sizeof number, "%02d-", ++taken);
        names.push_back(name);
        if (frame.pixels.empty() || !SavePicture((folder / (number + name + ".png")).string(), frame))
            Fail("no picture of " + name);
        return frame;
    }

    // The frame shows next to nothing of the menu's frame, pixel for pixel.
    void HidesTheMenu(const GameRun::Picture& frame, const std::string& name)
    {
        if (frame.pixels.size() != menu.pixels.size() || frame.pixels.empty())
            return Fail("no frame of " + name + " to set against the menu");
        std::size_t same = 0;
        for (std::size_t at = 0; at < frame.pixels.size(); ++at)
            same += frame.pixels[at] == menu.pixels[at] ? 1 : 0;
        const double share = static_cast<double>(same) / static_cast<double>(frame.pixels.size());
        if (share > kMostOfTheMenuAllowed)
            Fail(name + " shows the menu through: " + std::to_string(same) + " pixels are the menu's own");
    }

    // The text's box lies on the panel; around the letters the panel's own picture shows, and the
    // letters themselves are the one ink blended into it: nothing else is drawn over the text.
    void TextOnPanel(const GameRun::Picture& frame, const TWindow& text, const TWindow& panel,
                     const GameRun::Picture& picture, const std::string& where)
    {
        const std::string name = where + "'s " + text.GetName().c_str();
        const TRect box = text.GetScreenRect();
        const TRect under = panel.GetScreenRect();
        if (!Inside(box, under))
            return Fail(name + " " + Describe(box) + " is not on its panel " + Describe(under));
        if (picture.width != under.right - under.left || picture.height != under.bottom - under.top)
            return Fail(name + "'s panel " + Describe(under) + " is not drawn at its picture's size");
        std::vector<std::pair<std::uint32_t, std::uint32_t>> letters; // screen pixel, panel pixel
        std::size_t panelShown = 0, counted = 0;
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.right; ++x)
            {
                const std::uint32_t own =
                    picture.pixels[static_cast<std::size_t>((y - under.top) * picture.width + (x - under.left))];
                if ((own >> 24) != 0xff)
                    continue; // the panel's rounded corners
                const std::uint32_t drawn = frame.pixels[static_cast<std::size_t>(y * frame.width + x)];
                ++counted;
                if (Near(drawn, own, kTolerance))
                    ++panelShown;
                else
                    letters.emplace_back(drawn, own);
            }
        if (counted == 0 || static_cast<double>(panelShown) < kLeastPanelAroundText * static_cast<double>(counted))
            return Fail(name + " shows its panel at " + std::to_string(panelShown) + " of " + std::to_string(counted) +
                        " pixels");
        // The ink: the letter pixel farthest from the panel.
        std::uint32_t ink = 0;
        int farthest = -1;
        for (const auto& [drawn, own] : letters)
        {
            int distance = 0;
            for (int shift = 0; shift < 24; shift += 8)
                distance += std::abs(static_cast<int>(Channel(drawn, shift)) - static_cast<int>(Channel(own, shift)));
            if (distance > farthest)
                farthest = distance, ink = drawn;
        }
        std::size_t foreign = 0;
        for (const auto& [drawn, own] : letters)
            foreign += OffTheBlend(drawn, own, ink) > kBlendTolerance ? 1 : 0;
        if (foreign > letters.size() / 50 + 4)
            Fail(name + " has " + std::to_string(foreign) + " pixels of something else drawn over it");
    }

    // Every text of the dialog on the screen (the panel's parent window) lies on the dialog's
    // panel, the picture of that name that demogen drew; save the labels of push buttons (on their
    // own pictures) and the text fields (in their wells).
    void DialogOnPanel(const GameRun::Picture& frame, const char* panelName, const std::string& pictureName,
                       const std::string& where)
    {
        TWindow* found = FindOnTop(panelName);
        if (!found || !found->IsKindOf(TImage::ClassId()) || !found->GetParent())
            return Fail(where + " has no panel " + panelName + ":\n" + GameRun::TopModalTree());
        GameRun::Picture picture;
        if (!LoadPicture("assets/pictures/" + pictureName + ".png", picture))
            return Fail("cannot read the picture " + pictureName);
        std::vector<TWindow*> windows;
        Collect(found->GetParent(), windows);
        int texts = 0;
        for (TWindow* window : windows)
        {
            if (!window->IsKindOf(TText::ClassId()) || window->IsKindOf(TTextEdit::ClassId()) ||
                !IsOnShow(window))
                continue;
            bool onAPicture = false;
            for (TWindow* other : windows)
                onAPicture =
                    onAPicture || (other != found && other->IsKindOf(TImage::ClassId()) && IsOnShow(other) &&
                                   Overlap(other->GetScreenRect(), window->GetScreenRect()));
            if (onAPicture)
                continue;
            ++texts;
            TextOnPanel(frame, *window, *found, picture, where);
        }
        if (texts == 0)
            Fail(where + " shows no text on its panel");
    }
};

// Every object of every find list of the scene lies on the screen above the HUD's band.
void FindListsClearOfTheHud(Album& album, const std::string& level)
{
    CHiddenObjectGame* scene = RunningScene();
    TWindow* band = FindInGame("hudBand");
    if (!scene || !band)
        return album.Fail(level + " has no scene or no HUD band");
    const int free = band->GetScreenRect().top;
    int listed = 0;
    for (const auto& object : scene->GetObjects())
    {
        if (!object->IsListItem() || !object->GetSprite())
            continue;
        ++listed;
        const qlRect rect = object->GetSprite()->GetRect();
        if (rect.left < 0 || rect.top < 0 || rect.right > 1024 || rect.bottom > free)
            album.Fail(level + "'s " + object->GetName().c_str() + " " +
                       Describe({rect.left, rect.top, rect.right, rect.bottom}) + " is not above the HUD at " +
                       std::to_string(free));
    }
    if (listed == 0)
        album.Fail(level + " has no find list");
}

// The level's title is drawn over its scene: the title's text (the window "title" or a text in
// it) shows the warm ink every level's title has, in the one place every level's title stands.
void TitleShows(Album& album, const GameRun::Picture& frame, const std::string& level)
{
    TWindow* title = FindOnTop("title");
    std::vector<TWindow*> windows;
    if (title)
        Collect(title, windows);
    const auto text =
        std::find_if(windows.begin(), windows.end(),
                     [](TWindow* window) { return window->IsKindOf(TText::ClassId()) && IsOnShow(window); });
    if (!title || !IsOnShow(title) || text == windows.end())
        return album.Fail(level + " shows no title");
    const TRect box = (*text)->GetScreenRect();
    if (!album.titleBox)
        album.titleBox = box;
    else if (box.left != album.titleBox->left || box.top != album.titleBox->top ||
             box.right != album.titleBox->right || box.bottom != album.titleBox->bottom)
        album.Fail(level + "'s title " + Describe(box) + " stands apart from the others' " + Describe(*album.titleBox));
    int ink = 0;
    for (int y = std::max(0, box.top); y < std::min(frame.height, box.bottom); ++y)
        for (int x = std::max(0, box.left); x < std::min(frame.width, box.right); ++x)
        {
            const std::uint32_t pixel = frame.pixels[static_cast<std::size_t>(y * frame.width + x)];
            ink += Channel(pixel, 16) >= 200 && Channel(pixel, 8) >= 170 && Channel(pixel, 0) <= 190 ? 1 : 0;
        }
    if (ink < 150)
        album.Fail(level + "'s title " + Describe(box) + " shows " + std::to_string(ink) + " pixels of its ink");
}

// A level's first frame once it has faded in: it hides the menu, its opening conversation is on
// its panel, its title shows, and a hidden-object scene keeps its find lists clear of the HUD.
bool FirstFrame(GameRun::Scenario& scenario, Album& album, const std::string& level)
{
    if (!scenario.WaitUntil([] { return GameRun::TopModalName() == "fadeWindow" && FindOnTop("convNext"); }, 400,
                            level + "'s opening"))
        return false;
    scenario.Wait(45);
    return scenario.Do(
        [&]
        {
            const GameRun::Picture frame = album.Take(level);
            album.HidesTheMenu(frame, level);
            album.DialogOnPanel(frame, "convPanel", "panel_832x136", level + "'s conversation");
            TitleShows(album, frame, level);
            if (RunningScene())
                FindListsClearOfTheHud(album, level);
        });
}

// The dialog that the menu's button opens, its picture and its texts, then closed by its button.
struct MenuDialog
{
    const char* name;
    const char* button;
    const char* shownBy; // a window of the dialog
    const char* closer;
    const char* panel; // its picture
};

void TakeTheDialogs(GameRun::Scenario& scenario, Album& album)
{
    for (const MenuDialog& dialog : {
             MenuDialog{"options", "options", "fullscreen", "cancel", "panel_520x340"},
             MenuDialog{"players", "changeplayer", "newname", "cancel", "panel_520x420"},
             MenuDialog{"credits", "credits", "kvversion", "close", "panel_640x520"},
             MenuDialog{"hiscores", "hiscores", "accountedit", "cancel", "panel_520x360"},
             MenuDialog{"quit-question", "quit", "asks", "no", "panel_600x200"},
         })
    {
        scenario.Do([&] { GameRun::ClickOn(dialog.button); });
        if (!scenario.WaitUntil([&] { return FindOnTop(dialog.shownBy) != nullptr; }, 60, dialog.name))
            return;
        scenario.Wait(8);
        scenario.Do(
            [&]
            {
                const GameRun::Picture frame = album.Take(dialog.name);
                album.DialogOnPanel(frame, "backdrop", dialog.panel, dialog.name);
                GameRun::ClickOn(dialog.closer);
            });
        scenario.WaitUntil([] { return GameRun::TopModalName() == "mainmenu"; }, 60, "the menu after " +
                                                                                       std::string(dialog.name));
        scenario.Wait(3);
    }
}

// The first start: the menu, New game's name question, and the chooser with the name typed, whose
// OK starts the game.
bool StartTheGame(GameRun::Scenario& scenario, Album& album)
{
    if (!scenario.WaitUntil([] { return GameRun::TopModalName() == "mainmenu"; }, 60, "the main menu"))
        return false;
    scenario.Wait(12);
    scenario.Do([&] { album.menu = album.Take("menu"); });
    scenario.Do([] { GameRun::ClickOn("newGame"); });
    if (!scenario.WaitUntil([] { return FindOnTop("newname") != nullptr; }, 60, "the name question"))
        return false;
    scenario.Wait(10);
    scenario.Do(
        [&]
        {
            album.DialogOnPanel(album.Take("new-player"), "backdrop", "panel_520x420", "the name question");
            GameRun::TypeText("Ada");
        });
    scenario.Wait(4);
    scenario.Do(
        [&]
        {
            album.DialogOnPanel(album.Take("name-typed"), "backdrop", "panel_520x420", "the chooser");
            GameRun::ClickOn("newok");
        });
    return true;
}

// The photograph's pieces lie in its tray, none over another.
bool PiecesApartInTheTray(Album& album)
{
    CJigsaw* photo = FindLevelWindow<CJigsaw>("photo");
    if (!photo)
        return album.Fail("no photograph level"), false;
    std::vector<qlRect> pieces;
    qlRect tray;
    for (const auto& object : photo->GetObjects())
    {
        if (!object->GetSprite())
            continue;
        if (CJigsaw::IsPiece(*object))
            pieces.push_back(object->GetSprite()->GetRect());
        else if (object->GetName() == "tray")
            tray = object->GetSprite()->GetRect();
    }
    const auto describe = [](const qlRect& r) { return Describe({r.left, r.top, r.right, r.bottom}); };
    for (std::size_t i = 0; i < pieces.size(); ++i)
    {
        const qlRect& a = pieces[i];
        if (a.left < tray.left || a.top < tray.top || a.right > tray.right || a.bottom > tray.bottom)
            album.Fail("a photograph piece " + describe(a) + " reaches past the tray " + describe(tray));
        for (std::size_t j = i + 1; j < pieces.size(); ++j)
        {
            const qlRect& b = pieces[j];
            if (a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom)
                album.Fail("photograph pieces " + describe(a) + " and " + describe(b) + " overlap");
        }
    }
    if (pieces.size() != 6)
        album.Fail("the photograph has " + std::to_string(pieces.size()) + " pieces");
    return true;
}

// A new player's how-to-play box after the harbour's opening conversation, on its panel; its OK
// closes it.
bool TheHowToPlayBox(GameRun::Scenario& scenario, Album& album)
{
    for (int frame = 0; frame < 400; frame += 3)
    {
        bool box = false;
        scenario.Do(
            [&]
            {
                box = FindOnTop("tutorialOk") != nullptr;
                if (!box && FindOnTop("convNext"))
                    GameRun::ClickOn("convNext");
            });
        if (box)
        {
            scenario.Wait(8);
            scenario.Do(
                [&]
                {
                    album.DialogOnPanel(album.Take("how-to-play"), "backdrop", "panel_600x220",
                                        "the how-to-play box");
                    GameRun::ClickOn("tutorialOk");
                });
            return scenario.WaitUntil([] { return GameRun::TopModalName() == "fadeWindow"; }, 30, "the harbour");
        }
        if (!scenario.Wait(3))
            return false;
    }
    album.Fail("the harbour shows no how-to-play box");
    return false;
}

// The carved door's reward screen, shown as a solved door shows it, then its closing pages and
// the hall it hands over to.
bool TheRewardAndTheHandOver(GameRun::Scenario& scenario, Album& album)
{
    scenario.Do([] { CurrentLevelWindow()->ShowRewardScreen(CurrentLevelWindow()->GetLevelName()); });
    // The screen shows for a quarter of a second; its pictures are drawn once they have loaded.
    int shownFor = 0;
    if (!scenario.WaitUntil(
            [&]
            {
                TWindow* reward = FindInGame("rewardScreen");
                if (!reward || !IsOnShow(reward) || ++shownFor < 5)
                    return false;
                album.DialogOnPanel(album.Take("reward"), "rewardPanel", "panel_400x120", "the reward screen");
                return true;
            },
            120, "the reward screen"))
        return false;
    if (!LeaveTheLevel(scenario))
        return false;
    return FirstFrame(scenario, album, "hall") && EnterTheLevel(scenario);
}

// The chapel window solved: its "Well done!" panel, as every puzzle ends, then its closing pages
// and the chest it hands over to.
bool TheWellDoneAndTheHandOver(GameRun::Scenario& scenario, Album& album)
{
    bool pictured = false;
    const auto lastTile = [&](int x, int y)
    {
        if (x < 2 || y < 2)
            return;
        // Its pictures are drawn once they have loaded.
        int shownFor = 0;
        scenario.WaitUntil(
            [&]
            {
                if (!RewardOnScreen() || ++shownFor < 5)
                    return false;
                album.DialogOnPanel(album.Take("mosaic-well-done"), "rewardPanel", "panel_400x120",
                                    "the chapel window's Well done!");
                return pictured = true;
            },
            120, "the chapel window's Well done!");
    };
    if (!PlayMosaic(scenario, nullptr, lastTile) || !pictured)
        return false;
    return FirstFrame(scenario, album, "chest") && EnterTheLevel(scenario);
}

// The key card a found key opens.
void TheKeyCard(GameRun::Scenario& scenario, Album& album)
{
    scenario.Do(
        [&]
        {
            for (const auto& object : RunningScene()->GetObjects())
                if (auto* key = dynamic_cast<qlCKeyObject*>(object.get()))
                    return key->ShowKeyItemDialog();
            album.Fail("the hall has no key to show a card of");
        });
    if (!scenario.WaitUntil([] { return FindOnTop("keycard") != nullptr; }, 60, "the key card"))
        return;
    scenario.Wait(8);
    scenario.Do(
        [&]
        {
            album.DialogOnPanel(album.Take("key-card"), "backdrop", "card_560x320", "the key card");
            GameRun::ClickOn("close");
        });
    scenario.Wait(10);
}

// A hidden-object scene's close-ups, each opened straight from the scene, its opening lines read,
// taken as level-name and then left again for the scene.
void TheCloseUps(GameRun::Scenario& scenario, Album& album, const std::string& level,
                 const std::vector<std::pair<int, std::string>>& closeUps)
{
    for (const auto& [subScene, name] : closeUps)
    {
        const std::string picture = level + "-" + name;
        scenario.Do(
            [&, n = subScene]
            {
                if (!RunningScene() || !RunningScene()->GoToSubScene(n))
                    album.Fail(level + " does not open its " + name);
            });
        if (!scenario.WaitUntil([n = subScene] { return RunningScene() && RunningScene()->GetSubScene() == n; }, 60,
                                picture))
            return;
        scenario.Wait(10);
        PageConversation(scenario);
        scenario.Wait(10);
        scenario.Do([&] { album.Take(picture); });
        scenario.Do([] { RunningScene()->GoToSubScene(0); });
        scenario.WaitUntil([] { return RunningScene() && RunningScene()->GetSubScene() == 0; }, 60, level);
        scenario.Wait(5);
    }
}

// The pause dialog dims the level, and only the level; its texts lie on its panel.
void ThePause(GameRun::Scenario& scenario, Album& album, const std::string& level)
{
    scenario.Do([] { GameRun::PressKey(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE); });
    if (!scenario.WaitUntil([] { return GameRun::TopModalName() == "pauseDialog"; }, 30, "the pause dialog"))
        return;
    scenario.Wait(8);
    scenario.Do(
        [&]
        {
            const GameRun::Picture frame = album.Take(level + "-paused");
            album.HidesTheMenu(frame, level + " paused");
            album.DialogOnPanel(frame, "pausePanel", "panel_440x272", level + "'s pause dialog");
        });
    scenario.Do([] { GameRun::ClickOn("resume"); });
    scenario.Wait(10);
}

TEST(EveryScreen, APictureOfEachScreenAndDialogOnTheDemosPath)
{
    GameRun game;
    Album album;
    const auto path = [&](GameRun::Scenario& scenario)
    {
        // A level from the menu, pictured as the level's name or as the picture given.
        const auto level = [&](const std::string& name, const std::function<bool()>& then = {},
                               const std::string& picture = {})
        {
            if (!scenario.WaitUntil([] { return GameRun::TopModalName() == "mainmenu"; }, 200, "the menu"))
                return false;
            scenario.Wait(3);
            scenario.Do([&] { GameRun::RunLua("StartGame('scripts/levels/" + name + ".lua')"); });
            if (!FirstFrame(scenario, album, picture.empty() ? name : picture) || !EnterTheLevel(scenario))
                return false;
            if (then && !then())
                return false;
            return QuitToTheMenu(scenario);
        };
        const bool played =
            StartTheGame(scenario, album) && FirstFrame(scenario, album, "harbour") &&
            TheHowToPlayBox(scenario, album) && ReadThePages(scenario) &&
            (TheCloseUps(scenario, album, "harbour", {{1, "crate"}, {2, "boat"}}), true) &&
            QuitToTheMenu(scenario) && (TakeTheDialogs(scenario, album), true) && level("shells") &&
            level("doorpuzzle",
                  [&]
                  {
                      if (!TheRewardAndTheHandOver(scenario, album))
                          return false;
                      TheKeyCard(scenario, album);
                      TheCloseUps(scenario, album, "hall", {{1, "cupboard"}, {2, "cabinet"}});
                      return true;
                  }) &&
            level("flags") && level("mosaic", [&] { return TheWellDoneAndTheHandOver(scenario, album); }) &&
            level("workshop",
                  [&] {
                      return TheCloseUps(scenario, album, "workshop", {{1, "rack"}}), true;
                  }) &&
            level("chart", [&] { return ThePause(scenario, album, "chart"), true; }) && level("gears") &&
            scenario.Do(
                []
                {
                    GetGameApplication()->GetProgress().levels["hall"] = kHallActOneDone;
                    GetGameApplication()->SaveProgress();
                }) &&
            level(
                "hall",
                [&] {
                    return TheCloseUps(scenario, album, "hall-storm", {{3, "locker"}}), true;
                },
                "hall-storm") &&
            level("paintings") &&
            level("photo",
                  [&]
                  {
                      bool apart = false;
                      scenario.Do([&] { apart = PiecesApartInTheTray(album); });
                      return apart;
                  }) &&
            level("lamproom",
                  [&] {
                      return TheCloseUps(scenario, album, "lamproom", {{1, "locker"}}), true;
                  });
        if (!played)
            album.Fail("the path stopped after " + (album.names.empty() ? std::string("nothing") : album.names.back()));
        scenario.Do([] { GameRun::RunLua("StartGame('scripts/outro.lua')"); });
        if (scenario.WaitUntil([] { return GameRun::TopModalName() == "outro"; }, 300, "the end screen"))
        {
            scenario.Wait(40);
            scenario.Do([&] { album.HidesTheMenu(album.Take("the-end"), "the end screen"); });
        }
        scenario.Do([] { TPlatform::Exit(0); });
    };
    EXPECT_EQ(game.Run(path, 30000), 0) << game.Log();
    EXPECT_EQ(album.failures, "");
    EXPECT_EQ(album.names, (std::vector<std::string>{"menu",          "new-player",
                                                     "name-typed",    "harbour",
                                                     "how-to-play",   "harbour-crate",
                                                     "harbour-boat",  "options",
                                                     "players",       "credits",
                                                     "hiscores",      "quit-question",
                                                     "shells",        "doorpuzzle",
                                                     "reward",        "hall",
                                                     "key-card",      "hall-cupboard",
                                                     "hall-cabinet",  "flags",
                                                     "mosaic",        "mosaic-well-done",
                                                     "chest",         "workshop",
                                                     "workshop-rack", "chart",
                                                     "chart-paused",  "gears",
                                                     "hall-storm",    "hall-storm-locker",
                                                     "paintings",     "photo",
                                                     "lamproom",      "lamproom-locker",
                                                     "the-end"}));
}

} // namespace
} // namespace HV50
