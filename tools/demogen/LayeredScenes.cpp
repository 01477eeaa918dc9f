/*
 * Turns the .scene descriptions of a folder into layered pictures, each with a manifest of where
 * its layers lie and can be clicked. MakeLayeredScenes takes each file through ParseSceneRecipe,
 * then through the lints, and calls WriteScene when that scene has no complaint. WriteScene draws
 * the layers, checks what stays visible and writes either one Photoshop file or a folder of PNGs.
 * The order of recipe.layers ties it together: the drawn pixels, the visible pixels and the
 * sub-scene numbers are all looked up by the same index. Messages from every step gather in one
 * list, which decides the exit code.
 */
#include "tools/demogen/LayeredScenes.h"

#include "core/base/TString.h"
#include "core/render/PngCodec.h"
#include "game/adventure/SceneObjectFactory.h"
#include "tools/demogen/DemoShapes.h"
#include "tools/demogen/ExitLint.h"
#include "tools/demogen/HudLint.h"
#include "tools/demogen/InventoryLint.h"
#include "tools/demogen/PictureGameLint.h"
#include "tools/demogen/SceneCover.h"

#include <Magick++.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <list>
#include <map>
#include <mutex>
#include <sstream>

namespace HV50
{

namespace
{

std::string At(const SceneRecipe& recipe, int line)
{
    return recipe.source + ":" + std::to_string(line) + ": ";
}

std::string FirstSegment(const std::string& name)
{
    // A name without a dash is its own first segment, as substr takes npos to mean the rest of the
    // text.
    return name.substr(0, name.find('-'));
}

bool IsOpener(const std::string& name)
{
    // The game's own kind table decides, not the spelling of the name. A name without a kind gives
    // null and is no opener.
    const SceneObjectKind* kind = FindSceneObjectKind(name.c_str());
    return kind && (std::string(kind->className) == "qlCActionObject" || std::string(kind->className) == "qlCHOGObject");
}

// The number of an opener's first segment, -1 without a digit.
int OpenedSubScene(const std::string& name)
{
    const std::string segment = FirstSegment(name);
    const std::size_t digit = segment.find_first_of("0123456789");
    // atoi stops at the first character that is no digit, so a segment "sub12b" gives 12.
    return digit == std::string::npos ? -1 : std::atoi(segment.c_str() + digit);
}

// The name without a leading act segment.
std::string WithoutAct(const std::string& name)
{
    if (name.rfind("act", 0) == 0 && name.size() > 3 && std::isdigit(static_cast<unsigned char>(name[3])))
    {
        const std::size_t dash = name.find('-');
        return dash == std::string::npos ? name : name.substr(dash + 1);
    }
    return name;
}

const char* KindOf(const std::string& name)
{
    const SceneObjectKind* kind = FindSceneObjectKind(name.c_str());
    // "none" stands in for a missing kind, so that two names can be compared as text without a
    // null check.
    return kind ? kind->className : "none";
}

void InitializeImageLibrary()
{
    // The flag lets the library be initialised once per process, however many scenes are written.
    static std::once_flag once;
    std::call_once(once, [] { Magick::InitializeMagick(nullptr); });
}

// The opaque pixel of the layer nearest its centre, on the canvas.
void FindClickPixel(const SceneLayerRecipe& layer, const std::vector<std::uint32_t>& pixels, int& clickX, int& clickY)
{
    // Holds the smallest squared distance so far, -1 until a pixel is found. On a tie the earlier
    // pixel in row order stays. Without a fully opaque pixel clickX and clickY keep what the
    // caller put there.
    long best = -1;
    for (int y = 0; y < layer.height; ++y)
        for (int x = 0; x < layer.width; ++x)
        {
            if ((pixels[static_cast<std::size_t>(y) * layer.width + x] >> 24) != 0xff)
                continue;
            const long dx = x - layer.width / 2;
            const long dy = y - layer.height / 2;
            if (best < 0 || dx * dx + dy * dy < best)
            {
                best = dx * dx + dy * dy;
                clickX = layer.x + x;
                clickY = layer.y + y;
            }
        }
}

std::string SplitFileName(const std::string& name, int duplicate)
{
    std::string file = name;
    // A slash in a layer name would be taken for a folder in the path. The second layer named
    // "a/b" becomes "a&b-m1.png".
    std::replace(file.begin(), file.end(), '/', '&');
    // A mask suffix keeps duplicates apart and is dropped again when the game reads the name.
    return duplicate == 0 ? file + ".png" : file + "-m" + std::to_string(duplicate) + ".png";
}

bool WritePhotoshop(const SceneRecipe& recipe, const LayerPixels& drawn, const std::string& path,
                    std::vector<std::string>& errors)
{
    InitializeImageLibrary();
    try
    {
        std::list<Magick::Image> images;
        // The first image of a PSD is the merged picture, and the ones after it are the layers. It
        // starts transparent at canvas size, and the loop lays each layer over it in recipe order,
        // so later layers end up on top.
        images.emplace_back(Magick::Geometry(recipe.width, recipe.height), Magick::Color("transparent"));
        images.front().depth(8);
        for (std::size_t i = 0; i < recipe.layers.size(); ++i)
        {
            const SceneLayerRecipe& layer = recipe.layers[i];
            Magick::Image image;
            // The pixels are 0xAARRGGBB words, which lie in memory as B, G, R, A on a
            // little-endian machine.
            image.read(layer.width, layer.height, "BGRA", Magick::CharPixel, drawn[i].data());
            image.depth(8);
            images.front().composite(image, layer.x, layer.y, Magick::OverCompositeOp);
            image.label(layer.name);
            // The page carries the layer's offset on the canvas. Without it the layer would lose
            // its place in the file.
            image.page(Magick::Geometry(layer.width, layer.height, layer.x, layer.y));
            images.push_back(image);
        }
        for (Magick::Image& image : images)
            image.compressType(Magick::RLECompression);
        // The "psd:" prefix sets the format whatever the file's extension, and the last argument
        // joins the images into one file.
        Magick::writeImages(images.begin(), images.end(), "psd:" + path, true);
    }
    catch (const Magick::Exception& error)
    {
        errors.push_back(recipe.source + ": cannot write " + path + ": " + error.what());
        return false;
    }
    return true;
}

bool WriteSplit(const SceneRecipe& recipe, const LayerPixels& drawn, const std::filesystem::path& folder,
                std::vector<std::string>& errors)
{
    const std::filesystem::path split = folder / "split";
    std::filesystem::create_directories(split);
    std::ofstream coords(split / "coords.txt", std::ios::binary);
    std::map<std::string, int> seen;
    for (std::size_t i = 0; i < recipe.layers.size(); ++i)
    {
        const SceneLayerRecipe& layer = recipe.layers[i];
        // The map starts a new name at 0 and the count rises after use, so the first layer of a
        // name gets no suffix, the second "-m1" and the third "-m2".
        const std::string file = SplitFileName(layer.name, seen[layer.name]++);
        const std::string path = "::" + (split / file).string();
        if (!SavePng(TString(path.c_str()), reinterpret_cast<const std::uint8_t*>(drawn[i].data()),
                     static_cast<std::uint32_t>(layer.width), static_cast<std::uint32_t>(layer.height),
                     static_cast<std::uint32_t>(layer.width) * 4))
        {
            errors.push_back(recipe.source + ": cannot write " + path);
            return false;
        }
        // The line gives the layer's centre, not its corner, in whole pixels: x 10 with width 5
        // gives 12.
        coords << file << ", " << layer.x + layer.width / 2 << ", " << layer.y + layer.height / 2 << "\n";
    }
    return static_cast<bool>(coords);
}

} // namespace

bool ParseSceneRecipe(std::istream& in, const std::string& source, SceneRecipe& recipe,
                      std::vector<std::string>& errors)
{
    recipe.source = source;
    // The list may already hold messages from other scenes, so success is judged by whether this
    // call added one.
    const std::size_t before = errors.size();
    std::string line;
    int number = 0;
    while (std::getline(in, line))
    {
        ++number;
        // Everything from "#" on is a comment, which is why colours must be written without that
        // sign.
        std::istringstream words(line.substr(0, line.find('#')));
        std::string word;
        if (!(words >> word))
            continue;
        if (word == "picture")
        {
            std::string form;
            words >> recipe.picture >> form;
            recipe.photoshop = form == "psd";
            // The path is later joined to the asset folder. A leading slash would replace that
            // folder and ".." could climb out of it.
            if (recipe.picture.find("..") != std::string::npos || recipe.picture.empty() ||
                recipe.picture[0] == '/' || (form != "psd" && form != "split"))
                errors.push_back(At(recipe, number) + "not a picture path and form (psd or split)");
            continue;
        }
        if (word == "canvas")
        {
            words >> recipe.width >> recipe.height;
            if (recipe.width <= 0 || recipe.height <= 0 || recipe.width > 4096 || recipe.height > 4096)
                errors.push_back(At(recipe, number) + "not a canvas size");
            continue;
        }
        SceneLayerRecipe layer;
        layer.line = number;
        std::string fill, edge;
        std::vector<std::uint32_t> probe;
        // Drawing the shape at one pixel tells whether its name is known, so a misspelt shape is
        // reported here with its line. The position is not limited: a layer may begin left of or
        // above the canvas.
        if (word != "layer" ||
            !(words >> layer.name >> layer.x >> layer.y >> layer.width >> layer.height >> layer.shape >> fill >> edge) ||
            layer.width <= 0 || layer.height <= 0 || layer.width > 4096 || layer.height > 4096 ||
            !ParseDemoColour(fill, layer.fill) || !ParseDemoColour(edge, layer.edge) ||
            !DrawDemoShape(layer.shape, 1, 1, layer.fill, layer.edge, probe))
        {
            errors.push_back(At(recipe, number) + "not a scene line: " + line);
            continue;
        }
        recipe.layers.push_back(layer);
    }
    // Tested after the loop, since the picture and canvas lines may stand anywhere in the
    // description.
    if (recipe.picture.empty() || recipe.width == 0)
        errors.push_back(source + ": a scene needs its picture and canvas lines");
    return errors.size() == before;
}

std::vector<int> LayerSubScenes(const SceneRecipe& recipe)
{
    std::vector<int> subScenes;
    int counter = 0;
    for (std::size_t i = 0; i < recipe.layers.size(); ++i)
    {
        // The first layer belongs to sub-scene 0 whatever its name. Layers Background, door,
        // Background, key give 0, 0, 1, 1. A name that merely contains the word also starts a
        // sub-scene, and LintScene then reports it.
        if (i > 0 && recipe.layers[i].name.find("Background") != std::string::npos)
            ++counter;
        subScenes.push_back(counter);
    }
    return subScenes;
}

std::vector<std::string> LintScene(const SceneRecipe& recipe)
{
    std::vector<std::string> errors;
    const std::vector<int> subScenes = LayerSubScenes(recipe);
    // The numbers rise one at a time, so the last one plus 1 is the count of sub-scenes.
    const int count = subScenes.empty() ? 0 : subScenes.back() + 1;
    bool hasOpener = false;
    bool hasMainOpener = false;
    for (std::size_t i = 0; i < recipe.layers.size(); ++i)
    {
        const SceneLayerRecipe& layer = recipe.layers[i];
        const std::string at = At(recipe, layer.line) + layer.name + ": ";
        const bool startsSubScene = i == 0 || subScenes[i] != subScenes[i - 1];
        if (startsSubScene && layer.name != "Background")
            errors.push_back(at + "the first layer of a sub-scene must be named Background");
        const std::string name = WithoutAct(layer.name);
        // The text counts inside longer words too: "act1-cactus" leaves "cactus", which is
        // reported.
        if (name.find("act") != std::string::npos)
            errors.push_back(at + "\"act\" may only stand in a leading act<digit> segment");
        if (layer.name.find("End") != std::string::npos)
            errors.push_back(at + "\"End\" inside a name breaks the progress records");
        // "pick-sub1-key" is cut to "pick-". If the full name and this cut give different kinds, a
        // later segment has changed what the game makes of the layer. The dash stays, so that the
        // lookup sees the segment end as in the full name.
        const std::string marked = FirstSegment(name) + (name.find('-') == std::string::npos ? "" : "-");
        if (std::string(KindOf(name)) != KindOf(marked))
            errors.push_back(at + "the game makes it a " + KindOf(name) + ", not the " + KindOf(marked) +
                             " its first segment says");
        if (IsOpener(name))
        {
            hasOpener = true;
            const int opened = OpenedSubScene(name);
            hasMainOpener = hasMainOpener || opened == 0;
            // With three sub-scenes 0 to 2 are valid. The -1 of an opener without a digit fails
            // here as well.
            if (opened < 0 || opened >= count)
                errors.push_back(at + "opens a sub-scene the picture does not have");
        }
    }
    if (hasOpener && !hasMainOpener)
        errors.push_back(recipe.source + ": a scene with openers needs a sub0 opener, or its main scene goes dead");
    return errors;
}

bool WriteScene(const SceneRecipe& recipe, const std::string& assetFolder, bool photoshop,
                std::vector<std::string>& errors)
{
    LayerPixels drawn(recipe.layers.size());
    for (std::size_t i = 0; i < recipe.layers.size(); ++i)
    {
        const SceneLayerRecipe& layer = recipe.layers[i];
        DrawDemoShape(layer.shape, layer.width, layer.height, layer.fill, layer.edge, drawn[i]);
    }
    // A copy from before the settling, because LintHiddenObjects needs the layers as first drawn
    // beside what finally shows of them.
    const LayerPixels unsettled = drawn;
    SettleSceneCover(recipe, drawn);
    const LayerPixels shown = WhatShows(recipe, drawn);
    std::vector<std::string> hidden = LintHiddenObjects(recipe, unsettled, shown);
    const std::vector<std::string> peeking = LintPeekingUnderMasks(recipe, shown);
    hidden.insert(hidden.end(), peeking.begin(), peeking.end());
    // Both checks have run by now, so their messages come out together. Returning here keeps a
    // failing scene from touching the asset folder.
    if (!hidden.empty())
    {
        errors.insert(errors.end(), hidden.begin(), hidden.end());
        return false;
    }
    const std::filesystem::path picture = std::filesystem::path(assetFolder) / recipe.picture;
    const std::filesystem::path folder = picture.parent_path();
    std::filesystem::create_directories(folder);
    // The split form uses just the folder of the picture path and puts its files into "split"
    // below it. Both forms store the settled layers whole, including parts that other layers
    // cover.
    const bool written =
        photoshop ? WritePhotoshop(recipe, drawn, picture.string(), errors) : WriteSplit(recipe, drawn, folder, errors);
    // The name is fixed, so each picture needs a folder of its own, or the later manifest replaces
    // the earlier.
    std::ofstream manifest(folder / "manifest.txt", std::ios::binary);
    const std::vector<int> subScenes = LayerSubScenes(recipe);
    for (std::size_t i = 0; i < recipe.layers.size(); ++i)
    {
        const SceneLayerRecipe& layer = recipe.layers[i];
        // A pixel that shows of the layer: a click there finds it, and the player sees it go.
        int clickX = 0, clickY = 0;
        FindClickPixel(layer, shown[i], clickX, clickY);
        // A line holds the name, sub-scene, centre and click point. Names were read as single
        // words, so spaces can separate the fields. A layer with no fully opaque visible pixel
        // gets the click point 0 0.
        manifest << layer.name << " " << subScenes[i] << " " << layer.x + layer.width / 2 << " "
                 << layer.y + layer.height / 2 << " " << clickX << " " << clickY << "\n";
    }
    return written && static_cast<bool>(manifest);
}

int MakeLayeredScenes(const std::string& descriptionFolder, const std::string& assetFolder)
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(descriptionFolder))
        if (entry.path().extension() == ".scene")
            files.push_back(entry.path());
    // The directory iterator promises no order. Sorting keeps the order of work and messages the
    // same from run to run.
    std::sort(files.begin(), files.end());
    std::vector<std::string> errors;
    for (const auto& file : files)
    {
        std::ifstream in(file);
        SceneRecipe recipe;
        if (!ParseSceneRecipe(in, file.string(), recipe, errors))
            continue;
        // This list belongs to one scene, so a complaint about it does not stop the next. The
        // lints all run before the list is tested, and one run shows every complaint they have.
        std::vector<std::string> lint = LintScene(recipe);
        const std::vector<std::string> games = LintPictureGames(recipe, descriptionFolder);
        lint.insert(lint.end(), games.begin(), games.end());
        const std::vector<std::string> exits = LintSceneExits(recipe, descriptionFolder);
        lint.insert(lint.end(), exits.begin(), exits.end());
        const std::vector<std::string> inventory = LintInventory(recipe, descriptionFolder);
        lint.insert(lint.end(), inventory.begin(), inventory.end());
        const std::vector<std::string> covered = LintHudCover(recipe, descriptionFolder);
        lint.insert(lint.end(), covered.begin(), covered.end());
        errors.insert(errors.end(), lint.begin(), lint.end());
        if (lint.empty())
            WriteScene(recipe, assetFolder, recipe.photoshop, errors);
    }
    for (const std::string& error : errors)
        std::fprintf(stderr, "demogen: %s\n", error.c_str());
    // One message from any scene makes the run fail, though the scenes that passed have been
    // written.
    return errors.empty() ? 0 : 1;
}

} // namespace HV50
