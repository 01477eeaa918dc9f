#pragma once

#include "core/base/TString.h"

namespace HV50
{

// Plays a movie over the game's view, for the window script's movie functions. No movie player
// exists on this platform: IsFlashInstalled answers false, so Play fails at once and touches
// nothing (cursor, windows, dialog-box mode, the movie-input flag), and callers take their
// fallback.
class TFlashHost
{
public:
    // The movie name is a file name relative to the asset folder.
    explicit TFlashHost(const TString& movie);
    ~TFlashHost();
    TFlashHost(const TFlashHost&) = delete;
    TFlashHost& operator=(const TFlashHost&) = delete;

    // needsVariables hands the movie the string table's movie labels; takesInput lets it own
    // the mouse. False when the movie does not start.
    bool Play(bool needsVariables, bool takesInput);
    // Nothing was started here, so there is nothing to undo.
    void Stop();
    bool IsPlaying() const { return false; }
    bool IsReady() const { return true; }
    void SetVariable(const TString& name, const TString& value);
    // The default: no movie defines variables.
    TString GetVariable(const TString& name, const TString& defaultValue) const;
    const TString& GetMovieName() const { return m_movie; }

    // Whether a movie player is installed; logged once per process.
    static bool IsFlashInstalled();
    // The movie labels of the string table as "name=value" pairs joined by "&", values
    // URL-encoded: a "FLASH_" label without that prefix, a "flash" label in full. Empty without a
    // string table.
    static TString BuildFlashVars();

private:
    TString m_movie;
};

} // namespace HV50
