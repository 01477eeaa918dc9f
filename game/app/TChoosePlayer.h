#pragma once

#include "core/base/TString.h"
#include "core/ui/TWindow.h"

#include <memory>

namespace HV50
{

// The player chooser's window (the window type "ChoosePlayerWindow"). It hands the dialog's
// script the players' names, which the script's UpdatePlayerChoices shows on the toggle buttons
// "button0" to "button9", and reports which of those buttons is on. Creating, renaming, deleting
// and choosing players are the application's own functions.
class ObjectLuaGlobals;

class TChoosePlayer : public TWindow
{
public:
    // The most names the dialog shows.
    static constexpr int kMaxShown = 10;

    TChoosePlayer();
    ~TChoosePlayer() override;

    static TWindow* Create() { return new TChoosePlayer(); }
    static const void* ClassId() { return reinterpret_cast<const void*>(&TChoosePlayer::Create); }
    const char* GetClassName() const override { return "TChoosePlayer"; }
    bool IsKindOf(const void* classId) const override
    {
        return classId == ClassId() || TWindow::IsKindOf(classId);
    }

    void PostChildrenInit(const TWindowStyle& style) override;

    // Calls the script's UpdatePlayerChoices(current, count, names) with the current player's
    // index (-1 for none), the number of players and a list of the first ten names. The names
    // travel as Lua values, so any text arrives as it is stored.
    void SetPlayerChoices();
    // The first button switched on; 0 when none is.
    int GetCurrentSelectedUser();
    TString GetSelectedPlayerName();

private:
    std::unique_ptr<ObjectLuaGlobals> m_globals;
};

} // namespace HV50
