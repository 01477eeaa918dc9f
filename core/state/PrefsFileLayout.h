#pragma once

#include <cstddef>
#include <string>

struct sqlite3;

// The layout of the preferences file and the checks that a file holds it and nothing else.

namespace HV50
{

// Bounds a preferences file keeps; a file beyond them is damaged.
struct TPrefsBounds
{
    int maxUsers; // per installation
    int maxKeys;  // per scope: an installation's globals, or one user's values
    std::size_t maxKeyBytes;
    std::size_t maxValueBytes;
};

// Makes a freshly opened connection safe for a file anyone may have written: no schema tricks,
// no triggers or views run, no text or blob longer than the bounds allow.
void OpenPrefsFileDefensively(sqlite3* db, const TPrefsBounds& bounds);

// Whether the file holds nothing yet: no layout version and no tables. False also when it cannot
// be read.
bool IsEmptyPrefsFile(sqlite3* db);

// Inside a write transaction: gives an empty file the layout, carries a file of the earlier
// layout over (keeping every user's number), and checks that the file holds the layout's tables
// and nothing else, within the bounds. An empty text when the file can be used, else why not;
// damaged tells whether the reason lies in the file itself (as opposed to a lock or the disk).
std::string PreparePrefsLayout(sqlite3* db, const TPrefsBounds& bounds, bool& damaged);

} // namespace HV50
