#pragma once

#include <cstddef>

struct lua_State;

namespace HV50
{

// What a script may hand the engine to keep in one piece. Everything kept together, with the
// scripts' own states, is on one account (ScriptMemoryAccount). A call past a bound, or one whose
// growth the account refuses, fails with a script error naming the script's file and line. The
// bounds are far above what game scripts hand over (the demo's longest text is a few hundred
// bytes).
struct ScriptKeepLimits
{
    // One text handed to an engine operation: a label, a window's text or name, a message.
    static constexpr std::size_t TextBytes = std::size_t{64} << 10;
    // One game-state value together with its key.
    static constexpr std::size_t StateValueBytes = std::size_t{64} << 10;

    // Raises, from the native function running, the error "<file>:<line>: <function>: <what>
    // <size> bytes; the engine keeps at most <bound>". The position is the script's, past the
    // built-in window-system layer whose wrappers pass calls on; the function is named when its
    // caller named it.
    [[noreturn]] static void RaiseTooLarge(lua_State* state, const char* what, std::size_t size,
                                           std::size_t bound);
    // Raises, as RaiseTooLarge does, "<file>:<line>: <function>: no room for <growth> more bytes;
    // scripts together may take at most <budget> MiB".
    [[noreturn]] static void RaiseNoRoom(lua_State* state, std::size_t growth);
};

} // namespace HV50
