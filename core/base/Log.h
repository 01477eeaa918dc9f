#pragma once

#include "core/base/TString.h"

// The engine's log: "logfile.txt" in one folder, one line per call, each line the local time
// (as ctime writes it), ": " and the message. The file is opened and closed for every line so it
// survives a crash. Once a line ends past 102,400 bytes, the next one goes to byte 51,200 behind
// a wrap-around banner, so the file keeps the start of the run and the newest lines. Lines from
// different threads never mix.

namespace HV50
{

// Starts logging into folder + "/logfile.txt", creating the folder (one level) when missing and
// deleting the previous file. A null folder turns logging off.
void InitLog(const char* folder);

// Appends one line; the message is written as it is (never used as a format). Does nothing
// while logging is off or when the file cannot be opened.
void Log(const TString& message);

// The log file's path; empty while logging is off.
TString GetLogPath();

// Memory counters shown by the renderer's debug overlay. Nothing counts allocations, so both
// stay 0.
int GetMemoryInUse();
int GetMemoryPeak();

} // namespace HV50
