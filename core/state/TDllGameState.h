#pragma once

#include "compat/SharedLibrary.h"
#include "core/base/TString.h"
#include "core/state/TGameStateHandler.h"

namespace HV50
{

// A game-state handler from a plug-in library (a ".kvmod" shared object): the library's
// "CreateHandler" makes the handler object, and every question but Shutdown is passed on to it.
// Plug-ins are code, so only libraries inside the program folder are loaded, never one from a
// data folder the player can write to.
class TDllGameState : public TGameStateHandler
{
public:
    using TCreateHandler = TGameStateHandler* (*)();
    using TDestroyHandler = void (*)(TGameStateHandler*);

    TDllGameState() = default;
    // Destroys the object through the library's "DestroyHandler"; the library is unloaded after it.
    ~TDllGameState() override;
    TDllGameState(const TDllGameState&) = delete;
    TDllGameState& operator=(const TDllGameState&) = delete;

    // Loads the library an engine path names. True only when it lies in the program folder,
    // exports "CreateHandler" and "DestroyHandler", and CreateHandler returns an object. After a
    // failure the library stays loaded until this handler is deleted.
    bool LoadPlugin(const TString& name);

    bool OnSetState(const char* key, const char* value) override;
    const char* FilterState(const char* key, const char* value) override;
    bool QueryRestartMode() override;
    bool QueryJumpToMenu() override;
    bool QueryMuteGame() override;
    bool QueryPaused() override;

private:
    SharedLibrary m_library; // declared first: unloaded after everything else here
    TCreateHandler m_create = nullptr;
    TDestroyHandler m_destroy = nullptr;
    TGameStateHandler* m_object = nullptr;
};

} // namespace HV50
