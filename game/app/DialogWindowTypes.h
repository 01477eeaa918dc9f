#pragma once

namespace HV50
{

class TWindowManager;

// The menu dialogs' window types: "OptionsWindow", "ChoosePlayerWindow", "CreditsWindow" and
// "RolloverWindow", in that order.
void RegisterMenuDialogTypes(TWindowManager& windows);

// "DelayedButton", the score-submission window with its Lua function, and the game's "TextEdit",
// which takes the name over from the engine's text entry; in that order.
void RegisterDialogWidgetTypes(TWindowManager& windows);

} // namespace HV50
