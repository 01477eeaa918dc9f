#pragma once

#include "core/base/TString.h"

#include <cstddef>
#include <optional>
#include <string>

// File handling shared by the player-record stores (preferences, hiscores): whole-file reads with
// a size cap, writes that replace a file atomically, and damaged files kept aside instead of
// being overwritten.

namespace HV50
{

class TCrypt;

// The system path of an engine path in a data folder ("user:hiscore.dat"), with its folder
// created; empty (logged) when it does not resolve.
std::string PlayerFilePath(const TString& name);

// Reads up to count bytes from the descriptor's position; fewer only at the end of the file.
std::string ReadUpTo(int descriptor, std::size_t count);

// The whole file, or nothing when it does not open, cannot be read, or holds more than maxBytes
// (logged).
std::optional<std::string> ReadWholeFile(const std::string& path, std::size_t maxBytes);

// Writes the bytes to a temporary file of this write's own ("<path>.tmp" and six more letters) in
// the same folder, flushes them to disk and renames the temporary file over the path, so a crash
// leaves either the old or the new file whole, and two programs writing at once never share a
// temporary file. False (logged) on failure.
bool WriteFileAtomically(const std::string& path, const std::string& bytes);

// An exclusive lock that programs sharing a player file take around a read-change-write of it,
// held on "<path>.lock" (the file itself may be replaced meanwhile) and released when the object
// goes or the process ends.
class TPlayerFileLock
{
public:
    // Waits up to waitMs for the lock; IsHeld tells whether it came (a failure is logged).
    TPlayerFileLock(const std::string& path, int waitMs);
    ~TPlayerFileLock();
    TPlayerFileLock(const TPlayerFileLock&) = delete;
    TPlayerFileLock& operator=(const TPlayerFileLock&) = delete;

    bool IsHeld() const { return m_descriptor >= 0; }

    // Caps how long any lock of this process waits (a test stands in for a lock held too long
    // with 0) and returns the cap it replaces; without a cap each lock waits as long as asked.
    static int SetWaitCap(int maxWaitMs);

private:
    int m_descriptor = -1;
};

// Renames a damaged file to "<path>.bad", or "<path>.bad1", "<path>.bad2" ... when that name is
// taken, and returns the new path; empty (logged) when no rename worked. A file of the new name is
// never replaced, also not one that another program sets aside at the same moment.
std::string SetAsideDamagedFile(const std::string& path);

// Removes the temporary files that WriteFileAtomically left for the path when its writer was
// killed (logged). Only for a caller that holds the lock every writer of the path holds.
void RemoveLeftoverTemporaryFiles(const std::string& path);

// The data cipher's raw mode (no base64) over byte strings: padded and enciphered, or deciphered
// and unpadded. Empty when the cipher produces nothing.
std::string EncipherBytes(TCrypt& cipher, const std::string& plain);
std::string DecipherBytes(TCrypt& cipher, const std::string& enciphered);

} // namespace HV50
