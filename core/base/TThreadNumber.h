#pragma once

// Engine thread numbers: small integers that tell threads apart, used to record which thread
// owns a lock or a string buffer.
//
// Numbers come from one process-wide counter starting at 0 and are handed out in the order
// threads first ask, through either call below; a thread keeps its number for life and no two
// threads share one. Every thread gets its own number, including threads the engine did not
// start. The main entry calls InitThreadNumber before anything else runs, so the main thread is
// 0; engine threads call it first thing in their entry routine.

namespace HV50
{

// Gives the calling thread the next number unless it already has one; returns its number.
int InitThreadNumber();

// The calling thread's number, given on this first call when the thread has none yet.
int GetCurrentThreadNumber();

} // namespace HV50
