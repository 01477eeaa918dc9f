#pragma once

#include <cstddef>

// The reports to the publisher's reporting server: the metrics file is posted at exit, and the
// server's post settings ("user:postsettings.xml") can switch posting off. Nothing is sent
// unless the setting "postmetrics" is on and the setting "site" names the server: a host name
// (spoken to over https), an https address, or an http address of this machine.

namespace HV50
{

// The longest part of the metrics file one post carries.
constexpr std::size_t kMaxMetricsPost = 65536;

// Whether metrics may be posted; with fetch, the post settings are downloaded first and the new
// file decides.
bool FetchPostSettings(bool fetch);
// Whether "user:postsettings.xml" switches posting off today: an "until" below 0 for good, a
// date YYYYMMDD while today is before it.
bool IsPostMetricsDisabled();
// Posts the oldest records of "user:metrics.txt" (at most kMaxMetricsPost bytes, whole lines);
// once the server has accepted them they are removed from the file. A failed post keeps them.
// Waits for the answer up to the request's own time-outs, and never past the shutdown's deadline
// for its requests (ShutdownRequestsDeadline); a post not answered by then keeps its records.
void PostExitStats();
// At shutdown, once the saves are done: the settings download, waited for briefly (2 s), then the
// post when it is still allowed.
void PostMetricsAtExit();

// How many bytes from the start of the metrics file the next post carries: all of a file up to
// kMaxMetricsPost bytes, else up to the last line end within that many (or exactly that many
// when no line ends there).
std::size_t MetricsPostLength(const char* data, std::size_t size);

} // namespace HV50
