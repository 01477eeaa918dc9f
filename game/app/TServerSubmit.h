#pragma once

#include "core/base/TString.h"
#include "core/ui/TWindow.h"

#include <memory>

struct lua_State;

namespace HV50
{

class ObjectLuaGlobals;
class TKvHiscores;
class TWindowManager;

// The score-submission dialog's window (the window type "SubmitWindow"). The dialog's script
// reads its start values from GetLuaServerSubmitSetupVars, lets the player type a display name
// ("nameedit") or a server account ("accountedit") with its password, and calls SubmitToServer;
// the window then submits the best score, or the medals, through the application's hiscore
// client, polls the request, shows a failure in "submiterror" (disabling "submitconnect" and
// enabling "submiterrorok") and closes its dialog on success with gReturnValue set to
// 'qualified' or 'success'. "submittoserver" is enabled only while a name or an account is typed.
class TServerSubmit : public TWindow
{
public:
    static constexpr int kPollInterval = 20;

    TServerSubmit();
    ~TServerSubmit() override;

    static TWindow* Create() { return new TServerSubmit(); }
    static const void* ClassId() { return reinterpret_cast<const void*>(&TServerSubmit::Create); }
    const char* GetClassName() const override { return "TServerSubmit"; }
    bool IsKindOf(const void* classId) const override
    {
        return classId == ClassId() || TWindow::IsKindOf(classId);
    }

    // Registers the window type and the global GetLuaServerSubmitSetupVars.
    static void Register(TWindowManager& windows);

    // Text-changed messages of the edits update the submit button.
    bool OnMessage(TMessage* message) override;
    // One poll of the running submission; false once it has ended.
    bool Animate() override;

    // Starts a submission: an account submits with its password, otherwise the typed name is
    // kept for the player and submitted without one. A submission the hiscore client refuses
    // shows its failure at once.
    void SubmitToServer(const TString& name, const TString& account, const TString& password, bool remember,
                        bool medalsMode);

    // The dialog's start values as Lua assignments: gNameEdit, gAccountEdit, gRemember,
    // gMedalsMode and, outside medals mode, gEligibleScore. The remembered password never enters
    // the text: it is stored as gPassEdit in the calling state directly.
    static TString SetupVars(lua_State* state, bool medalsMode);

private:
    // SubmitToServer(name, account, password, remember, medals) from Lua.
    int SubmitFromLua(lua_State* state);
    void UpdateSubmitButton();
    void ShowFailure(const TString& errorText);

    TKvHiscores* m_hiscores = nullptr;
    std::unique_ptr<ObjectLuaGlobals> m_globals;
};

} // namespace HV50
