#include "core/base/Log.h"

#include "compat/CompatLog.h"
#include "compat/FixedText.h"
#include "core/base/LogFile.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace HV50
{

namespace
{

// A longer message could not fit between the wrap-around banner and the point where the log
// wraps again: it is cut there.
constexpr std::size_t kLongestMessage = 51200;

enum class TLogTarget
{
    StandardError, // also before the log is started
    File,
    Off,
};

struct TLogState
{
    std::mutex mutex;
    TLogTarget target = TLogTarget::StandardError;
    TLogFile file;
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
std::atomic<bool> g_logIsStandardError{true};
std::atomic<long> g_zoneOffsetSeconds{0};

void PublishTarget(const TLogState& state)
{
    g_lastLineFile.store(state.target == TLogTarget::File ? state.file.GetDescriptor() : -1);
    g_lastLineOffset.store(state.file.GetOffset());
    g_logIsStandardError.store(state.target == TLogTarget::StandardError);
}

// Ends the file log, taking its descriptor from LogLastLine before it closes.
void CloseFile(TLogState& state)
{
    g_lastLineFile.store(-1);
    state.file.Close();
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

void WriteToStandardError(const std::string& line)
{
    std::fwrite(line.data(), 1, line.size(), stderr);
}

// Writes the line into the log's own file, made anew first when its name has become another
// file. False when the line could not go there.
bool WriteToFile(TLogState& state, const std::string& time, const std::string& line)
{
    if (!state.file.IsStillOurs())
    {
        g_lastLineFile.store(-1); // before its descriptor closes
        const std::string aside = state.file.MakeAnew();
        PublishTarget(state);
        if (!state.file.IsOpen())
            return false;
        if (!aside.empty())
            state.file.Append(time + ": Log: " + state.file.GetPath() +
                              " had become another file while the program ran; that file is now " + aside +
                              " and the log starts anew\n");
    }
    const bool written = state.file.Append(line);
    g_lastLineOffset.store(state.file.GetOffset());
    return written;
}

// Writes one line where the log goes; true when it went to stderr (as it does when the file
// cannot take it, so that a full disk hides no failure).
bool WriteLine(TLogState& state, const std::string& time, const std::string& message)
{
    const std::string line = time + ": " + message + "\n";
    switch (state.target)
    {
    case TLogTarget::File:
        if (WriteToFile(state, time, line))
            return false;
        [[fallthrough]];
    case TLogTarget::StandardError:
        WriteToStandardError(line);
        return true;
    case TLogTarget::Off:
        break;
    }
    return false;
}

bool IsContinuationByte(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// The message cut to kLongestMessage bytes, backed up to the start of a UTF-8 character when one
// begins within the three bytes before the cut, with a mark of how much was cut.
std::string BoundedMessage(const TString& message)
{
    const std::size_t length = static_cast<std::size_t>(message.ByteLength());
    const char* text = message.c_str();
    if (length <= kLongestMessage)
        return std::string(text, length);
    std::size_t kept = kLongestMessage;
    for (int back = 0; back < 3 && IsContinuationByte(text[kept]); ++back)
        --kept;
    if (IsContinuationByte(text[kept]))
        kept = kLongestMessage; // no character starts there: not text worth keeping whole
    return std::string(text, kept) + " [... " + std::to_string(length - kept) + " more bytes cut]";
}

// Logs the message; true when its line went to stderr.
bool LogMessage(const TString& message)
{
    const std::string time = TimeText();
    const std::string bounded = BoundedMessage(message);
    TLogState& state = State();
    std::lock_guard lock(state.mutex);
    return WriteLine(state, time, bounded);
}

// The time stamp of TimeText, worked out by hand: the C library's time conversions take a lock.
template <std::size_t Capacity> void AppendTimeStamp(FixedText<Capacity>& line)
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

} // namespace

bool InitLog(const char* folder)
{
    TLogState& state = State();
    std::lock_guard lock(state.mutex);
    CloseFile(state);
    state.target = folder ? TLogTarget::StandardError : TLogTarget::Off;
    if (folder && folder[0] != '\0')
    {
        if (access(folder, F_OK) != 0)
            mkdir(folder, 0755);
        if (state.file.Open(folder))
            state.target = TLogTarget::File;
    }
    PublishTarget(state);
    return !folder || state.target == TLogTarget::File;
}

void LogToStandardError()
{
    TLogState& state = State();
    std::lock_guard lock(state.mutex);
    CloseFile(state);
    state.target = TLogTarget::StandardError;
    PublishTarget(state);
}

void Log(const TString& message)
{
    LogMessage(message);
}

void LogError(const TString& message)
{
    if (LogMessage(message))
        return; // already there
    // Not under the log's lock, which a stderr nobody reads would hold for ever. One write of the
    // whole line keeps it from mixing with other threads' lines: stdio locks the stream for it.
    WriteToStandardError(BoundedMessage(message) + '\n');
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
    return TString(state.target == TLogTarget::File ? state.file.GetPath().c_str() : "");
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
