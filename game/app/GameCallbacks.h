#pragma once

#include "core/ui/TInputEvent.h"

namespace HV50
{

// The five callbacks the engine's main entry drives, in the order it takes them.
bool GameInit(const char* commandLine);
bool GameMessage(const TInputEvent* event);
void GameDraw();
void GameUpdate(float elapsedSeconds);
void GameShutdown();

} // namespace HV50
