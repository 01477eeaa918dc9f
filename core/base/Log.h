#pragma once

#include "core/base/TString.h"

// The engine's log: "logfile.txt" in one folder, one line per call, each line the local time
// (as ctime writes it), ": " and the message. Each line is written to the file at once, so it
// survives a crash, and only into the file the log made (see TLogFile): once a line ends past
// 102,400 bytes, the next one goes to byte 51,200 behind a wrap-around banner, so the file keeps
// the start of the run and the newest lines. Lines from different threads never mix. A message
// longer than 50 KiB is cut, with a mark saying how many bytes were cut.
//
// Until the log is started, and whenever its file cannot take a line (a full disk), lines go to
// stderr. Each running copy of the program holds a lock on its own log: while another copy holds
// "logfile.txt", the log is "logfile-2.txt" (then -3 ...), so copies never write into each
// other's file.

namespace HV50
{

// Starts logging into folder + "/logfile.txt" (or the next free numbered name), creating the
// folder (one level) when missing and starting the previous run's file anew. False, with the log
// going to stderr, when the folder is empty or the file cannot be written. A null folder turns
// logging off.
bool InitLog(const char* folder);

// Sends the log to stderr for the rest of the run: for a program that has no folder to write its
// log into.
void LogToStandardError();

// Appends one line; the message is written as it is (never used as a format). Does nothing
// while logging is off.
void Log(const TString& message);

// Logs the line and also writes the message to stderr: for failures the person who started the
// program must see even when the log cannot be read.
void LogError(const TString& message);

// Logs the last line of a thread that ends the process, which may take no lock, allocate nothing
// and wait for nothing: another thread may hold the log or be stuck writing to it. The line goes
// to the end of the log file and, as LogError's do, to stderr when that has room for it at once.
void LogLastLine(const char* message);

// The log file's path; empty while it is not written to a file.
TString GetLogPath();

// Memory counters shown by the renderer's debug overlay. Nothing counts allocations, so both
// stay 0.
int GetMemoryInUse();
int GetMemoryPeak();

} // namespace HV50
