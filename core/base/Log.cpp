#include "core/base/Log.h"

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

constexpr long kWrapAfter = 102400;
constexpr long kWrapTo = 51200;
constexpr char kWrapBanner[] = "\n\n\n\n ****************** LOG WRAP AROUND ******************\n\n\n\n";

struct TLogState
{
    std::mutex mutex;
    std::string path;
    long writeOffset = 0;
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

} // namespace

void InitLog(const char* folder)
{
    TLogState& state = State();
    std::lock_guard lock(state.mutex);
    if (!folder)
    {
        state.path.clear();
        return;
    }
    if (access(folder, F_OK) != 0)
        mkdir(folder, 0755);
    state.path = std::string(folder) + "/logfile.txt";
    std::remove(state.path.c_str());
    state.writeOffset = 0;
}

void Log(const TString& message)
{
    TLogState& state = State();
    std::lock_guard lock(state.mutex);
    if (state.path.empty())
        return;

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

    std::string line = TimeText();
    line += ": ";
    line.append(message.c_str(), static_cast<std::size_t>(message.ByteLength()));
    line += '\n';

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
