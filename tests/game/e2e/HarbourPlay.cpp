/*
 * Plays the harbour by clicking the points its scene layers give. HarbourToTheCrate waits for the
 * tutorial and opens the first close-up; PlayHarbour calls it, empties the crate, goes on to the
 * boat, empties that and leaves the level. The list on the screen decides what is clicked: its
 * labels are matched to layers by name. The watch's optional callbacks let a test look in between
 * the steps.
 */
#include "tests/game/e2e/HarbourPlay.h"

#include "game/adventure/CHiddenObjectGame.h"

#include <algorithm>
#include <regex>

namespace HV50
{
namespace
{

bool InSubScene(int subScene)
{
    TWindow* window = FindOnTop("hiddenObjectGame");
    return window && window->IsKindOf(CHiddenObjectGame::ClassId()) &&
           static_cast<CHiddenObjectGame*>(window)->GetSubScene() == subScene;
}

// The layers are named after the list's words: "pick-life_ring" is listed as "life ring".
std::string ListName(const std::string& layerName)
{
    // Keeps what follows the last dash. Without a dash rfind gives npos, and adding 1 wraps to 0,
    // so the whole name stays.
    std::string name = layerName.substr(layerName.rfind('-') + 1);
    std::replace(name.begin(), name.end(), '_', ' ');
    return name;
}

// Every object of the open close-up's list, clicked layer by layer.
bool FindAll(GameRun::Scenario& scenario, const std::vector<SceneLayer>& layers, int subScene,
             const HarbourWatch& watch)
{
    std::vector<std::string> labels;
    if (!scenario.Do([&] { labels = HarbourListLabels(); }))
        return false;
    if (watch.listed)
        watch.listed(subScene, labels);
    for (std::size_t i = 0; i < labels.size(); ++i)
    {
        // Cuts off a count, so "bottle (2)" becomes "bottle"; a label without one is kept whole.
        // There is no break below, so every layer of that name in the close-up is clicked.
        const std::string label = labels[i].substr(0, labels[i].find(" ("));
        for (const SceneLayer& layer : layers)
        {
            if (layer.subScene != subScene || ListName(layer.name) != label)
                continue;
            if (watch.beforeClick)
                watch.beforeClick(layer);
            if (!scenario.Do([&] { GameRun::ClickAt(layer.clickX, layer.clickY); }))
                return false;
            scenario.Wait(52); // 800 ms and a little
            if (watch.afterClick)
                watch.afterClick(layer);
        }
        if (watch.afterLabel)
            watch.afterLabel(label, i + 1 == labels.size());
    }
    // Says that the clicks were made, not that they counted as finds; the caller learns that from
    // the close-up closing.
    return true;
}

} // namespace

std::vector<std::string> HarbourListLabels()
{
    // The texts placed in the HUD's label rows.
    std::vector<std::string> labels;
    static const std::regex line(R"(\((\d+),(\d+),\d+,\d+\) \[([^\]]*)\])");
    const std::string tree = GameRun::TopModalTree();
    for (auto it = std::sregex_iterator(tree.begin(), tree.end(), line); it != std::sregex_iterator(); ++it)
    {
        // The list is told from other texts by its place: only those whose top edge lies from 685
        // to 767 are taken.
        if (std::stoi((*it)[2]) >= 685 && std::stoi((*it)[2]) < 768)
            labels.push_back((*it)[3]);
    }
    return labels;
}

bool HarbourToTheCrate(GameRun::Scenario& scenario, const HarbourWatch& watch)
{
    const std::vector<SceneLayer> layers = ReadSceneLayers("harbour");
    const SceneLayer* crate = FindSceneLayer(layers, "subH1-crate");
    if (!crate)
        return false;
    // Idle for more than 3 s, a new player's tutorial points at the crate; the step guards the
    // clicks, and the crate is clicked with its text still up, as the text asks.
    bool step = false;
    // With 52 frames for about 800 ms, 260 frames are about 4 s, enough for the 3 s of idling. If
    // no tutorial comes, step stays false and the crate is clicked all the same.
    for (int frame = 0; frame < 260 && !step; ++frame)
    {
        if (!scenario.Wait(1) || !scenario.Do([&] { step = FindOnTop("tutorialDialogue") != nullptr; }))
            return false;
    }
    if (watch.beforeCrate)
        watch.beforeCrate(step);
    scenario.Do([&] { GameRun::ClickAt(crate->clickX, crate->clickY); });
    if (!scenario.WaitUntil([] { return InSubScene(1); }, 30, "the crate"))
        return false;
    scenario.Wait(10);
    ReadConversation(scenario, watch.conversations);
    return true;
}

bool PlayHarbour(GameRun::Scenario& scenario, const HarbourWatch& watch, LevelEnding* ending)
{
    const std::vector<SceneLayer> layers = ReadSceneLayers("harbour");
    const SceneLayer* boat = FindSceneLayer(layers, "subH2-boat");
    if (!boat || !HarbourToTheCrate(scenario, watch) || !FindAll(scenario, layers, 1, watch))
        return false;
    // The boat is clicked in the main scene, so the crate must have closed first.
    if (!scenario.WaitUntil([] { return InSubScene(0); }, 60, "back from the crate"))
        return false;
    scenario.Wait(10);
    scenario.Do([&] { GameRun::ClickAt(boat->clickX, boat->clickY); });
    if (!scenario.WaitUntil([] { return InSubScene(2); }, 30, "the boat"))
        return false;
    // Called before the boat's dialogue is read, so the callback sees the progress as it stood on
    // entering.
    if (watch.intoTheBoat)
        watch.intoTheBoat();
    scenario.Wait(10);
    ReadConversation(scenario, watch.conversations);
    if (!FindAll(scenario, layers, 2, watch))
        return false;
    return LeaveTheLevel(scenario, ending);
}

} // namespace HV50
