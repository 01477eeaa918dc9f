#pragma once

#include "compat/FileLock.h"

#include <string>

namespace HV50
{

// The file the log writes into, and no other: the log's own plain file of one name, held open and
// locked for the run so other running copies take another name. Before each line the name is
// checked to still be that file; a name that has become another file (a link, a second name of
// player data) is set aside and the log made anew, so lines never land in a file the log did not
// make. Once a line ends past 102,400 bytes the next one goes to byte 51,200 behind a
// wrap-around banner. Not thread-safe: the log serialises its calls.
class TLogFile
{
public:
    // Takes the first log name in the folder ("logfile.txt", then "logfile-2.txt" ...) that no
    // other running copy holds and empties it. A link there is removed, never followed; a plain
    // file with other names too is set aside. False when no name could be taken.
    bool Open(const std::string& folder);
    void Close();

    bool IsOpen() const { return m_lock.IsHeld(); }
    // True while the name still leads to the file opened, and to it alone.
    bool IsStillOurs() const;
    // Sets aside what stands at the name, if anything, and makes the log there anew. Returns the
    // name the other file took, empty when the name was free (or nothing could be moved).
    std::string MakeAnew();

    // Writes the line where the next one goes; false when it was not written whole (a full disk).
    bool Append(const std::string& line);

    const std::string& GetPath() const { return m_path; }
    int GetDescriptor() const { return m_lock.GetDescriptor(); }
    long GetOffset() const { return m_offset; }

private:
    // Locks and empties the log at the path; Acquired when it is the log from now on.
    FileLock::Result Take(const std::string& path);

    FileLock m_lock;
    std::string m_path;
    long m_offset = 0;
};

} // namespace HV50
