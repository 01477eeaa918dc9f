/*
 * Supplies the global functions that window scripts call to work with windows, messages, sounds,
 * settings and movies. RegisterWindowScriptGlobals binds each C++ function to a Lua name;
 * functions with typed parameters work on converted values, while those taking a lua_State read
 * the stack themselves and return how many results they pushed. Windows are found by name in three
 * ways: under the top modal window, upwards from it through its ancestors, or under the script's
 * current parent. The lookups give null when the manager, the starting window or the named window
 * is absent, and their callers must expect that.
 */
#include "core/ui/WindowScriptGlobals.h"

#include "core/base/Log.h"
#include "core/base/Settings.h"
#include "core/files/TStringTable.h"
#include "core/render/TRenderer.h"
#include "core/render/TextureGetters.h"
#include "core/sound/TSound.h"
#include "core/ui/LuaBinding.h"
#include "core/ui/ScriptSettingAccess.h"
#include "core/ui/TButton.h"
#include "core/ui/TFlashHost.h"
#include "core/ui/TImage.h"
#include "core/ui/TLayeredWindow.h"
#include "core/ui/TLuaFunction.h"
#include "core/ui/TLuaMessageWrapper.h"
#include "core/ui/TLuaTable.h"
#include "core/ui/TMessage.h"
#include "core/ui/TModalWindow.h"
#include "core/ui/TSlider.h"
#include "core/ui/TText.h"
#include "core/ui/TWindow.h"
#include "core/ui/TWindowManager.h"
#include "core/ui/TWindowScript.h"
#include "core/ui/TWindowStyle.h"

#include <lua.hpp>

namespace HV50
{
namespace
{

using namespace LuaBinding;

// Null both without a manager and when the manager has no host, so callers test only the result.
TWindowManager::THost* Host()
{
    TWindowManager* manager = TWindowManager::Instance();
    return manager ? manager->GetHost() : nullptr;
}

TModalWindow* TopModal()
{
    TWindowManager* manager = TWindowManager::Instance();
    return manager ? manager->GetTopModal() : nullptr;
}

// The window of that name under the top modal window.
TWindow* FindByName(const TString& name)
{
    TModalWindow* top = TopModal();
    return top ? top->FindChild(name, -1) : nullptr;
}

// The first window of that name under the top modal window or under one of its ancestors.
TWindow* FindUpwards(const TString& name)
{
    // The nearest level wins: a name held both by the dialog and by a window above it in the
    // parent chain gives the dialog's.
    for (TWindow* level = TopModal(); level; level = level->GetParent())
        if (TWindow* found = level->FindChild(name, -1))
            return found;
    return nullptr;
}

// Searches from the script's current parent and not from the top modal window, so the same name
// can lead to a different window than FindByName gives.
TWindow* FindUnderParent(TWindowScript& script, const TString& name)
{
    TWindow* parent = script.GetCurrentParent();
    return parent ? parent->FindChild(name, -1) : nullptr;
}

// The window of that name under the top modal window when it is of the class; null otherwise.
template <class TClass> TClass* FindOfClass(const TString& name)
{
    TWindow* window = FindByName(name);
    // The kind check is what makes the static_cast valid. A window of another class looks the same
    // to callers as a missing one.
    return window && window->IsKindOf(TClass::ClassId()) ? static_cast<TClass*>(window) : nullptr;
}

void Invalidate()
{
    if (TWindowManager* manager = TWindowManager::Instance())
        manager->Invalidate();
}

// --- Random numbers, loaders, creation ---------------------------------------------------------

int RandRange(TWindowScript&, int a, int b)
{
    TWindowManager::THost* host = Host();
    // Without a host the first argument comes back, so RandRange(3, 9) gives 3 and the script
    // still has a number to work with.
    return host ? host->RandRange(a, b) : a;
}

double RandFloat(TWindowScript&)
{
    TWindowManager::THost* host = Host();
    return host ? host->RandFloat() : 0.0;
}

void LoaderReset(TWindowScript& script)
{
    script.ResetStartedLoaders();
}

void Load(TWindowScript& script, const TString& file, const TString& table)
{
    script.Load(file, table);
}

void Unload(TWindowScript& script, const TString& file, const TString& table)
{
    script.Unload(file, table);
}

void PostCreate(TWindowScript& script, TLuaTable* description, const TString& /*typeName*/)
{
    TWindow* parent = script.GetCurrentParent();
    if (!parent || !description)
        return;
    // The style exists only during this call and does not own the description, so PostChildrenInit
    // must not keep a reference to it.
    const TWindowStyle style(description);
    parent->PostChildrenInit(style);
}

// --- Labels and hotkeys -------------------------------------------------------------------------

TString GetLabel(TWindowScript&, const TString& name)
{
    // Failures come back as ordinary text. With no modal window the result is empty; a missing
    // window "ok" gives "ok_is_not_found", and one that is neither text nor button gives the
    // longer message at the end.
    if (!TopModal())
        return TString();
    TWindow* window = FindByName(name);
    if (!window)
        return name + "_is_not_found";
    if (window->IsKindOf(TText::ClassId()))
        return static_cast<TText*>(window)->GetText();
    if (window->IsKindOf(TButton::ClassId()))
        return static_cast<TButton*>(window)->GetLabel();
    return name + "_is_not_a_TText_window_or_TButton";
}

void SetLabel(TWindowScript&, const TString& name, const TString& text)
{
    // A text window is tried first, then a button. Any other class, or no window, leaves
    // everything as it was.
    if (TText* label = FindOfClass<TText>(name))
        label->SetText(text);
    else if (TButton* button = FindOfClass<TButton>(name))
        button->SetLabel(text);
}

void RegisterHotkey(TWindowScript&, const TString& key, const TString& button)
{
    TModalWindow* top = TopModal();
    // The hotkey belongs to the top modal window, so that window must be pushed before the call.
    // Empty keys are skipped, which lets a script pass on the key from StripKeyFromLabel even for
    // a label without a mark.
    if (!key.IsEmpty() && top)
        top->SetHotkey(key, button);
}

TString TagHotKey(TWindowScript&, const TString& key, const TString& label)
{
    if (key.IsEmpty())
        return label;
    // The last character of the key is the letter, so the "@" that StripKeyFromLabel puts in front
    // does not matter. The search ignores case and the label keeps its own: "@S" with "Reset"
    // gives "Re<u>s</u>et".
    const char32_t wanted = key.CharAt(key.Length() - 1);
    const int pos = label.FindChar(wanted, TStringFlags::CaseInsensitive, 0);
    if (pos < 0)
        return label;
    return label.Substr(0, pos) + "<u>" + label.CharAt(pos) + "</u>" + label.Substr(pos + 1);
}

// Takes the raw stack because it returns two values, the label without its first '&' and the key.
// "&Quit" gives "Quit" and "@Q".
int StripKeyFromLabel(TWindowScript&, lua_State* state)
{
    TString label = TArgument<TString>::Read(state, 1);
    const int pos = label.FindChar(U'&', 0, 0);
    if (pos < 0)
    {
        // Both results are pushed here as well, with an empty key, so the script can always unpack
        // two strings.
        lua_pushstring(state, label.c_str());
        lua_pushstring(state, "");
        return 2;
    }
    // Read before the erase, while the letter still stands one place after the '&'. A mark at the
    // very end has no letter and gives 0.
    const char32_t hotkey = pos + 1 < label.Length() ? label.CharAt(pos + 1) : U'\0';
    label.Erase(pos, 1);
    // A character past 127 gives an empty key, though its '&' is still removed. A mark at the end
    // gives a bare "@", so "Go&" returns "Go" and "@".
    const TString key = hotkey > 127 ? TString() : hotkey == U'\0' ? TString("@") : TString("@") + hotkey;
    lua_pushstring(state, label.c_str());
    lua_pushstring(state, key.c_str());
    return 2;
}

// --- Windows by name ----------------------------------------------------------------------------

void SetBitmap(TWindowScript&, const TString& name, const TString& image, float scale)
{
    // The texture is requested only once the image window has been found.
    if (TImage* window = FindOfClass<TImage>(name))
        window->SetTexture(GetTexture(image), scale);
}

void SetPosition(TWindowScript&, const TString& name, int x, int y)
{
    TWindow* window = FindByName(name);
    if (!window)
        return;
    TWindow* parent = window->GetParent();
    // The sizes are local copies for ResolveAxis to work with. Only x and y are applied
    // afterwards, so this call never resizes the window.
    int width = window->GetWidth();
    int height = window->GetHeight();
    TWindow::ResolveAxis(x, width, parent != nullptr, parent ? parent->GetWidth() : 0, false, false);
    TWindow::ResolveAxis(y, height, parent != nullptr, parent ? parent->GetHeight() : 0, false, false);
    window->SetPosition(x, y);
}

void PlaySound(TWindowScript&, const TString& name)
{
    if (const std::shared_ptr<TSound> sound = TSound::GetSound(name, false))
        sound->CreateInstance(false, 0.0f);
}

int SetCommand(TWindowScript&, lua_State* state)
{
    const TString name = TArgument<TString>::Read(state, 1);
    // The TLuaFunction constructor is given only the state, so the function must be on top of the
    // stack. Copying argument 2 there also covers a script that passes further arguments.
    lua_pushvalue(state, 2);
    // Wrapped before the button is looked up; when there is no such button, the unique_ptr
    // releases the wrapper on return.
    auto function = std::make_unique<TLuaFunction>(state);
    if (TButton* button = FindOfClass<TButton>(name))
        button->SetAction(new TButton::LuaAction(std::move(function)));
    return 0;
}

void SetWindowName(TWindowScript& script, const TString& name)
{
    // Renames the script's current parent. The argument is the new name, not one to search for.
    if (TWindow* parent = script.GetCurrentParent())
        parent->SetName(name);
}

void FillRect(TWindowScript&, TLuaTable* rect, TLuaTable* colour)
{
    if (!rect || !colour)
        return;
    // Elements are counted from 1, as Lua does, and a missing one is 0. The same holds for the
    // colour, so leaving out its fourth element gives 0 there.
    TRect area{static_cast<int>(rect->GetNumberAt(1, 0)), static_cast<int>(rect->GetNumberAt(2, 0)),
               static_cast<int>(rect->GetNumberAt(3, 0)), static_cast<int>(rect->GetNumberAt(4, 0))};
    TWindowManager* manager = TWindowManager::Instance();
    // The area is in screen coordinates and is cut to the root window. Without a root it is used
    // as given.
    if (TWindow* root = manager ? manager->GetRootWindow() : nullptr)
        area = TRect::Intersect(area, root->GetScreenRect());
    const TColor fill(
        static_cast<float>(colour->GetNumberAt(1, 0)), static_cast<float>(colour->GetNumberAt(2, 0)),
        static_cast<float>(colour->GetNumberAt(3, 0)), static_cast<float>(colour->GetNumberAt(4, 0)));
    TRenderer& renderer = TRenderer::GetInstance();
    // Push and pop must stay paired around the fill, or later drawing would inherit this clip
    // rectangle.
    renderer.PushClipRect(area);
    renderer.FillRect(area, fill);
    renderer.PopClipRect();
}

double GetTimer(TWindowScript&)
{
    TWindowManager::THost* host = Host();
    return host ? host->GetTimer() : 0.0;
}

// A setting kept from scripts reads as a missing one.
TString GetConfig(const TString& key, const TString& defaultValue)
{
    return ScriptMayReadSetting(key) ? GetSetting(key, defaultValue) : defaultValue;
}

bool IsEnabled(const TString& key)
{
    // A setting kept from scripts answers false, just as one that is switched off does.
    return ScriptMayReadSetting(key) && GetSettingBool(key);
}

void DoSelectLayer(TWindowScript& script, int index)
{
    TWindow* parent = script.GetCurrentParent();
    // The class check guards the cast; under any other kind of parent the call does nothing. The
    // index is handed on as it came.
    if (parent && parent->IsKindOf(TLayeredWindow::ClassId()))
        static_cast<TLayeredWindow*>(parent)->SetLayer(index);
}

bool SetWindowVisible(TWindowScript&, const TString& name, bool visible)
{
    // Searches the ancestors too, so a dialog can show or hide a window of the page beneath it.
    // The result tells the script whether the name was found.
    TWindow* window = FindUpwards(name);
    if (!window)
        return false;
    const std::uint32_t flags = window->GetFlags();
    window->SetFlags(visible ? flags | TWindow::FlagVisible
                             : flags & ~static_cast<std::uint32_t>(TWindow::FlagVisible));
    // Hiding a button takes it from under the pointer without the mouse moving, so it is told of
    // the leave here.
    if (!visible && window->IsKindOf(TButton::ClassId()))
        window->OnMouseLeave();
    Invalidate();
    return true;
}

bool GetButtonToggleState(TWindowScript&, const TString& name)
{
    TWindow* window = FindUpwards(name);
    // Judges only the nearest window of that name. If that one is not a button the answer is
    // false, even when a level further up has a button so named.
    return window && window->IsKindOf(TButton::ClassId()) && static_cast<TButton*>(window)->IsOn();
}

void SetButtonToggleState(TWindowScript&, const TString& name, bool state)
{
    // Every level may hold a button of that name; each one found is set.
    for (TWindow* level = TopModal(); level; level = level->GetParent())
    {
        // A window of that name which is not a button is passed over, and the walk goes on to the
        // next level.
        TWindow* window = level->FindChild(name, -1);
        if (window && window->IsKindOf(TButton::ClassId()))
            static_cast<TButton*>(window)->SetToggleState(state);
    }
}

// The messages of a slider carry only its name; the value text of a dialog reads the value here.
double GetSliderValue(TWindowScript&, const TString& name)
{
    TSlider* slider = FindOfClass<TSlider>(name);
    // Zero stands for a missing slider as well as for a real value of 0.
    return slider ? slider->GetValue() : 0.0;
}

void PopWindow(TWindowScript& script)
{
    script.PopWindow();
}

void RealSetFocus(TWindowScript& script, const TString& name)
{
    // The lookup result is passed on unchecked, so an unknown name calls SetFocus with null.
    if (TWindowManager* manager = TWindowManager::Instance())
        manager->SetFocus(FindUnderParent(script, name));
}

void StringToClipboard(TWindowScript&, const TString& text)
{
    TWindowManager::THost* host = Host();
    // The permission is asked for only when there is a host to carry out the write, and it is
    // given the text itself.
    if (host && PlayerActAllowed(TPlayerAct::WriteClipboard, text))
        host->StringToClipboard(text);
}

void UpdateWindow(TWindowScript&)
{
    Invalidate();
}

// --- Modal windows ------------------------------------------------------------------------------

TString PushModal(TWindowScript&, const TString& name)
{
    TWindowManager* manager = TWindowManager::Instance();
    if (!manager)
        return TString();
    // The name is set before the push, so the manager receives a window that already has it. The
    // returned id text is of the kind CreateCloseMessage puts into its message.
    auto* window = new TModalWindow();
    window->SetName(name);
    manager->PushModal(window);
    return window->GetIdText();
}

void ClearModalChildren(TWindowScript&)
{
    TModalWindow* top = TopModal();
    if (!top)
        return;
    // The window's tasks are deleted before its children, so none is left to act on a child that
    // is gone. The modal window itself stays in place, emptied, with size and position back at 0.
    top->DeleteAllTasks();
    top->DeleteChildren();
    top->SetSize(0, 0);
    top->SetPosition(0, 0);
}

int GetWindowDepth(TWindowScript&)
{
    int depth = 0;
    // Counts the top modal window and each ancestor. A modal directly under a parentless root
    // gives 2, and no modal at all gives 0.
    for (TWindow* level = TopModal(); level; level = level->GetParent())
        ++depth;
    return depth;
}

void DoPopModal(TWindowScript&, const TString& name)
{
    if (TWindowManager* manager = TWindowManager::Instance())
        manager->DoPopModal(name);
}

// --- Messages -----------------------------------------------------------------------------------

int HandleGetMessage(TWindowScript& script, lua_State* state)
{
    // The script object reads the arguments and pushes the results itself; the returned number is
    // its count of results for Lua.
    return script.HandleGetMessage(state);
}

int GenericCreate(TWindowScript& script, lua_State* state)
{
    return script.GenericCreate(state);
}

TMessage* CreateNamedMessage(int type, const TString& name)
{
    return new TMessage(type, name);
}

TMessage* CreateCloseMessage(TWindowScript& script)
{
    TWindow* parent = script.GetCurrentParent();
    // The close message carries the id text of the script's current parent, or an empty text when
    // there is none.
    return new TMessage(TMessage::kCloseWindow, parent ? parent->GetIdText() : TString());
}

void Post(lua_State* state, bool fromParent)
{
    // Leaves exactly one value on the stack for the wrapper: further arguments are dropped and a
    // missing one becomes nil.
    lua_settop(state, 1);
    // Queued, the message is on the scripts' memory account; past the budget it is not posted
    // (and the script is stopped).
    TScriptHeldBytes kept = TScriptHeldBytes::TakeForCaller(sizeof(TLuaMessageWrapper));
    if (kept.IsEmpty())
        return;
    // The held bytes move into the message, so they stay on the account for as long as the message
    // keeps them.
    auto* message = new TLuaMessageWrapper(state, std::move(kept));
    TWindowManager* manager = TWindowManager::Instance();
    if (!manager)
    {
        Log("PostMessage: no window manager takes the message");
        // Without a manager nobody takes the message over, so it has to be deleted here.
        delete message;
        return;
    }
    if (fromParent)
    {
        TModalWindow* top = manager->GetTopModal();
        // The sender has to be set before posting, because the message is in the manager's hands
        // afterwards. It is null when there is no modal window or the modal has no parent.
        message->SetSender(top ? top->GetParent() : nullptr);
    }
    manager->PostMessage(message);
}

int PostMessage(TWindowScript&, lua_State* state)
{
    Post(state, false);
    return 0;
}

int PostMessageToParent(TWindowScript&, lua_State* state)
{
    Post(state, true);
    return 0;
}

TString GetString(TWindowScript&, const TString& id, const TString& a1, const TString& a2, const TString& a3,
                  const TString& a4, const TString& a5)
{
    // A leading '#' marks literal text: "#Score" gives "Score" without a table lookup, and the
    // other arguments are ignored.
    if (id.CharAt(0) == U'#')
        return id.Substr(1);
    TWindowManager::THost* host = Host();
    TStringTable* table = host ? host->GetStringTable() : nullptr;
    // Without a string table the id itself is returned, so the script still has something to show.
    return table ? table->GetString(id, a1, a2, a3, a4, a5) : id;
}

// --- Movies -------------------------------------------------------------------------------------

bool StartMovie(TWindowScript& script, const TString& movie, bool translate, bool allowInput)
{
    return script.StartMovie(movie, translate, allowInput);
}

bool IsMoviePlaying(TWindowScript& script)
{
    const TFlashHost* host = script.GetMovieHost();
    return host && host->IsPlaying();
}

bool IsMovieReady(TWindowScript& script)
{
    // Needs only a movie host to exist, whereas IsMoviePlaying also needs that host to be playing.
    return script.GetMovieHost() != nullptr;
}

void StopMovie(TWindowScript& script)
{
    script.StopMovie();
}

TString GetMovieVariable(TWindowScript& script, const TString& name, const TString& defaultValue)
{
    const TFlashHost* host = script.GetMovieHost();
    // The default also covers a host that exists but is not playing.
    return host && host->IsPlaying() ? host->GetVariable(name, defaultValue) : defaultValue;
}

bool SetMovieVariable(TWindowScript& script, const TString& name, const TString& value)
{
    TFlashHost* host = script.GetMovieHost();
    // False tells the script that the value was not set; it is not kept for a later movie.
    if (!host || !host->IsPlaying())
        return false;
    host->SetVariable(name, value);
    return true;
}

bool ImageLoaded(TWindowScript&, const TString& name)
{
    const TImage* image = FindOfClass<TImage>(name);
    // False for a missing window, for one that is not an image, and for an image without a
    // texture.
    return image && image->GetTexture();
}

void DestroyWindow(TWindowScript& script, const TString& name)
{
    TWindow* window = FindUnderParent(script, name);
    TWindow* parent = window ? window->GetParent() : nullptr;
    TWindowManager* manager = TWindowManager::Instance();
    // Both are checked before anything is changed: without a manager, a window already taken from
    // its parent would have nobody to destroy it.
    if (!parent || !manager)
        return;
    // Detached first, so the parent no longer holds the window when the manager comes to destroy
    // it.
    parent->RemoveChild(window);
    manager->SafeDestroyWindow(window);
}

void DoFitToChildren(TWindowScript& script)
{
    // Fits the current parent to the children it has at this moment, so a script calls it after
    // creating them.
    if (TWindow* parent = script.GetCurrentParent())
        parent->FitToChildren();
}

} // namespace

// Several Lua names differ from the C++ ones, such as _Load for Load, and scripts depend on the
// quoted name. The operations are bound with a plain pointer to the script object, which must
// therefore outlive their use from this state.
void RegisterWindowScriptGlobals(lua_State* state, TWindowScript& script)
{
    TWindowScript* s = &script;
    BindOperation<&RandRange>(state, "RandRange", s);
    BindOperation<&RandFloat>(state, "RandFloat", s);
    BindOperation<&LoaderReset>(state, "LoaderReset", s);
    BindOperation<&Load>(state, "_Load", s);
    BindOperation<&Unload>(state, "_Unload", s);
    BindOperation<&PostCreate>(state, "PostCreate", s);
    BindOperation<&GetLabel>(state, "GetLabel", s);
    BindOperation<&SetLabel>(state, "SetLabel", s);
    BindOperation<&RegisterHotkey>(state, "_RegisterHotkey", s);
    BindOperation<&TagHotKey>(state, "TagHotKey", s);
    BindOperation<&SetBitmap>(state, "_SetBitmap", s);
    BindOperation<&SetPosition>(state, "SetPosition", s);
    BindOperation<&PlaySound>(state, "PlaySound", s);
    BindOperation<&SetCommand>(state, "SetCommand", s);
    BindOperation<&StripKeyFromLabel>(state, "StripKeyFromLabel", s);
    BindOperation<&SetWindowName>(state, "SetWindowName", s);
    BindOperation<&FillRect>(state, "FillRect", s);
    BindOperation<&GetTimer>(state, "GetTimer", s);
    // These functions take no TWindowScript, so they are bound without the pointer, as
    // CreateNamedMessage is further down.
    BindFunction<&GetConfig>(state, "GetConfig");
    BindFunction<&IsEnabled>(state, "IsEnabled");
    BindOperation<&DoSelectLayer>(state, "DoSelectLayer", s);
    BindOperation<&SetWindowVisible>(state, "SetWindowVisible", s);
    BindOperation<&GetButtonToggleState>(state, "GetButtonToggleState", s);
    BindOperation<&SetButtonToggleState>(state, "SetButtonToggleState", s);
    BindOperation<&GetSliderValue>(state, "GetSliderValue", s);
    BindOperation<&PopWindow>(state, "PopWindow", s);
    BindOperation<&RealSetFocus>(state, "RealSetFocus", s);
    BindOperation<&StringToClipboard>(state, "StringToClipboard", s);
    BindOperation<&UpdateWindow>(state, "UpdateWindow", s);
    BindOperation<&PushModal>(state, "PushModal", s);
    BindOperation<&ClearModalChildren>(state, "ClearModalChildren", s);
    BindOperation<&GetWindowDepth>(state, "GetWindowDepth", s);
    BindOperation<&DoPopModal>(state, "DoPopModal", s);
    BindOperation<&HandleGetMessage>(state, "HandleGetMessage", s);
    BindOperation<&GenericCreate>(state, "GenericCreate", s);
    BindFunction<&CreateNamedMessage>(state, "CreateNamedMessage");
    BindOperation<&CreateCloseMessage>(state, "CreateCloseMessage", s);
    BindOperation<&PostMessage>(state, "PostMessage", s);
    BindOperation<&PostMessageToParent>(state, "PostMessageToParent", s);
    BindOperation<&GetString>(state, "_GetString", s);
    BindOperation<&StartMovie>(state, "_StartMovie", s);
    BindOperation<&IsMoviePlaying>(state, "_IsMoviePlaying", s);
    BindOperation<&IsMovieReady>(state, "IsMovieReady", s);
    BindOperation<&StopMovie>(state, "StopMovie", s);
    BindOperation<&GetMovieVariable>(state, "_GetMovieVariable", s);
    BindOperation<&SetMovieVariable>(state, "_SetMovieVariable", s);
    BindOperation<&ImageLoaded>(state, "ImageLoaded", s);
    BindOperation<&DestroyWindow>(state, "DestroyWindow", s);
    BindOperation<&DoFitToChildren>(state, "DoFitToChildren", s);
}

} // namespace HV50
