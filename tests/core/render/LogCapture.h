#pragma once

#include "compat/CompatLog.h"
#include "core/base/Log.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace HV50
{

// Sends the engine's log, with the stand-in layer's lines as in the game, to a temporary folder for
// the life of the object and reads it back.
class LogCapture
{
public:
    LogCapture()
    {
        char pattern[] = "/tmp/hv50-render-log-XXXXXX";
        if (mkdtemp(pattern) != nullptr)
            m_folder = pattern;
        InitLog(m_folder.c_str());
        SetCompatLogSink([](const char* line) { Log(line); });
    }
    ~LogCapture()
    {
        SetCompatLogSink(nullptr);
        InitLog(nullptr);
        std::system(("rm -rf '" + m_folder + "'").c_str());
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::string Text() const
    {
        std::ifstream file(m_folder + "/logfile.txt", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }
    bool Contains(const std::string& message) const { return Text().find(message) != std::string::npos; }
    void Clear() const { std::remove((m_folder + "/logfile.txt").c_str()); }

private:
    std::string m_folder;
};

} // namespace HV50
