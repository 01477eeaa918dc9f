/*
 * Reads a level's whitespace-separated layer records and finds one by name.
 */
#include "tests/game/e2e/SceneManifest.h"

#include <fstream>

namespace HV50
{

std::vector<SceneManifestLayer> ReadSceneManifest(const std::string& level)
{
    std::vector<SceneManifestLayer> layers;
    std::ifstream in("assets/find/" + level + "/manifest.txt");
    SceneManifestLayer layer;
    // An incomplete or malformed record ends the reading; the layers before it are kept.
    while (in >> layer.name >> layer.subScene >> layer.centreX >> layer.centreY >> layer.x >> layer.y)
        layers.push_back(layer);
    return layers;
}

// The pointer leads into the caller's vector, so it must not outlive it.
const SceneManifestLayer* FindManifestLayer(const std::vector<SceneManifestLayer>& layers, const std::string& name)
{
    for (const SceneManifestLayer& layer : layers)
        if (layer.name == name)
            return &layer;
    return nullptr;
}

} // namespace HV50
