/*
 * Loads a handler object from a plug-in library and forwards the game-state calls to it.
 * LoadPlugin checks the folder, opens the library, binds its two exports and only then makes the
 * object. Without an object the questions answer false and the filter returns the value unchanged.
 */
#include "core/state/TDllGameState.h"

#include "core/base/Log.h"
#include "core/base/Settings.h"
#include "core/files/ProgramPaths.h"
#include "core/files/VirtualPaths.h"

#include <cstring>

namespace HV50
{

namespace
{

bool IsInProgramFolder(const TString& path)
{
    const TString folder = GetFullPath(GetSetting("programdir"));
    if (folder.IsEmpty())
        return false;
    const TString full = GetFullPath(path);
    const size_t length = static_cast<size_t>(folder.ByteLength());
    // Equal leading bytes are not enough: with the folder "/opt/game", the path "/opt/gamedata/a"
    // matches for 9 bytes but has "d" at index 9, so it is refused. A folder that ends in a slash
    // needs no further test.
    return std::strncmp(full.c_str(), folder.c_str(), length) == 0
        && (folder.c_str()[length - 1] == '/' || full.c_str()[length] == '/');
}

} // namespace

TDllGameState::~TDllGameState()
{
    if (m_object && m_destroy)
        m_destroy(m_object);
    m_object = nullptr;
}

bool TDllGameState::LoadPlugin(const TString& name)
{
    const TString path = ResolvePath(name, false);
    if (path.IsEmpty())
        return false;
    if (!IsInProgramFolder(path))
    {
        Log(TString::Printf("Plug-in %s is not in the program folder: not loaded", path.c_str()));
        return false;
    }
    if (!m_library.Open(path.c_str()))
        return false;
    // Both exports are bound before the object is made, so no object can exist without the
    // function that destroys it.
    if (!m_library.Bind("CreateHandler", m_create) || !m_library.Bind("DestroyHandler", m_destroy))
        return false;
    m_object = m_create();
    return m_object != nullptr;
}

bool TDllGameState::OnSetState(const char* key, const char* value)
{
    return m_object && m_object->OnSetState(key, value);
}

const char* TDllGameState::FilterState(const char* key, const char* value)
{
    return m_object ? m_object->FilterState(key, value) : value;
}

bool TDllGameState::QueryRestartMode()
{
    return m_object && m_object->QueryRestartMode();
}

bool TDllGameState::QueryJumpToMenu()
{
    return m_object && m_object->QueryJumpToMenu();
}

bool TDllGameState::QueryMuteGame()
{
    return m_object && m_object->QueryMuteGame();
}

bool TDllGameState::QueryPaused()
{
    return m_object && m_object->QueryPaused();
}

} // namespace HV50
