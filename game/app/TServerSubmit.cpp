/*
 * Sends the player's score or medals to the score server and shows how that went. SetupVars gives
 * the script the starting values for the form, and SubmitToServer starts the request. From then on
 * Animate polls: it goes on while the request runs, ends in ShowFailure on an error, and otherwise
 * records the result and closes the dialog. UpdateSubmitButton enables the send button only while
 * a name or an account is typed. The work rests on m_hiscores, borrowed from the game; without it
 * nothing is sent.
 */
#include "game/app/TServerSubmit.h"

#include "core/state/TKvHiscores.h"
#include "core/ui/LuaBinding.h"
#include "core/ui/LuaRawGlobals.h"
#include "core/ui/TButton.h"
#include "core/ui/TMessage.h"
#include "core/ui/TModalWindow.h"
#include "core/ui/TText.h"
#include "core/ui/TTextEdit.h"
#include "core/ui/TWindowManager.h"
#include "game/app/CGameApplication.h"
#include "game/app/FindWindow.h"
#include "game/app/GameStartup.h"
#include "game/app/ObjectLuaGlobals.h"
#include "game/app/WindowLuaGlobals.h"
#include "game/framework/qlIPrefsDB.h"

#include <lua.hpp>
#include <string>

namespace HV50
{
namespace
{

constexpr int kCurrentPlayer = -2;
constexpr char kAnonymousName[] = "_anonusername";
// A score with the medals, or the medals alone.
constexpr int kScoreWithMedals = ~0;
constexpr int kMedalsOnly = TKvHiscores::SubmitMedals;

// The text as a Lua string literal, quoted the way string.format's %q quotes it.
std::string QuotedLua(const TString& text)
{
    // The loop goes by byte length, so a zero byte does not cut the text short. A quote, backslash
    // or line break gets a backslash, without which it would end or distort the literal: a"b
    // becomes "a\"b". A zero byte is written with three digits, so a digit after it is not read as
    // part of the escape.
    std::string quoted = "\"";
    const char* bytes = text.c_str();
    for (int i = 0; i < text.ByteLength(); ++i)
    {
        const char c = bytes[i];
        if (c == '"' || c == '\\' || c == '\n')
            quoted += '\\', quoted += c;
        else if (c == '\r')
            quoted += "\\r";
        else if (c == '\0')
            quoted += "\\000";
        else
            quoted += c;
    }
    return quoted + "\"";
}

TWindowManager* Windows()
{
    return TWindowManager::Instance();
}

// Runs the text in the window script with the window as the parent of what it creates.
void RunLua(TWindow& window, const char* text)
{
    if (TWindowManager* windows = Windows())
        windows->DoLuaString(&window, text);
}

int GetSetupVarsFromLua(lua_State* state)
{
    // A missing argument counts as false, so the script gets the values for a score.
    const TString text = TServerSubmit::SetupVars(state, lua_toboolean(state, 1) != 0);
    lua_pushlstring(state, text.c_str(), static_cast<size_t>(text.ByteLength()));
    return 1;
}

void SetGlobalText(lua_State* state, const char* name, const TString& text)
{
    lua_pushlstring(state, text.c_str(), static_cast<size_t>(text.ByteLength()));
    SetGlobalRaw(state, name);
}

} // namespace

void TServerSubmit::Register(TWindowManager& windows)
{
    windows.RegisterWindowType("SubmitWindow", &TServerSubmit::Create);
    // The window type is registered even without a script state; only the Lua function needs one.
    if (lua_State* state = WindowScriptState())
    {
        lua_pushcfunction(state, &LuaBinding::Counted<&GetSetupVarsFromLua>);
        SetGlobalRaw(state, "GetLuaServerSubmitSetupVars");
    }
}

TServerSubmit::TServerSubmit()
{
    // m_hiscores is a plain pointer into the game object, which must outlive this window.
    if (CGameApplication* game = GetGameApplication())
        m_hiscores = &game->GetHiscores();
    m_globals = std::make_unique<ObjectLuaGlobals>(
        this, std::initializer_list<ObjectLuaGlobals::TGlobal>{
                  {"SubmitToServer", ObjectLuaGlobals::Thunk<&TServerSubmit::SubmitFromLua>()}});
}

TServerSubmit::~TServerSubmit() = default;

TString TServerSubmit::SetupVars(lua_State* state, bool medalsMode)
{
    CGameApplication* game = GetGameApplication();
    TString name;
    TString account;
    TString password;
    bool remembered = false;
    int score = 0;
    if (game)
    {
        name = game->GetPrefsDB()->GetString(kAnonymousName, TString(), kCurrentPlayer);
        remembered = game->GetHiscores().GetAccount(&account, &password);
        if (!remembered)
            account = password = TString();
        if (!game->GetHiscores().GetPlayerScore(TKvHiscores::Best, &score, nullptr, nullptr))
            score = 0;
    }
    // The password goes into its global directly and is not part of the returned text; an empty
    // one overwrites an earlier value.
    SetGlobalText(state, "gPassEdit", password);
    // For the name Ann, no account and a score of 1200 this gives
    // gNameEdit="Ann";gAccountEdit="";gRemember=false;gMedalsMode=false;gEligibleScore=1200. In
    // medals mode the score is left out.
    std::string text = "gNameEdit=" + QuotedLua(name) + ";gAccountEdit=" + QuotedLua(account) +
                       ";gRemember=" + (remembered ? "true" : "false") +
                       ";gMedalsMode=" + (medalsMode ? "true" : "false");
    if (!medalsMode)
        text += ";gEligibleScore=" + std::to_string(score);
    return TString(text.c_str(), static_cast<int>(text.size()));
}

int TServerSubmit::SubmitFromLua(lua_State* state)
{
    // A refused act ends here, before any argument is read or a request is started.
    if (!PlayerActAllowed(TPlayerAct::SendToServer, "the score"))
        return 0;
    SubmitToServer(LuaBinding::TArgument<TString>::Read(state, 1),
                   LuaBinding::TArgument<TString>::Read(state, 2),
                   LuaBinding::TArgument<TString>::Read(state, 3), lua_toboolean(state, 4) != 0,
                   lua_toboolean(state, 5) != 0);
    return 0;
}

void TServerSubmit::SubmitToServer(const TString& name, const TString& account, const TString& password,
                                   bool remember, bool medalsMode)
{
    if (!m_hiscores)
        return;
    const int flags = medalsMode ? kMedalsOnly : kScoreWithMedals;
    bool started = false;
    // An account takes precedence over a name. Without one, the name is stored for the next time
    // and sent with an empty password and nothing to remember.
    if (!account.IsEmpty())
        started = m_hiscores->SubmitToServer(account, password, remember, flags);
    else
    {
        if (CGameApplication* game = GetGameApplication())
            game->GetPrefsDB()->SetString(kAnonymousName, name, kCurrentPlayer, true);
        started = m_hiscores->SubmitToServer(name, TString(), false, flags);
    }
    // Runs before the outcome is looked at, so that ShowFailure works on windows already switched
    // over.
    RunLua(*this, "SwitchModes(true)");
    if (started)
    {
        SetAnimation(kPollInterval, 1);
        return;
    }
    // Nothing was sent: the client reports the refusal as a failed request at once.
    TString errorText;
    m_hiscores->PollServer(&errorText, nullptr);
    ShowFailure(errorText);
}

bool TServerSubmit::OnMessage(TMessage* message)
{
    if (message->GetType() != TMessage::kTextEditChanged)
        return false;
    UpdateSubmitButton();
    return true;
}

void TServerSubmit::UpdateSubmitButton()
{
    const auto typed = [this](const char* editName)
    {
        const TTextEdit* edit = FindChildOfKind<TTextEdit>(*this, editName);
        return edit && !edit->GetText().IsEmpty();
    };
    const bool enable = typed("nameedit") || typed("accountedit");
    if (TButton* submit = FindChildOfKind<TButton>(*this, "submittoserver"))
    {
        if (enable)
            submit->SetFlags(submit->GetFlags() | FlagEnabled);
        else
        {
            submit->SetFlags(submit->GetFlags() & ~FlagEnabled);
            // A disabled button is also told that the pointer left, so that it does not keep its
            // hover state.
            submit->OnMouseLeave();
        }
    }
    if (TWindowManager* windows = Windows())
        windows->Invalidate();
}

bool TServerSubmit::Animate()
{
    if (!m_hiscores)
        return false;
    TString errorText;
    bool qualified = false;
    switch (m_hiscores->PollServer(&errorText, &qualified))
    {
    case TKvHiscores::Running:
        return true;
    case TKvHiscores::Failed:
        ShowFailure(errorText);
        return false;
    // Any state other than running or failed counts as success.
    default:
        break;
    }
    // Set before the dialog is popped, while this window can still be the parent for the script
    // call.
    RunLua(*this, qualified ? "gReturnValue='qualified'" : "gReturnValue='success'");
    TModalWindow* dialog = GetModalParent();
    if (dialog && Windows())
        Windows()->DoPopModal(dialog->GetIdText());
    return false;
}

void TServerSubmit::ShowFailure(const TString& errorText)
{
    // Swaps the connecting notice for the error and its OK button. Each window is optional; a
    // missing one does not hold up the others.
    if (TWindow* error = FindChild("submiterror", -1))
    {
        error->SetFlags(error->GetFlags() | FlagEnabled);
        if (error->IsKindOf(TText::ClassId()))
            static_cast<TText*>(error)->SetText(errorText);
    }
    if (TWindow* connect = FindChild("submitconnect", -1))
        connect->SetFlags(connect->GetFlags() & ~FlagEnabled);
    if (TWindow* ok = FindChild("submiterrorok", -1))
        ok->SetFlags(ok->GetFlags() | FlagEnabled);
}

} // namespace HV50
