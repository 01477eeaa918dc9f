/*
 * Connects the Lua scripts of the user interface to the engine's windows, messages, movie and
 * asset loaders. A registered type name becomes a Lua constructor; GenericCreate later turns the
 * description it marked into a window, and AddWindow hangs that window under the back of the
 * creation stack and makes it the next parent. Messages and injected functions go straight into
 * the script's coroutine while it waits in HandleGetMessage, and into global queue tables
 * otherwise. The wait state decides between the two: HandleGetMessage sets it just before
 * yielding, and Resume resets it before the coroutine runs on.
 */
#include "core/ui/TWindowScript.h"

#include "core/base/Log.h"
#include "core/ui/BuiltInScripts.h"
#include "core/ui/LuaBinding.h"
#include "core/ui/LuaMessageUserdata.h"
#include "core/ui/LuaRawGlobals.h"
#include "core/ui/TAssetLoader.h"
#include "core/ui/TButton.h"
#include "core/ui/TFlashHost.h"
#include "core/ui/TImage.h"
#include "core/ui/TLuaFunction.h"
#include "core/ui/TLuaMessageWrapper.h"
#include "core/ui/TLuaTable.h"
#include "core/ui/TMessage.h"
#include "core/ui/TSlider.h"
#include "core/ui/TText.h"
#include "core/ui/TTextEdit.h"
#include "core/ui/TWindow.h"
#include "core/ui/TWindowManager.h"
#include "core/ui/TWindowStyle.h"
#include "core/ui/WindowScriptGlobals.h"

#include <cstring>
#include <lua.hpp>

namespace HV50
{
namespace
{

// Registry key, by address, of the factory of window-type constructors.
char g_typeFactoryKey;

// Given a type name, makes the Lua constructor of that type: it calls the hook Creating, marks
// the description with the type name and returns the creation step that DoWindow runs. The name
// travels as a value, so no name can change what the text does.
constexpr char TypeFactorySource[] = "local name = ...\n"
                                     "return function(t)\n"
                                     "  Creating(name, t)\n"
                                     "  t.typename = name\n"
                                     "  return function() DoWindow(t) end\n"
                                     "end\n";

void SetGlobalNumber(lua_State* state, const char* name, int value)
{
    lua_pushnumber(state, value);
    SetGlobalRaw(state, name);
}

// A chunk that does not load is skipped; one that fails part-way keeps what it defined.
void RunWindowSystemScript(lua_State* main)
{
    const std::string_view source = WindowSystemSource();
    if (luaL_loadbuffer(main, source.data(), source.size(), WindowSystemChunkName) != 0)
    {
        Log(TString::Printf("TWindowScript: the window system script does not load: %s",
                            lua_tostring(main, -1)));
        // The error message is the one value a failed load leaves, so this pop balances the main
        // stack.
        lua_pop(main, 1);
        return;
    }
    if (lua_pcall(main, 0, 0, 0) != 0)
    {
        Log(TString::Printf("TWindowScript: the window system script failed: %s", lua_tostring(main, -1)));
        lua_pop(main, 1);
    }
}

// Fails the call with the reason, named by the innermost frame of the script's own code: the
// window system's functions (Pause, WaitForMessage, DoModal) are skipped, so the line is the one
// the script wrote.
int RefuseWait(lua_State* state, const char* reason)
{
    lua_Debug frame;
    // Level 0 is the C function now running, which has no script line, so the search begins at its
    // caller.
    for (int level = 1; lua_getstack(state, level, &frame) != 0; ++level)
    {
        // C functions report line -1. The source compares equal to the chunk name because
        // luaL_loadbuffer was given that same name.
        if (lua_getinfo(state, "Sl", &frame) == 0 || frame.currentline <= 0 ||
            std::strcmp(frame.source, WindowSystemChunkName) == 0)
            continue;
        lua_pushfstring(state, "%s:%d: %s", frame.short_src, frame.currentline, reason);
        return lua_error(state);
    }
    // No frame qualified, so the reason goes out without a position.
    lua_pushstring(state, reason);
    return lua_error(state);
}

} // namespace

TWindowScript::TWindowScript(lua_State* state) : TScript(state)
{
    lua_State* main = MainStateOf(GetState());
    RegisterWindowScriptGlobals(main, *this);
    // The key goes on the stack before the chunk because lua_rawset expects the value on top and
    // the key below it. For the same reason the failure branch pops two values, the error message
    // and this key.
    lua_pushlightuserdata(main, &g_typeFactoryKey);
    // The size leaves out the literal's terminating zero, which is not Lua text.
    if (luaL_loadbuffer(main, TypeFactorySource, sizeof TypeFactorySource - 1, "window type factory") != 0)
    {
        Log(TString::Printf("TWindowScript: the window type factory does not load: %s",
                            lua_tostring(main, -1)));
        lua_pop(main, 2);
    }
    else
    {
        // Stores the compiled chunk without running it; RegisterWindowType runs it once per type
        // name.
        lua_rawset(main, LUA_REGISTRYINDEX);
    }
    // Registrations have to follow the store above, since each one fetches the factory from the
    // registry.
    RegisterWindowType("Slider", &TSlider::Create);
    RegisterWindowType("Bitmap", &TImage::Create);
    RegisterWindowType("Button", &TButton::Create);
    RegisterWindowType("Text", &TText::Create);
    RegisterWindowType("TextEdit", &TTextEdit::Create);
    RegisterWindowType("Window", &TWindow::Create);
    RegisterMessageMetatable(main);
    // Runs last, so the script finds the globals, type constructors and message metatable already
    // set up.
    RunWindowSystemScript(main);
}

TWindowScript::~TWindowScript()
{
    // The manager forgets its script only if it is this one; another script attached to it stays.
    if (TWindowManager* manager = TWindowManager::Instance(); manager && manager->GetWindowScript() == this)
        manager->ForgetWindowScript();
    StopMovie();
    // A full collection runs the finalizers of unreachable userdata while the loaders still exist;
    // they are cleared only afterwards.
    lua_gc(MainStateOf(GetState()), LUA_GCCOLLECT, 0);
    m_loaders.clear();
    m_retiredLoaders.clear();
}

void TWindowScript::OnQuitRequest()
{
    StopMovie();
}

bool TWindowScript::StartMovie(const TString& movie, bool translate, bool allowInput)
{
    // Tested before StopMovie, so an empty name leaves a movie that is already playing untouched.
    if (movie.IsEmpty())
        return false;
    StopMovie();
    m_movieHost = std::make_unique<TFlashHost>(movie);
    if (m_movieHost->Play(translate, allowInput))
        return true;
    // Without this, GetMovieHost would go on returning a host that never started.
    m_movieHost.reset();
    return false;
}

void TWindowScript::StopMovie()
{
    // Callers need not check for a movie first: a second stop in a row ends here.
    if (!m_movieHost)
        return;
    m_movieHost->Stop();
    m_movieHost.reset();
}

void TWindowScript::RegisterWindowType(const TString& name, TCreateFunction create)
{
    // The C++ side is set first and stays even when making the Lua constructor fails below.
    m_windowTypes[name] = create;
    lua_State* main = MainStateOf(GetState());
    lua_pushlightuserdata(main, &g_typeFactoryKey);
    lua_rawget(main, LUA_REGISTRYINDEX);
    lua_pushstring(main, name.c_str());
    // If the factory did not load, the registry gives nil here and the call fails with a logged
    // error instead of raising one.
    if (lua_pcall(main, 1, 1, 0) != 0)
    {
        Log(TString::Printf("TWindowScript::RegisterWindowType %s: %s", name.c_str(),
                            lua_tostring(main, -1)));
        lua_pop(main, 1);
        return;
    }
    SetGlobalRaw(main, name.c_str());
}

TWindowScript::TCreateFunction TWindowScript::FindWindowType(const TString& name) const
{
    const auto it = m_windowTypes.find(name);
    return it == m_windowTypes.end() ? nullptr : it->second;
}

TWindow* TWindowScript::CreateWindowOfType(const TString& typeName)
{
    // An unregistered name passes a null create function on; a null window, whatever its reason,
    // ends in the placeholder below.
    TWindow* window = TWindow::CreateWindowFromType(FindWindowType(typeName));
    if (window)
        return window;
    // Its place in the tree still holds the description's name and children.
    Log(TString::Printf("unknown window type %s", typeName.c_str()));
    return new TWindow();
}

int TWindowScript::GenericCreate(lua_State* state)
{
    // Leaves exactly one value on the stack: extra arguments are dropped, and a missing one
    // becomes nil.
    lua_settop(state, 1);
    TLuaTable description(state);
    const TWindowStyle style(&description);
    // The type's constructor wrote this field. A description without it takes the name from the
    // style chain, or an empty one if no style has it.
    const TString typeName = style.GetString("typename", TString());
    TWindow* window = CreateWindowOfType(typeName);
    window->SetFlags(window->GetFlags() | TWindow::FlagInitPending | TWindow::FlagPostChildrenInitPending);
    // AddWindow may delete the window, so the pointer must not be used after this call.
    AddWindow(window, description);
    return 0;
}

bool TWindowScript::AddWindow(TWindow* window, TLuaTable& description)
{
    TWindow* parent = GetCurrentParent();
    if (!parent)
    {
        Log(TString::Printf("TWindowScript::AddWindow: no parent for the window %s", window->GetClassName()));
        // AddWindow owns the window from the moment it is called, so it deletes it here; the
        // creation stack is unchanged.
        delete window;
        return false;
    }
    if (!parent->AddChild(window, true))
    {
        // The parent handed the refused window to the window manager, which deletes it at the
        // next safe point; a plain window takes its place.
        constexpr std::uint32_t pending = TWindow::FlagInitPending | TWindow::FlagPostChildrenInitPending;
        // The placeholder takes over both pending marks, so the refused window must not keep them
        // while it awaits deletion.
        window->SetFlags(window->GetFlags() & ~pending);
        auto* placeholder = new TWindow();
        placeholder->SetFlags(placeholder->GetFlags() | pending);
        AddWindow(placeholder, description);
        // By now the placeholder is the current parent, so false does not mean that nothing was
        // pushed.
        return false;
    }
    const TWindowStyle style(&description);
    window->Init(style);
    // From here on, new windows become children of this one until PopWindow takes it off.
    PushParent(window);
    lua_State* main = MainStateOf(GetState());
    // Read after Init, which has the style to work from. The two globals describe the window added
    // last; PopWindow does not put back the parent's size.
    SetGlobalNumber(main, "gDialogWidth", window->GetWidth());
    SetGlobalNumber(main, "gDialogHeight", window->GetHeight());
    return true;
}

void TWindowScript::SetCreationRoot(TWindow* window)
{
    // With a null root GetCurrentParent gives null, and AddWindow then deletes what it is handed.
    m_creationStack.clear();
    m_creationStack.push_back(window);
}

void TWindowScript::PopWindow()
{
    // The root stays: popping [root, A] leaves [root], and popping again changes nothing.
    if (m_creationStack.size() >= 2)
        m_creationStack.pop_back();
}

TWindow* TWindowScript::GetCurrentParent() const
{
    return m_creationStack.empty() ? nullptr : m_creationStack.back();
}

void TWindowScript::PushMessageValue(lua_State* state, TMessage* message)
{
    if (!message)
    {
        // The script still gets a message as first value, so a command always arrives as the
        // second.
        PushMessage(state, new TMessage(TMessage::kCommandOnly));
        return;
    }
    if (message->IsKindOf(TLuaMessageWrapper::ClassId()))
    {
        static_cast<TLuaMessageWrapper*>(message)->PushUserdata(state);
        delete message;
        return;
    }
    PushMessage(state, message);
}

void TWindowScript::OnScriptMessage(TMessage* message, TLuaFunction* command)
{
    // All three must hold: a coroutine that is being resumed, or that yielded elsewhere, would not
    // take these values as a message.
    if (IsSuspended() && !IsResuming() && m_waitState == kWaitForMessage)
    {
        lua_State* state = GetState();
        PushMessageValue(state, message);
        if (command)
            command->Push(state);
        // The pushed values become the results of HandleGetMessage in the script. Anything but a
        // yield means the coroutine finished or failed, so nothing waits any more.
        if (Resume(command ? 2 : 1) != LUA_YIELD)
            m_waitState = kWaitEnded;
        return;
    }
    lua_State* main = MainStateOf(GetState());
    if (message)
    {
        PushMessageValue(main, message);
        AppendToQueue("gMessageQueue");
    }
    if (command)
    {
        command->Push(main);
        AppendToQueue("gCommandQueue");
    }
}

void TWindowScript::AppendToQueue(const char* queue)
{
    lua_State* main = MainStateOf(GetState());
    // Expects the new value on top of the main stack and consumes it.
    GetGlobalRaw(main, queue);
    if (!lua_istable(main, -1))
    {
        if (!lua_isnil(main, -1))
            Log(TString::Printf("TWindowScript: %s is a %s, not a table; it starts again empty", queue,
                                luaL_typename(main, -1)));
        lua_pop(main, 1);
        lua_newtable(main);
        // SetGlobalRaw uses up one reference; the copy keeps the table on the stack for the
        // append.
        lua_pushvalue(main, -1);
        SetGlobalRaw(main, queue);
    }
    // Turns [value, queue] into [queue, value], as lua_rawseti needs. A queue of two entries gets
    // the value at index 3.
    lua_insert(main, -2);
    lua_rawseti(main, -2, static_cast<int>(lua_objlen(main, -2)) + 1);
    lua_pop(main, 1);
}

int TWindowScript::HandleGetMessage(lua_State* state)
{
    if (m_noWaitDepth > 0)
        return RefuseWait(state, "HandleGetMessage: this code cannot wait: it runs to its end at once, as a key "
                                 "frame's code does");
    // lua_pushthread returns 1 only for the main thread, which cannot yield; it pushes the thread
    // either way, hence a pop on both paths.
    if (lua_pushthread(state))
    {
        lua_pop(state, 1);
        Log("HandleGetMessage: called outside a coroutine, there is nothing to wait in");
        return 0;
    }
    lua_pop(state, 1);
    // Messages resume only the coroutine the script runs as; the wait state is that one's.
    if (state != GetState())
        return RefuseWait(state, "HandleGetMessage: a coroutine the script made cannot wait for messages: no "
                                 "message ever resumes it");
    // An argument of 1500 sets a 1500 ms interval. With no argument the timer is stopped, so it
    // cannot end the wait.
    if (lua_gettop(state) == 1)
        SetInterval(LuaBinding::TArgument<int>::Read(state, 1), 1);
    else
        Stop();
    // Must be set before the yield: Resume reads it afterwards to tell this wait from a plain
    // yield.
    m_waitState = kWaitForMessage;
    GetGlobalRaw(state, "gYieldResult");
    return lua_yield(state, 1);
}

std::optional<int> TWindowScript::InjectFunction()
{
    lua_State* state = GetState();
    if (m_noWaitDepth > 0)
    {
        // A declined function is still removed from the stack; the empty result tells the caller
        // so.
        lua_pop(state, 1);
        return std::nullopt;
    }
    if (m_waitState == kWaitForMessage && IsSuspended() && !IsResuming())
        return HandToWait(state);
    // AppendToQueue takes its value from the main stack.
    lua_xmove(state, MainStateOf(state), 1);
    AppendToQueue("gCommandQueue");
    return 0;
}

std::optional<int> TWindowScript::HandToWait(lua_State* coroutine)
{
    // The coroutine stays anchored on the main stack until its error message is taken.
    lua_State* main = MainStateOf(coroutine);
    lua_pushthread(coroutine);
    lua_xmove(coroutine, main, 1);
    // An absolute index, still right for the removal below whatever the resume does above it.
    const int anchor = lua_gettop(main);
    // Puts nil under the function, so HandleGetMessage returns no message and the function as
    // command.
    lua_pushnil(coroutine);
    lua_insert(coroutine, -2);
    const int result = Resume(2);
    std::optional<int> taken;
    if (result == LUA_YIELD)
        taken = 0;
    else if (result != 0)
    {
        // The function failed in the coroutine (logged there): that failure is the call's, and
        // running the function again would repeat what it did before it failed.
        lua_xmove(coroutine, GetState(), 1);
        taken = result;
    }
    // A coroutine that ended without waiting again may have left the function unrun.
    lua_remove(main, anchor);
    // Zero means taken, an error status means it failed in the coroutine, and empty leaves the
    // function to the caller.
    return taken;
}

int TWindowScript::Resume(int nargs)
{
    // Clears an earlier kWaitForMessage, so finding that value after the yield proves that this
    // run called HandleGetMessage.
    if (m_waitState != kWaitEnded)
        m_waitState = kWaitRunning;
    const int result = TScript::Resume(nargs);
    if (result != LUA_YIELD)
        return result;
    lua_State* main = MainStateOf(GetState());
    GetGlobalRaw(main, "gDeferredCommand");
    if (lua_isfunction(main, -1))
    {
        // Runs outside the coroutine; its result comes back from the coroutine's yield.
        lua_pushnil(main);
        // Cleared before the call, so the command runs once and may itself set a new one.
        SetGlobalRaw(main, "gDeferredCommand");
        CallProtected(main, 0, 1);
        lua_xmove(main, GetState(), 1);
        // The command's result becomes what the yield returns in the script. The recursion goes on
        // until a yield leaves no deferred command.
        return Resume(1);
    }
    lua_pop(main, 1);
    // A script that yields by itself is still kWaitRunning here and gets a zero interval; a
    // HandleGetMessage wait keeps its own timer.
    if (m_waitState != kWaitForMessage && IsSuspended())
        SetInterval(0, 1);
    return LUA_YIELD;
}

std::uint8_t TWindowScript::SetLabelTranslation(std::uint8_t on)
{
    // Returning the old value lets a caller restore it later.
    const std::uint8_t previous = m_labelTranslation;
    m_labelTranslation = on;
    return previous;
}

void TWindowScript::Load(const TString& file, const TString& table)
{
    const TString key = file + ":" + table;
    // The first use of a key inserts an empty pointer, filled below. Loading the same file and
    // table again reuses the loader and starts it again.
    std::unique_ptr<TAssetLoader>& loader = m_loaders[key];
    if (!loader)
    {
        loader = std::make_unique<TAssetLoader>();
        // A plain pointer without ownership: m_loaders owns the loader, and m_retiredLoaders does
        // after Unload.
        m_startedLoaders.push_back(loader.get());
    }
    loader->RegisterScript(file, table);
    loader->Start();
}

void TWindowScript::Unload(const TString& file, const TString& table)
{
    // The loader stays alive with its assets: a started-loader entry may still name it.
    const auto it = m_loaders.find(file + ":" + table);
    if (it != m_loaders.end())
        m_retiredLoaders.push_back(std::move(it->second));
    // Drops the emptied entry, so a later Load of the same key makes a new loader.
    m_loaders.erase(file + ":" + table);
}

TAssetLoader* TWindowScript::FindLoader(const TString& key) const
{
    const auto it = m_loaders.find(key);
    return it == m_loaders.end() ? nullptr : it->second.get();
}

} // namespace HV50
