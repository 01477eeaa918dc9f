#include "core/base/Log.h"

#include "compat/CompatLog.h"
#include "compat/FileLock.h"
#include "compat/FixedText.h"
#include "compat/SetAside.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <deque>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace HV50
{

namespace
{

constexpr long kWrapAfter = 102400;
constexpr long kWrapTo = 51200;
constexpr char kWrapBanner[] = "\n\n\n\n ****************** LOG WRAP AROUND ******************\n\n\n\n";
constexpr std::size_t kKeptLines = 1000;
constexpr int kLogNames = 16; // "logfile.txt", then "logfile-2.txt" to "logfile-16.txt"
constexpr std::size_t kLineBound = 4096; // bytes of one message written; the rest is cut

enum class TLogTarget
{
    Waiting, // not started yet: lines are kept
    File,
    StandardError,
    Off,
};

struct TLogState
{
    std::mutex mutex;
    TLogTarget target = TLogTarget::Waiting;
    std::string path;
    long writeOffset = 0;
    FileLock lock; // held for the run: tells other copies this name is taken
    std::deque<std::string> keptLines;
    std::string lastMessage;     // the message of the last line written
    long repeats = 0;            // how often it came again since, unwritten
    std::string lastRepeatTime;  // the time of the latest of those
};

TLogState& State()
{
    static TLogState state;
    return state;
}

// What LogLastLine needs, kept where it can read them without the log's lock: the log file's
// descriptor (-1 when the log is not a file) and where its next line starts, whether the log is
// standard error, and the zone offset of the last time stamp (looking the zone up takes a lock).
std::atomic<int> g_lastLineFile{-1};
std::atomic<long> g_lastLineOffset{0};
std::atomic<bool> g_logIsStandardError{false};
std::atomic<long> g_zoneOffsetSeconds{0};

void PublishTarget(const TLogState& state)
{
    g_lastLineFile.store(state.target == TLogTarget::File ? state.lock.GetDescriptor() : -1);
    g_lastLineOffset.store(state.writeOffset);
    g_logIsStandardError.store(state.target == TLogTarget::StandardError);
}

// The local time as ctime gives it, without the line feed.
std::string TimeText()
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    char text[32] = {};
    if (!localtime_r(&now, &local) || !asctime_r(&local, text))
        return std::string();
    g_zoneOffsetSeconds.store(local.tm_gmtoff);
    std::string result(text);
    if (!result.empty() && result.back() == '\n')
        result.pop_back();
    return result;
}

std::string LogFileName(int number)
{
    return number == 1 ? "logfile.txt" : "logfile-" + std::to_string(number) + ".txt";
}

// Takes the first log name in the folder that no other running copy holds, and empties the
// file: it is this program's own log of an earlier run. A name that is not a plain file
// (a link, a folder) is passed over, never followed or removed. A plain file with other names
// too (as a copied folder may hold) is another file as well, which emptying would empty: that
// name is set aside and the log made anew.
bool TakeLogFile(TLogState& state, const std::string& folder)
{
    for (int number = 1; number <= kLogNames; ++number)
    {
        const std::string path = folder + "/" + LogFileName(number);
        FileLock lock;
        FileLock::Result result = lock.Acquire(path, 0);
        if (result == FileLock::Result::HardLinked && !SetFileAside(path, path + ".bad").empty())
            result = lock.Acquire(path, 0);
        if (result == FileLock::Result::Failed)
            return false;
        if (result != FileLock::Result::Acquired || ftruncate(lock.GetDescriptor(), 0) != 0)
            continue;
        state.lock = std::move(lock);
        state.path = path;
        state.writeOffset = 0;
        return true;
    }
    return false;
}

void WriteToFile(TLogState& state, const std::string& line)
{
    std::FILE* file = std::fopen(state.path.c_str(), "r+");
    if (!file)
    {
        // Gone since the last line (or never written): start a fresh file at its beginning
        // rather than leave a hole of zeros before the offset.
        file = std::fopen(state.path.c_str(), "w");
        if (!file)
            return;
        state.writeOffset = 0;
    }
    if (state.writeOffset > kWrapAfter)
    {
        std::fseek(file, kWrapTo, SEEK_SET);
        std::fwrite(kWrapBanner, 1, sizeof(kWrapBanner) - 1, file);
    }
    else
    {
        std::fseek(file, state.writeOffset, SEEK_SET);
    }
    std::fwrite(line.data(), 1, line.size(), file);
    long end = std::ftell(file);
    if (end >= 0)
        state.writeOffset = end;
    g_lastLineOffset.store(state.writeOffset);
    std::fclose(file);
}

void WriteLine(TLogState& state, const std::string& line)
{
    switch (state.target)
    {
    case TLogTarget::Waiting:
        if (state.keptLines.size() == kKeptLines)
            state.keptLines.pop_front();
        state.keptLines.push_back(line);
        break;
    case TLogTarget::File:
        WriteToFile(state, line);
        break;
    case TLogTarget::StandardError:
        std::fwrite(line.data(), 1, line.size(), stderr);
        break;
    case TLogTarget::Off:
        break;
    }
}

// The message cut to kLineBound bytes at a character boundary, with a mark of how much was cut.
std::string BoundedMessage(const TString& message)
{
    const std::size_t length = static_cast<std::size_t>(message.ByteLength());
    const char* text = message.c_str();
    if (length <= kLineBound)
        return std::string(text, length);
    std::size_t kept = kLineBound;
    while (kept > 0 && (static_cast<unsigned char>(text[kept]) & 0xC0) == 0x80)
        --kept; // not inside a UTF-8 sequence
    return std::string(text, kept) + " [... " + std::to_string(length - kept) + " more bytes cut]";
}

// Writes how often the last line came again, if it did.
void WriteRepeatCount(TLogState& state)
{
    if (state.repeats == 0)
        return;
    const std::string count = state.repeats == 1 ? "once more" : std::to_string(state.repeats) + " more times";
    WriteLine(state, state.lastRepeatTime + ": [the line before came " + count + "]\n");
    state.repeats = 0;
}

// Before the log changes its target: the count goes where the line went, and the next target
// starts afresh.
void EndRepeats(TLogState& state)
{
    WriteRepeatCount(state);
    state.lastMessage.clear();
}

// A message like the last line's is counted, not written again; the count is written before the
// next other line.
void WriteMessage(TLogState& state, const std::string& time, const std::string& message)
{
    if (message == state.lastMessage)
    {
        ++state.repeats;
        state.lastRepeatTime = time;
        return;
    }
    WriteRepeatCount(state);
    state.lastMessage = message;
    WriteLine(state, time + ": " + message + "\n");
}

// The time stamp of TimeText, worked out by hand: the C library's time conversions take a lock.
template <std::size_t Capacity>
void AppendTimeStamp(FixedText<Capacity>& line)
{
    using namespace std::chrono;
    static constexpr char kDays[] = "SunMonTueWedThuFriSat";
    static constexpr char kMonths[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
    const sys_seconds now = floor<seconds>(system_clock::now()) + seconds(g_zoneOffsetSeconds.load());
    const sys_days day = floor<days>(now);
    const year_month_day date(day);
    const hh_mm_ss time(now - day);
    line.Append(kDays + 3 * weekday(day).c_encoding(), 3).Append(" ");
    line.Append(kMonths + 3 * (static_cast<unsigned>(date.month()) - 1), 3).Append(" ");
    line.AppendNumber(static_cast<unsigned>(date.day()), 2, ' ').Append(" ");
    line.AppendNumber(time.hours().count(), 2).Append(":").AppendNumber(time.minutes().count(), 2);
    line.Append(":").AppendNumber(time.seconds().count(), 2).Append(" ");
    line.AppendNumber(static_cast<int>(date.year())).Append(": ");
}

void WriteKeptLines(TLogState& state)
{
    std::deque<std::string> lines;
    lines.swap(state.keptLines);
    for (const std::string& line : lines)
        WriteLine(state, line);
}

} // namespace

bool InitLog(const char* folder)
{
    TLogState& state = State();
    std::lock_guard lock(state.mutex);
    EndRepeats(state);
    g_lastLineFile.store(-1); // before its descriptor closes
    state.lock.Release();
    state.path.clear();
    if (!folder)
    {
        state.target = TLogTarget::Off;
        state.keptLines.clear();
        PublishTarget(state);
        return true;
    }
    state.target = TLogTarget::Waiting;
    PublishTarget(state);
    if (folder[0] == '\0')
        return false;
    if (access(folder, F_OK) != 0)
        mkdir(folder, 0755);
    if (!TakeLogFile(state, folder))
        return false;
    state.target = TLogTarget::File;
    PublishTarget(state);
    WriteKeptLines(state);
    return true;
}

void LogToStandardError()
{
    TLogState& state = State();
    std::lock_guard lock(state.mutex);
    EndRepeats(state);
    g_lastLineFile.store(-1); // before its descriptor closes
    state.lock.Release();
    state.path.clear();
    state.target = TLogTarget::StandardError;
    PublishTarget(state);
    WriteKeptLines(state);
}

void Log(const TString& message)
{
    const std::string time = TimeText();
    const std::string bounded = BoundedMessage(message);
    TLogState& state = State();
    std::lock_guard lock(state.mutex);
    WriteMessage(state, time, bounded);
}

void LogError(const TString& message)
{
    Log(message);
    if (g_logIsStandardError.load())
        return; // already there
    // Not under the log's lock, which a stderr nobody reads would hold for ever. One write of the
    // whole line keeps it from mixing with other threads' lines: stdio locks the stream for it.
    const std::string line = BoundedMessage(message) + '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
}

void LogLastLine(const char* message)
{
    FixedText<1024> line;
    AppendTimeStamp(line);
    const std::size_t stampLength = line.Size();
    line.Append(message).Append("\n");
    if (g_logIsStandardError.load())
    {
        WriteWithoutWaiting(STDERR_FILENO, line.Text(), line.Size());
        return;
    }
    if (const int file = g_lastLineFile.load(); file >= 0)
        pwrite(file, line.Text(), line.Size(), g_lastLineOffset.fetch_add(static_cast<long>(line.Size())));
    WriteWithoutWaiting(STDERR_FILENO, line.Text() + stampLength, line.Size() - stampLength);
}

TString GetLogPath()
{
    TLogState& state = State();
    std::lock_guard lock(state.mutex);
    return TString(state.path.c_str());
}

int GetMemoryInUse()
{
    return 0;
}

int GetMemoryPeak()
{
    return 0;
}

} // namespace HV50
