#include "tools/demogen/SceneCover.h"

#include "core/base/TString.h"
#include "game/adventure/SceneObjectFactory.h"
#include "tools/demogen/UnitFigures.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace HV50
{

namespace
{

// The least share of an object's pixels that must show: enough of it to read what it is.
constexpr double kLeastShown = 1.0 / 2.0;
// How far round a pixel a cover must be opaque to hide it: strands up to four pixels wide do not.
constexpr int kStrandReach = 2;

bool IsPlain(const SceneLayerRecipe& layer)
{
    return FindSceneObjectKind(TString(layer.name.c_str())) == nullptr;
}

bool IsBackground(const SceneLayerRecipe& layer)
{
    return layer.name.find("Background") != std::string::npos;
}

bool IsMask(const SceneLayerRecipe& layer)
{
    const SceneObjectKind* kind = FindSceneObjectKind(TString(layer.name.c_str()));
    return kind && (std::strcmp(kind->className, "qlCPrerequisteInventoryMaskObject") == 0 ||
                    std::strcmp(kind->className, "qlCPrerequisteListMaskObject") == 0);
}

// The leading act segment, empty for a layer of every act.
std::string ActOf(const SceneLayerRecipe& layer)
{
    const std::string& name = layer.name;
    if (name.rfind("act", 0) != 0 || name.size() < 4 || !std::isdigit(static_cast<unsigned char>(name[3])))
        return {};
    return name.substr(0, name.find('-'));
}

// Whether the upper layer is on the screen whenever the lower one is.
bool ShownWith(const SceneLayerRecipe& upper, const SceneLayerRecipe& lower)
{
    const std::string act = ActOf(upper);
    return act.empty() || act == ActOf(lower);
}

bool Compatible(const SceneLayerRecipe& a, const SceneLayerRecipe& b)
{
    return ActOf(a).empty() || ActOf(b).empty() || ActOf(a) == ActOf(b);
}

std::uint32_t AlphaAt(const SceneLayerRecipe& layer, const std::vector<std::uint32_t>& pixels, int x, int y)
{
    const int lx = x - layer.x;
    const int ly = y - layer.y;
    if (lx < 0 || ly < 0 || lx >= layer.width || ly >= layer.height)
        return 0;
    return pixels[static_cast<std::size_t>(ly) * layer.width + lx] >> 24;
}

// Whether the layer is opaque all round the point. A cover hides what lies under it from clicks
// only there: the thin strands of a net or of straw leave what shows between them to be clicked
// through them, as a player clicks a coin seen through a net.
bool SolidAround(const SceneLayerRecipe& layer, const std::vector<std::uint32_t>& pixels, int x, int y)
{
    for (int dy = -kStrandReach; dy <= kStrandReach; ++dy)
        for (int dx = -kStrandReach; dx <= kStrandReach; ++dx)
            if (AlphaAt(layer, pixels, x + dx, y + dy) != 0xff)
                return false;
    return true;
}

// The straight-alpha pixel laid over an opaque one.
std::uint32_t Over(std::uint32_t top, std::uint32_t below)
{
    const std::uint32_t alpha = top >> 24;
    std::uint32_t out = 0xff000000u;
    for (int shift = 0; shift < 24; shift += 8)
    {
        const std::uint32_t a = (top >> shift) & 0xffu;
        const std::uint32_t b = (below >> shift) & 0xffu;
        out |= ((a * alpha + b * (255u - alpha) + 127u) / 255u) << shift;
    }
    return out;
}

// Calls visit(i, x, y, pixel) for every pixel of layer i that lies on the canvas.
template <typename Pixels, typename Visit>
void ForEachPixel(const SceneRecipe& recipe, Pixels& pixels, std::size_t i, Visit visit)
{
    const SceneLayerRecipe& layer = recipe.layers[i];
    for (int ly = 0; ly < layer.height; ++ly)
        for (int lx = 0; lx < layer.width; ++lx)
        {
            const int x = layer.x + lx;
            const int y = layer.y + ly;
            if (x >= 0 && y >= 0 && x < recipe.width && y < recipe.height)
                visit(x, y, pixels[i][static_cast<std::size_t>(ly) * layer.width + lx]);
        }
}

// Clears each object's pixels where hides(cover, its pixels, x, y) holds for a plain layer above it
// that is shown with it.
template <typename Hides> void ClearUnderCovers(const SceneRecipe& recipe, LayerPixels& pixels, Hides hides)
{
    const std::vector<int> subScenes = LayerSubScenes(recipe);
    std::vector<bool> plain;
    for (const SceneLayerRecipe& layer : recipe.layers)
        plain.push_back(IsPlain(layer));
    for (std::size_t i = 0; i < recipe.layers.size(); ++i)
    {
        const SceneLayerRecipe& layer = recipe.layers[i];
        if (plain[i] || IsBackground(layer))
            continue;
        for (std::size_t above = i + 1; above < recipe.layers.size() && subScenes[above] == subScenes[i]; ++above)
        {
            const SceneLayerRecipe& cover = recipe.layers[above];
            if (!plain[above] || !ShownWith(cover, layer))
                continue;
            ForEachPixel(recipe, pixels, i,
                         [&](int x, int y, std::uint32_t& pixel)
                         {
                             if (hides(cover, pixels[above], x, y))
                                 pixel = 0;
                         });
        }
    }
}

} // namespace

void SettleSceneCover(const SceneRecipe& recipe, LayerPixels& pixels)
{
    const std::vector<int> subScenes = LayerSubScenes(recipe);
    std::vector<bool> plain;
    for (const SceneLayerRecipe& layer : recipe.layers)
        plain.push_back(IsPlain(layer));
    std::size_t backdrop = 0;
    for (std::size_t i = 0; i < recipe.layers.size(); ++i)
    {
        if (i == 0 || subScenes[i] != subScenes[i - 1])
            backdrop = i;
        const SceneLayerRecipe& layer = recipe.layers[i];
        if (!IsMask(layer))
            continue;
        ForEachPixel(recipe, pixels, i,
                     [&](int x, int y, std::uint32_t& pixel)
                     {
                         if ((pixel >> 24) == 0xff)
                             return;
                         for (std::size_t below = backdrop + 1; below < i; ++below)
                             if (plain[below] && AlphaAt(recipe.layers[below], pixels[below], x, y) != 0 &&
                                 Compatible(recipe.layers[below], layer))
                             {
                                 const SceneLayerRecipe& back = recipe.layers[backdrop];
                                 pixel = Over(pixel, pixels[backdrop][static_cast<std::size_t>(y - back.y) * back.width +
                                                                      (x - back.x)]);
                                 return;
                             }
                     });
    }
    ClearUnderCovers(recipe, pixels, SolidAround);
}

LayerPixels WhatShows(const SceneRecipe& recipe, LayerPixels pixels)
{
    ClearUnderCovers(recipe, pixels,
                     [](const SceneLayerRecipe& cover, const std::vector<std::uint32_t>& coverPixels, int x, int y)
                     { return AlphaAt(cover, coverPixels, x, y) == 0xff; });
    return pixels;
}

std::vector<std::string> LintHiddenObjects(const SceneRecipe& recipe, const LayerPixels& drawn,
                                           const LayerPixels& shown)
{
    std::vector<std::string> errors;
    for (std::size_t i = 0; i < recipe.layers.size(); ++i)
    {
        const SceneLayerRecipe& layer = recipe.layers[i];
        if (IsPlain(layer) || IsBackground(layer))
            continue;
        // A faint veil over an object's gaps is clicked, not seen.
        const auto before = std::count_if(drawn[i].begin(), drawn[i].end(), figures::IsPainted);
        const auto after = std::count_if(shown[i].begin(), shown[i].end(), figures::IsPainted);
        if (before > 0 && static_cast<double>(after) < kLeastShown * static_cast<double>(before))
            errors.push_back(recipe.source + ":" + std::to_string(layer.line) + ": " + layer.name + ": only " +
                             std::to_string(after * 100 / before) + "% of it shows; nobody could find it");
    }
    return errors;
}

std::vector<std::string> LintPeekingUnderMasks(const SceneRecipe& recipe, const LayerPixels& shown)
{
    std::vector<std::string> errors;
    const std::vector<int> subScenes = LayerSubScenes(recipe);
    for (std::size_t mask = 0; mask < recipe.layers.size(); ++mask)
    {
        if (!IsMask(recipe.layers[mask]))
            continue;
        for (std::size_t i = 0; i < mask; ++i)
        {
            const SceneLayerRecipe& layer = recipe.layers[i];
            if (subScenes[i] != subScenes[mask] || IsPlain(layer) || IsBackground(layer) ||
                !Compatible(layer, recipe.layers[mask]))
                continue;
            int under = 0;
            int past = 0;
            ForEachPixel(recipe, shown, i,
                         [&](int x, int y, std::uint32_t pixel)
                         {
                             if ((pixel >> 24) == 0)
                                 return;
                             if (AlphaAt(recipe.layers[mask], shown[mask], x, y) == 0xff)
                                 ++under;
                             else
                                 ++past;
                         });
            // A fitting on a larger object (a hinge on a cabinet) hides nothing of it.
            if (past > 0 && under >= past)
                errors.push_back(recipe.source + ":" + std::to_string(layer.line) + ": " + layer.name + ": " +
                                 std::to_string(past) + " of its pixels show past " + recipe.layers[mask].name +
                                 " before it goes");
        }
    }
    return errors;
}

} // namespace HV50
