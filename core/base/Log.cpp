#include "core/base/Log.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace HV50
{

namespace
{

constexpr long kWrapAfter = 102400;
constexpr long kWrapTo = 51200;
constexpr char kWrapBanner[] = "\n\n\n\n ****************** LOG WRAP AROUND ******************\n\n\n\n";
constexpr std::size_t kKeptLines = 1000;
constexpr int kLogNames = 16; // "logfile.txt", then "logfile-2.txt" to "logfile-16.txt"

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
    int lockFile = -1; // held open for the run: the lock tells other copies this name is taken
    std::deque<std::string> keptLines;
};

TLogState& State()
{
    static TLogState state;
    return state;
}

// The local time as ctime gives it, without the line feed.
std::string TimeText()
{
    std::time_t now = std::time(nullptr);
    char text[32] = {};
    if (!ctime_r(&now, text))
        return std::string();
    std::string result(text);
    if (!result.empty() && result.back() == '\n')
        result.pop_back();
    return result;
}

std::string LogFileName(int number)
{
    return number == 1 ? "logfile.txt" : "logfile-" + std::to_string(number) + ".txt";
}

void ReleaseLock(TLogState& state)
{
    if (state.lockFile >= 0)
        close(state.lockFile);
    state.lockFile = -1;
}

// Takes the first log name in the folder that no other running copy holds, and empties the
// file: it is this program's own log of an earlier run. A name that is not a plain file
// (a link, a folder) is passed over, never followed or removed.
bool TakeLogFile(TLogState& state, const std::string& folder)
{
    for (int number = 1; number <= kLogNames; ++number)
    {
        const std::string path = folder + "/" + LogFileName(number);
        const int file = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (file < 0)
        {
            if (errno == ELOOP)
                continue;
            return false;
        }
        struct stat info
        {
        };
        if (fstat(file, &info) != 0 || !S_ISREG(info.st_mode) || flock(file, LOCK_EX | LOCK_NB) != 0 ||
            ftruncate(file, 0) != 0)
        {
            close(file);
            continue;
        }
        state.lockFile = file;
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
    ReleaseLock(state);
    state.path.clear();
    if (!folder)
    {
        state.target = TLogTarget::Off;
        state.keptLines.clear();
        return true;
    }
    state.target = TLogTarget::Waiting;
    if (folder[0] == '\0')
        return false;
    if (access(folder, F_OK) != 0)
        mkdir(folder, 0755);
    if (!TakeLogFile(state, folder))
        return false;
    state.target = TLogTarget::File;
    WriteKeptLines(state);
    return true;
}

void LogToStandardError()
{
    TLogState& state = State();
    std::lock_guard lock(state.mutex);
    ReleaseLock(state);
    state.path.clear();
    state.target = TLogTarget::StandardError;
    WriteKeptLines(state);
}

void Log(const TString& message)
{
    std::string line = TimeText();
    line += ": ";
    line.append(message.c_str(), static_cast<std::size_t>(message.ByteLength()));
    line += '\n';

    TLogState& state = State();
    std::lock_guard lock(state.mutex);
    WriteLine(state, line);
}

void LogError(const TString& message)
{
    Log(message);
    TLogState& state = State();
    std::lock_guard lock(state.mutex);
    if (state.target == TLogTarget::StandardError)
        return; // already there
    std::fwrite(message.c_str(), 1, static_cast<std::size_t>(message.ByteLength()), stderr);
    std::fputc('\n', stderr);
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
