#pragma once

#include "compat/FileLock.h"
#include "core/base/TString.h"

#include <cstddef>
#include <optional>
#include <string>

// File handling shared by the player-record stores (preferences, hiscores, metrics): whole-file
// reads with a size cap, the lock around a read-change-write, and damaged files kept aside instead
// of being overwritten. Files are replaced through compat's AtomicFile.

namespace HV50
{

class TCrypt;

// The system path of an engine path in a data folder ("user:hiscore.dat"), with its folder
// created for a store that writes; empty (logged) when it does not resolve.
std::string PlayerFilePath(const TString& name, bool makeFolder = true);

// Reads up to count bytes from the descriptor's position; fewer only at the end of the file.
std::string ReadUpTo(int descriptor, std::size_t count);

// The whole file, or nothing when it does not open, cannot be read, or holds more than maxBytes
// (logged).
std::optional<std::string> ReadWholeFile(const std::string& path, std::size_t maxBytes);

// The lock that programs sharing a player file take around a read-change-write of it: a FileLock
// on "<path>.lock" (the file itself is replaced by every write). Failing to get it is logged.
class TPlayerFileLock
{
public:
    // Waits for the lock as PlayerFileWait.h tells, up to limitMs; IsHeld tells whether it came.
    TPlayerFileLock(const std::string& path, int limitMs);

    bool IsHeld() const { return m_lock.IsHeld(); }

    // Replaces the note the lock file keeps for the holders that come after; only while held.
    bool WriteNote(const std::string& note);

private:
    std::string m_lockPath;
    FileLock m_lock;
};

// The note in the lock file of the path; empty when there is none.
std::string ReadPlayerFileNote(const std::string& path);

// Renames a damaged file to "<path>.bad", or "<path>.bad1", "<path>.bad2" ... when that name is
// taken, and returns the new path; empty (logged) when no rename worked. A file of the new name is
// never replaced, also not one that another program sets aside at the same moment.
std::string SetAsideDamagedFile(const std::string& path);

// The data cipher's raw mode (no base64) over byte strings: padded and enciphered, or deciphered
// and unpadded. Empty when the cipher produces nothing.
std::string EncipherBytes(TCrypt& cipher, const std::string& plain);
std::string DecipherBytes(TCrypt& cipher, const std::string& enciphered);

} // namespace HV50
