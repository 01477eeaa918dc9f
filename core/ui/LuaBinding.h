#pragma once

#include "core/base/TString.h"
#include "core/ui/LuaMessageUserdata.h"
#include "core/ui/LuaRawGlobals.h"
#include "core/ui/ScriptCallDepth.h"
#include "core/ui/ScriptKeepLimits.h"
#include "core/ui/TLuaTable.h"

#include <climits>
#include <cmath>
#include <lua.hpp>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>

// Engine operations as Lua globals. Each global is a native closure whose thunk is generated
// from the operation's signature: it reads the Lua arguments from index 1 on, converts each to
// the parameter's type, calls the operation and pushes its result.
//
//   text (TString)      a string or number; any other value gives the empty text; a text
//                       longer than ScriptKeepLimits::TextBytes fails the call
//   number (int, float) lua_tonumber, missing gives 0; int truncates toward zero
//   flag (bool)         a boolean itself, a number unless 0, nil false
//   table (TLuaTable*)  the value anchored by a new TLuaTable that the script deletes at the
//                       start of its next outermost call; null when the state has no script
// Results: text as a string, numbers as numbers, bool as a boolean, TMessage* as message
// userdata (ownership passes to Lua); void pushes nothing.
//
// An operation of an object is a member function or a free function taking the object as its
// first parameter; the object travels as the closure's light-userdata upvalue. A raw operation
// takes the lua_State itself (after the object) and returns its own result count.
//
// Every engine function a script calls enters a level of the script call depth for its life
// (TScriptCallDepth), so that a script nesting calls through it (a table whose __index calls it
// again, a callback it is handed) fails with a script error before the C stack runs out. The
// thunks do so; a lua_CFunction that is pushed by hand is pushed as Counted<&Function>. Only a
// __gc stays plain: the collector runs it, where no error may be raised, and it calls no script.

namespace HV50
{

class TMessage;

namespace LuaBinding
{

template <typename T> struct TArgument;

template <> struct TArgument<TString>
{
    static TString Read(lua_State* state, int index)
    {
        const int type = lua_type(state, index);
        if (type != LUA_TSTRING && type != LUA_TNUMBER)
            return TString();
        size_t length = 0;
        const char* text = lua_tolstring(state, index, &length);
        if (length > ScriptKeepLimits::TextBytes)
            ScriptKeepLimits::RaiseTooLarge(state, "a text of", length, ScriptKeepLimits::TextBytes);
        return TString(text, static_cast<int>(length));
    }
};

template <> struct TArgument<int>
{
    static int Read(lua_State* state, int index)
    {
        const double number = lua_tonumber(state, index);
        // Out of range and NaN have no int: they give the nearest bound and 0.
        if (!(number == number))
            return 0;
        if (number >= static_cast<double>(INT_MAX))
            return INT_MAX;
        if (number <= static_cast<double>(INT_MIN))
            return INT_MIN;
        return static_cast<int>(number);
    }
};

template <> struct TArgument<double>
{
    static double Read(lua_State* state, int index) { return lua_tonumber(state, index); }
};

template <> struct TArgument<float>
{
    static float Read(lua_State* state, int index) { return static_cast<float>(lua_tonumber(state, index)); }
};

template <> struct TArgument<bool>
{
    static bool Read(lua_State* state, int index)
    {
        if (lua_type(state, index) == LUA_TNUMBER)
            return lua_tonumber(state, index) != 0;
        return lua_toboolean(state, index) != 0;
    }
};

template <> struct TArgument<TLuaTable*>
{
    static TLuaTable* Read(lua_State* state, int index)
    {
        lua_pushvalue(state, index);
        return TLuaTable::AddToPendingDeletes(std::make_unique<TLuaTable>(state));
    }
};

template <typename T> using TPlain = std::remove_cvref_t<T>;

inline void PushResult(lua_State* state, const TString& text)
{
    lua_pushstring(state, text.c_str());
}
inline void PushResult(lua_State* state, bool flag)
{
    lua_pushboolean(state, flag);
}
inline void PushResult(lua_State* state, int number)
{
    lua_pushnumber(state, number);
}
inline void PushResult(lua_State* state, std::uint32_t number)
{
    lua_pushnumber(state, number);
}
inline void PushResult(lua_State* state, double number)
{
    lua_pushnumber(state, number);
}
inline void PushResult(lua_State* state, float number)
{
    lua_pushnumber(state, number);
}
inline void PushResult(lua_State* state, TMessage* message)
{
    PushMessage(state, message);
}

// Calls the callable with the converted Lua arguments and pushes the result.
template <typename Result, typename... Args, typename Call, std::size_t... I>
int CallAndPush(lua_State* state, Call&& call, std::index_sequence<I...>)
{
    // Braced initialisation reads the arguments in order.
    std::tuple<TPlain<Args>...> arguments{TArgument<TPlain<Args>>::Read(state, static_cast<int>(I) + 1)...};
    if constexpr (std::is_void_v<Result>)
    {
        std::apply(call, std::move(arguments));
        return 0;
    }
    else
    {
        PushResult(state, std::apply(call, std::move(arguments)));
        return 1;
    }
}

// Runs the body within a level of the script call depth; past the depth raises the refusal as a
// script error instead.
template <typename Body> int CallCounted(lua_State* state, Body&& body)
{
    const TScriptCallDepth depth(state);
    if (depth.IsRefused())
        TScriptCallDepth::Raise(state);
    return body();
}

// The C function as scripts call it: within a level of the script call depth.
template <lua_CFunction Function> int Counted(lua_State* state)
{
    return CallCounted(state, [state] { return Function(state); });
}

template <typename Object> Object& UpvalueObject(lua_State* state)
{
    return *static_cast<Object*>(lua_touserdata(state, lua_upvalueindex(1)));
}

// A plain function and how its thunk calls it.
template <auto Operation, typename Signature = decltype(Operation)> struct TFunctionThunk;

template <auto Operation, typename Result, typename... Args>
struct TFunctionThunk<Operation, Result (*)(Args...)>
{
    static int Call(lua_State* state)
    {
        return CallCounted(
            state, [state]
            { return CallAndPush<Result, Args...>(state, Operation, std::index_sequence_for<Args...>{}); });
    }
};

// An operation of an object and how its thunk calls it.
template <auto Operation, typename Signature = decltype(Operation)> struct TThunk;

// A free function of an object.
template <auto Operation, typename Object, typename Result, typename... Args>
struct TThunk<Operation, Result (*)(Object&, Args...)>
{
    using TObject = Object;
    static int Call(lua_State* state)
    {
        return CallCounted(state,
                           [state]
                           {
                               Object& object = UpvalueObject<Object>(state);
                               return CallAndPush<Result, Args...>(
                                   state,
                                   [&object](auto&&... values)
                                   { return Operation(object, std::forward<decltype(values)>(values)...); },
                                   std::index_sequence_for<Args...>{});
                           });
    }
};

// A raw free function of an object.
template <auto Operation, typename Object> struct TThunk<Operation, int (*)(Object&, lua_State*)>
{
    using TObject = Object;
    static int Call(lua_State* state)
    {
        return CallCounted(state, [state] { return Operation(UpvalueObject<Object>(state), state); });
    }
};

// A member function.
template <auto Operation, typename Object, typename Result, typename... Args>
struct TThunk<Operation, Result (Object::*)(Args...)>
{
    using TObject = Object;
    static int Call(lua_State* state)
    {
        return CallCounted(state,
                           [state]
                           {
                               Object& object = UpvalueObject<Object>(state);
                               return CallAndPush<Result, Args...>(
                                   state,
                                   [&object](auto&&... values)
                                   { return (object.*Operation)(std::forward<decltype(values)>(values)...); },
                                   std::index_sequence_for<Args...>{});
                           });
    }
};

// A raw member function.
template <auto Operation, typename Object> struct TThunk<Operation, int (Object::*)(lua_State*)>
{
    using TObject = Object;
    static int Call(lua_State* state)
    {
        return CallCounted(state, [state] { return (UpvalueObject<Object>(state).*Operation)(state); });
    }
};

// Stores the operation of the object as the global name.
template <auto Operation>
void BindOperation(lua_State* state, const char* name, typename TThunk<Operation>::TObject* object)
{
    lua_pushlightuserdata(state, object);
    lua_pushcclosure(state, &TThunk<Operation>::Call, 1);
    SetGlobalRaw(state, name);
}

// Stores the plain function as the global name.
template <auto Operation> void BindFunction(lua_State* state, const char* name)
{
    lua_pushcclosure(state, &TFunctionThunk<Operation>::Call, 0);
    SetGlobalRaw(state, name);
}

} // namespace LuaBinding
} // namespace HV50
