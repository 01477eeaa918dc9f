#pragma once

#include <string>
#include <vector>

namespace HV50
{

// A layer of a scene picture as demogen wrote it into the scene's manifest: its name, its
// sub-scene, its centre and one opaque pixel of it, on the screen.
struct SceneManifestLayer
{
    std::string name;
    int subScene = 0;
    int centreX = 0;
    int centreY = 0;
    int x = 0;
    int y = 0;
};

// The layers of assets/find/<level>/manifest.txt, bottom first; empty when there is none.
std::vector<SceneManifestLayer> ReadSceneManifest(const std::string& level);
// The first layer of that name, or null.
const SceneManifestLayer* FindManifestLayer(const std::vector<SceneManifestLayer>& layers, const std::string& name);

} // namespace HV50
