/*
 * Plays the gallery level to its end by polling the running game. Each look at the windows and
 * each press goes through the scenario's Do or WaitUntil, and the results come back in captured
 * locals. The path runs from open intro pages, through a wait for input, to one press per
 * difference at the centre read from the manifest, and then to a loop that samples reward screen,
 * conversation and level window together. Layer names tie the two sources together: a manifest
 * name must equal the scene object's name for a press to be confirmed.
 */
#include "tests/game/e2e/PaintingsPlay.h"

#include "core/ui/TText.h"
#include "core/ui/TWindowManager.h"
#include "game/adventure/qlCPickableObject.h"
#include "game/minigames/CSpotTheDifference.h"
#include "platform/TPlatform.h"
#include "tests/game/e2e/LevelScenario.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace HV50
{

namespace
{

// Numbers the layers from 1, so the names looked up run from pick-diff1a to pick-diff5a.
constexpr int kDifferences = 5;

// False also covers a closed gallery and a name the scene does not hold, so a wait on it runs out
// instead of failing at once.
bool IsFound(const std::string& name)
{
    CSpotTheDifference* game = FindPaintings();
    if (!game)
        return false;
    for (const auto& object : game->GetObjects())
        if (object->GetName() == name.c_str())
            return object->IsFound();
    return false;
}

bool RewardScreenShown()
{
    TWindow* root = TPlatform::GetInstance()->GetWindowManager()->GetRootWindow();
    return root && root->FindChild("rewardScreen", -1) != nullptr;
}

} // namespace

// A line that does not parse as a name and three integers is skipped, and a repeated name keeps
// its last line. A missing manifest gives an empty map, which makes PlayPaintings return false at
// its first lookup.
std::map<std::string, PaintingsLayer> ReadPaintingsLayers()
{
    std::map<std::string, PaintingsLayer> layers;
    std::ifstream manifest("assets/find/paintings/manifest.txt");
    std::string line;
    while (std::getline(manifest, line))
    {
        std::istringstream words(line);
        std::string name;
        int subScene = 0;
        PaintingsLayer layer;
        if (words >> name >> subScene >> layer.centreX >> layer.centreY)
            layers[name] = layer;
    }
    return layers;
}

CSpotTheDifference* FindPaintings()
{
    TWindow* window = FindOnTop("paintings");
    return window && window->IsKindOf(CSpotTheDifference::ClassId())
               ? static_cast<CSpotTheDifference*>(window)
               : nullptr;
}

bool PlayPaintings(GameRun::Scenario& scenario, PaintingsPlayed* played)
{
    // Collected locally and copied out only after the closing loop, so an earlier failure leaves
    // the caller's struct untouched.
    PaintingsPlayed seen;
    const std::map<std::string, PaintingsLayer> layers = ReadPaintingsLayers();
    // An intro still open is read to its end first.
    for (int page = 0; page < 10; ++page)
    {
        bool open = false;
        scenario.Do(
            [&]
            {
                open = FindOnTop("convNext") != nullptr;
                if (open)
                    GameRun::ClickOn("convNext");
            });
        if (!open)
            break;
        scenario.Wait(3);
    }
    // Quick misses may have locked the input; they wear off by themselves.
    if (!scenario.WaitUntil(
            []
            {
                CSpotTheDifference* game = FindPaintings();
                return game && game->IsInputEnabled();
            },
            400, "the gallery taking presses"))
        return false;
    for (int n = 1; n <= kDifferences; ++n)
    {
        const std::string name = "pick-diff" + std::to_string(n) + "a";
        const auto layer = layers.find(name);
        if (layer == layers.end())
            return false;
        bool found = false;
        scenario.Do([&] { found = IsFound(name); });
        if (found)
            continue;
        scenario.Do([&] { GameRun::ClickAt(layer->second.centreX, layer->second.centreY); });
        if (!scenario.WaitUntil([&] { return IsFound(name); }, 10, name + " found"))
            return false;
        scenario.Wait(10);
    }
    bool rewardUp = false;
    bool inLevel = true;
    // At most 300 rounds of Wait(3), 900 in all, so a gallery that never closes ends in false
    // rather than a hang.
    for (int step = 0; step < 300 && inLevel; ++step)
    {
        scenario.Wait(3);
        if (!scenario.Do(
                [&]
                {
                    const bool reward = RewardScreenShown();
                    // Counts only the change from hidden to shown: samples off, on, on, off, on
                    // give 2.
                    seen.rewardScreens += reward && !rewardUp ? 1 : 0;
                    rewardUp = reward;
                    inLevel = FindPaintings() != nullptr;
                    // Pages are pressed only while the gallery is still there, so a conversation
                    // of the next screen is neither recorded nor clicked away.
                    if (inLevel && FindOnTop("convNext"))
                    {
                        if (TWindow* text = FindOnTop("convTxt"); text && text->IsKindOf(TText::ClassId()))
                            seen.outroPages.push_back(static_cast<TText*>(text)->GetText().c_str());
                        GameRun::ClickOn("convNext");
                    }
                }))
            return false;
    }
    if (played)
        *played = seen;
    EXPECT_FALSE(seen.outroPages.empty()) << "the gallery ended without its closing line";
    return !inLevel && seen.rewardScreens > 0 && !seen.outroPages.empty();
}

} // namespace HV50
