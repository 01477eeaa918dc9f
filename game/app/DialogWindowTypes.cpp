/*
 * Ties window type names to the Create functions of the dialog classes, which lets the window
 * manager build a dialog from its name. GameInit calls both functions before it runs the main
 * script. The score-submission class registers itself through its own Register, given the same
 * manager.
 */
#include "game/app/DialogWindowTypes.h"

#include "core/ui/TWindowManager.h"
#include "game/app/CDelayedButton.h"
#include "game/app/TChoosePlayer.h"
#include "game/app/TCredits.h"
#include "game/app/TCustomTextEdit.h"
#include "game/app/TOptions.h"
#include "game/app/TRolloverWindow.h"
#include "game/app/TServerSubmit.h"

namespace HV50
{

void RegisterMenuDialogTypes(TWindowManager& windows)
{
    windows.RegisterWindowType("OptionsWindow", &TOptions::Create);
    windows.RegisterWindowType("ChoosePlayerWindow", &TChoosePlayer::Create);
    windows.RegisterWindowType("CreditsWindow", &TCredits::Create);
    windows.RegisterWindowType("RolloverWindow", &TRolloverWindow::Create);
}

void RegisterDialogWidgetTypes(TWindowManager& windows)
{
    windows.RegisterWindowType("DelayedButton", &CDelayedButton::Create);
    TServerSubmit::Register(windows);
    windows.RegisterWindowType("TextEdit", &TCustomTextEdit::Create);
}

} // namespace HV50
