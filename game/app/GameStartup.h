#pragma once

namespace HV50
{

class CGameApplication;

// The game's one application object; null before GameInit and after GameShutdown.
CGameApplication* GetGameApplication();
// Deletes any application object first, then makes a new one on the window script's Lua state.
void CreateGameApplication();
void DestroyGameApplication();

// Writes the game's identity into the settings, over what settings.xml said, except the
// encryption key: that comes from settings.xml, and without one the engine's default key serves.
void SetGameIdentitySettings();
// Declares the metrics session and its elapsed-time blocks through the game-state store.
void DeclareMetricsSchema();
void DeclareElapsedMetrics(int minutes);

} // namespace HV50
