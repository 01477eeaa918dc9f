#pragma once

#include "core/files/DataFolders.h"

#include <memory>

namespace HV50
{

class TPlatform;
class TPlatformData;

// Builds the platform object over the platform data: the settings it fixes, the platform's
// random seed, the file index over the data folders, the string tables, the game's identity in
// the log and the background loader. Settings written before the data is attached do not reach
// the platform data.
TPlatform* CreatePlatform(std::unique_ptr<TPlatformData> data, const TDataFolders& folders);

// Takes the platform down in the reverse order of its users: the silhouette buffers, the window
// manager with its windows, the engine's tasks, the text rasteriser, the background loader
// (joined before the renderer goes), the renderer, the sound manager, the platform object with
// its data (string table, asset manager, glyph tables), then the settings and the file index.
void DestroyPlatform();

} // namespace HV50
