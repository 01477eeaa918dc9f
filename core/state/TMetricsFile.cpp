/*
 * Appends metrics records as comma-separated lines to a file in the player folder and keeps the
 * data behind them: play time, a stopwatch per name and the latest value per key. An empty output
 * or time path turns the matching write into a no-op, so SetDataFolder belongs before the first
 * record. Play time is the total loaded by ReadTimeFile plus the milliseconds since construction,
 * and the time stamp of a record carries that sum. Stopwatches and values share one admission
 * rule: a new entry goes into its map first and is taken out again when the scripts' memory
 * account refuses it.
 */
#include "core/state/TMetricsFile.h"

#include "core/base/Log.h"
#include "core/base/Settings.h"
#include "core/files/XmlFile.h"
#include "core/state/MetricsFileStore.h"
#include "core/state/TGameState.h"
#include "core/state/TGameStateHost.h"

#include <cstring>
#include <ctime>
#include <fstream>

namespace HV50
{

namespace
{

constexpr std::size_t kTimeFileBytes = 4;

// The game's own files in the player folder, each with its lock, set-aside and journal names.
constexpr const char* kGameFilePrefixes[] = {"hiscore.dat", "prefsdb.dat", "postsettings.xml", "time.dat",
                                             "dxdiag.xml",  "reply.xml",   "running.lock",     "logfile"};

// Letters, digits, "-", "_" and ".", not leading with "." (no hidden or start-up file of a
// shell), and none of the game's own files.
bool IsPlainOutputName(const std::string& name)
{
    if (name.empty() || name[0] == '.')
        return false;
    for (const char c : name)
    {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '_' || c == '.';
        if (!plain)
            return false;
    }
    // The match is on the start of the name, so derived names are refused too: "time.dat.old"
    // fails on "time.dat", while "mytime.dat" passes.
    for (const char* prefix : kGameFilePrefixes)
    {
        if (name.compare(0, std::strlen(prefix), prefix) == 0)
            return false;
    }
    return true;
}

// Both callers pass text that went through OneLine, so for them only the quote and the comma
// decide.
bool NeedsQuotes(const std::string& text)
{
    return text.find_first_of("\",\r\n") != std::string::npos;
}

// A value stays inside its field and its record: control characters (line ends among them)
// become spaces.
std::string OneLine(std::string text)
{
    for (char& c : text)
    {
        // Without the cast, a platform with signed char would see bytes from 0x80 up as negative,
        // below 0x20, and non-ASCII text would turn into spaces.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = ' ';
    }
    return text;
}

// Doubles each inner quote and wraps the whole: a"b becomes "a""b".
std::string Quoted(const std::string& text)
{
    std::string quoted = "\"";
    for (const char c : text)
    {
        quoted += c;
        if (c == '"')
            quoted += '"';
    }
    return quoted + "\"";
}

} // namespace

TMetricsFile::TMetricsFile() : m_sessionStart(Now()) {}

TMetricsFile::~TMetricsFile()
{
    WriteComputerSpecs();
}

std::uint32_t TMetricsFile::Now()
{
    TGameStateHost* host = TGameState::GetHost();
    return host ? host->GetTimer() : 0;
}

void TMetricsFile::SetDataFolder(const TString& folder)
{
    m_folder = folder;
    // m_fileName carries its own leading slash, so folder and name join without a separator here.
    m_outputPath = m_folder + m_fileName;
    m_timePath = m_folder + "/time.dat";
    RemoveMetricsLeftovers(m_outputPath.c_str());
    RemoveMetricsLeftovers(m_timePath.c_str());
    m_shutdownTurn.Take();
    SetSetting("collectspecs", m_folder);
}

bool TMetricsFile::SetOutputFile(const TString& name)
{
    const std::string file = name.c_str();
    if (!IsPlainOutputName(file))
    {
        Log(TString::Printf("Metrics: output file '%s' refused: a plain file name is needed (letters, digits, "
                            "'-', '_', '.'; not leading with '.'; none of the game's own files)",
                            name.c_str()));
        return false;
    }
    m_fileName = ("/" + file).c_str();
    m_outputPath = m_folder + m_fileName;
    // With no folder set yet there is nothing to clean up; SetDataFolder later builds the path
    // from m_fileName and does it then.
    if (m_folder.NotEmpty())
        RemoveMetricsLeftovers(m_outputPath.c_str());
    return true;
}

void TMetricsFile::ReadTimeFile()
{
    if (m_timePath.IsEmpty())
        return;
    unsigned char data[kTimeFileBytes];
    std::ifstream file(m_timePath.c_str(), std::ios::binary);
    // A file shorter than four bytes fails the read and leaves the stored total as it was. Bytes
    // after the fourth are ignored.
    if (!file.read(reinterpret_cast<char*>(data), kTimeFileBytes))
        return;
    // Lowest byte first: 10 27 00 00 (hex) gives 0x2710, which is 10000 ms. The bytes are unsigned
    // so that values from 0x80 up do not spread their sign into the higher bits.
    m_storedTotal = static_cast<std::uint32_t>(data[0]) | static_cast<std::uint32_t>(data[1]) << 8 |
                    static_cast<std::uint32_t>(data[2]) << 16 | static_cast<std::uint32_t>(data[3]) << 24;
}

void TMetricsFile::WriteTimeFile()
{
    if (m_timePath.IsEmpty())
        return;
    // m_storedTotal is left alone, so writing twice in a session still counts the session once.
    // Calling ReadTimeFile after this in the same session would count it twice, as the file then
    // includes it.
    const std::uint32_t total = GetTotalTime();
    const char bytes[kTimeFileBytes] = {
        static_cast<char>(total & 0xff), static_cast<char>((total >> 8) & 0xff),
        static_cast<char>((total >> 16) & 0xff), static_cast<char>((total >> 24) & 0xff)};
    ReplaceMetricsFile(m_timePath.c_str(), std::string(bytes, kTimeFileBytes));
}

std::uint32_t TMetricsFile::GetSessionTime() const
{
    // Unsigned subtraction stays right when the timer wraps once: from 0xFFFFFFF0 to 0x10 gives
    // 0x20, or 32 ms.
    return Now() - m_sessionStart;
}

std::uint32_t TMetricsFile::GetTotalTime() const
{
    return GetSessionTime() + m_storedTotal;
}

TString TMetricsFile::FormatTimeStamp() const
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // FormatLine adds this text unquoted, so its two commas split it into three columns: date,
    // time and whole seconds. The division drops the rest, so 59999 ms prints as 59.
    return TString::Printf("%02d.%02d.%04d,%02d:%02d:%02d,%u", local.tm_mday, local.tm_mon + 1,
                           local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec,
                           GetTotalTime() / 1000u);
}

std::string TMetricsFile::FormatLine(const TString& name, const TString& timeStamp,
                                     const std::vector<TString>& fields)
{
    const std::string recordName = OneLine(name.c_str());
    std::string line = NeedsQuotes(recordName) ? Quoted(recordName) : recordName;
    line += ",";
    line += timeStamp.c_str();
    for (const TString& field : fields)
    {
        const std::string text = OneLine(field.c_str());
        // Judged on the cleaned text: 42 and 12ms stay bare, -5 becomes "-5", and an empty field
        // becomes "" so that its column remains visible.
        const bool bare = !text.empty() && text[0] >= '0' && text[0] <= '9' && !NeedsQuotes(text);
        line += ",";
        line += bare ? text : Quoted(text);
    }
    return line;
}

std::string TMetricsFile::Record(const TString& name, const std::vector<TString>& fields) const
{
    return FormatLine(name, FormatTimeStamp(), fields) + "\r\n";
}

void TMetricsFile::WriteLine(const TString& name, const std::vector<TString>& fields) const
{
    if (m_outputPath.IsEmpty())
        return;
    AppendMetricsLine(m_outputPath.c_str(), Record(name, fields));
}

void TMetricsFile::WriteComputerSpecs() const
{
    SetSetting("getspecs", m_folder);
    const TString specs = GetSetting("specs");
    if (specs.IsEmpty())
        return;
    std::vector<TString> names;
    std::vector<TString> values;
    TiXmlDocument document;
    document.SetValue("computer specifications");
    // Text that does not parse leaves both lists empty, and the two records are then written
    // without fields.
    if (const TiXmlElement* root = ParseXmlText(document, specs.c_str()) ? document.RootElement() : nullptr)
    {
        for (const TiXmlElement* item = root->FirstChildElement(); item; item = item->NextSiblingElement())
        {
            names.emplace_back(item->Value());
            const char* text = item->GetText();
            // An element without text still adds an empty value, which keeps column n of the
            // values under column n of the names.
            values.emplace_back(text ? text : "");
        }
    }
    // Both records in one write: one wait for the file's lock at most.
    if (m_outputPath.NotEmpty())
        AppendMetricsLine(m_outputPath.c_str(), Record("ComputerSpecFields", names) + Record("ComputerSpecs", values));
}

bool TMetricsFile::SetValue(const TString& key, const TString& value)
{
    const std::string name = key.c_str();
    if (value.ByteLength() == 0)
    {
        m_values.erase(name);
        return true;
    }
    TValue& entry = m_values[name];
    // The text is assigned only after the account agrees. A 5-byte key with a 10-byte value asks
    // for 64 + 5 + 10 = 79 bytes. On refusal an older entry keeps its text, while an entry just
    // made by the lookup above holds nothing yet and is removed.
    if (!entry.kept.ResizeForCaller(EntryCostBytes + name.size() + value.ByteLength()))
    {
        if (entry.kept.IsEmpty())
            m_values.erase(name);
        return false;
    }
    entry.text = value;
    return true;
}

TString TMetricsFile::GetValue(const TString& key) const
{
    const auto found = m_values.find(key.c_str());
    return found == m_values.end() ? TString() : found->second.text;
}

TMetricsFile::TTimer* TMetricsFile::KeptTimer(const TString& name)
{
    const std::string key = name.c_str();
    TTimer& timer = m_timers[key];
    // A timer is charged once, when it is made, because its size never changes afterwards. The
    // returned pointer stays valid while other timers are added, since map entries do not move.
    if (timer.kept.IsEmpty() && !timer.kept.ResizeForCaller(EntryCostBytes + key.size()))
    {
        m_timers.erase(key);
        return nullptr;
    }
    return &timer;
}

bool TMetricsFile::SetTimer(const TString& name, int milliseconds)
{
    TTimer* const timer = KeptTimer(name);
    if (!timer)
        return false;
    // Setting also stops a running timer; the next starting value in UpdateTimer carries on from
    // the held time.
    timer->running = false;
    timer->held = milliseconds > 0 ? static_cast<std::uint32_t>(milliseconds) : 0;
    return true;
}

bool TMetricsFile::UpdateTimer(const TString& name, const TString& value)
{
    TTimer* const found = KeptTimer(name);
    if (!found)
        return false;
    TTimer& timer = *found;
    const std::string text = value.c_str();
    // Started at 1000, stopped at 1500 and started again at 2000, a timer reads 800 at 2300: 500
    // held plus 300 running. Stopping a stopped timer or starting a running one changes nothing,
    // so repeated values do not disturb the reading.
    if (text == "0")
    {
        if (timer.running)
        {
            timer.held += Now() - timer.started;
            timer.running = false;
        }
    }
    else if (text.compare(0, 7, "restart") == 0)
    {
        timer.held = 0;
        timer.started = Now();
        timer.running = true;
    }
    else if (!timer.running)
    {
        timer.started = Now();
        timer.running = true;
    }
    return true;
}

int TMetricsFile::ReadTimer(const TString& name) const
{
    const auto found = m_timers.find(name.c_str());
    if (found == m_timers.end())
        return 0;
    const TTimer& timer = found->second;
    return static_cast<int>(timer.running ? timer.held + (Now() - timer.started) : timer.held);
}

} // namespace HV50
