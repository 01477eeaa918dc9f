#pragma once

#include "core/base/ScriptMemoryAccount.h"
#include "core/base/TString.h"
#include "core/state/PlayerFileWait.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace HV50
{

// Where the metrics records go and what the metrics handler keeps between them: the latest value
// of every key, a stopwatch per key, and the play time (this session's, from the platform timer,
// plus the total of earlier sessions kept in "time.dat"). Records are lines appended to
// "metrics.txt" in the player folder, each in one write, so a killed process leaves whole lines
// (MetricsFileStore.h).
// Main thread only.
class TMetricsFile
{
public:
    // The session starts now (platform timer).
    TMetricsFile();
    // Writes the computer-specs records.
    ~TMetricsFile();
    TMetricsFile(const TMetricsFile&) = delete;
    TMetricsFile& operator=(const TMetricsFile&) = delete;

    // The output folder ("userdatadir"): records go to its metrics file, the total to its
    // "time.dat"; the platform is asked to collect the computer's specifications there. What a
    // killed rewrite of the metrics file or of "time.dat" left behind is removed.
    void SetDataFolder(const TString& folder);
    // Another file name in the output folder ("outputfile"), cleared as by SetDataFolder. Only a
    // plain name is taken: letters, digits, "-", "_" and ".", not leading with ".", and none of
    // the game's own files nor their lock, set-aside or journal names. Others are refused
    // (logged): false.
    bool SetOutputFile(const TString& name);
    const TString& GetOutputPath() const { return m_outputPath; }

    // The stored total from "time.dat", when it opens with 4 bytes.
    void ReadTimeFile();
    // The total play time as the whole of "time.dat", replaced through a temporary file under the
    // file's lock.
    void WriteTimeFile();
    std::uint32_t GetSessionTime() const;
    std::uint32_t GetTotalTime() const;
    std::uint32_t GetStoredTotal() const { return m_storedTotal; }

    // "dd.mm.yyyy,hh:mm:ss,<total seconds>" in local time.
    TString FormatTimeStamp() const;
    // Appends one record: the name, the time stamp, the fields. Without an output path, when the
    // file does not open, or when it is full (kMaxMetricsFileBytes), the record is lost.
    void WriteLine(const TString& name, const std::vector<TString>& fields) const;
    // The "ComputerSpecFields" and "ComputerSpecs" records from the platform's "specs" text.
    void WriteComputerSpecs() const;

    // What is kept per key is on the scripts' memory account (ScriptMemoryAccount), as scripts
    // choose the keys: a growth the account refuses leaves the key as it was (false). The empty
    // value removes the key.
    bool SetValue(const TString& key, const TString& value);
    // Empty for a key never seen.
    TString GetValue(const TString& key) const;

    // A stopped timer holding the ms (negative counts as 0). A new timer the account refuses is
    // not made (false).
    bool SetTimer(const TString& name, int milliseconds);
    // "0" stops the timer, "restart..." runs it from 0, anything else runs a stopped timer on. A
    // new timer the account refuses is not made (false).
    bool UpdateTimer(const TString& name, const TString& value);
    // The reading in ms; 0 for a timer never set.
    int ReadTimer(const TString& name) const;

    // One record line without its line end: control characters (CR and LF among them) become
    // spaces, so that no value ends its record; fields quoted when they hold a quote or comma or
    // do not start with a digit (quotes doubled); the name quoted only when it holds one.
    static std::string FormatLine(const TString& name, const TString& timeStamp,
                                  const std::vector<TString>& fields);

private:
    struct TTimer
    {
        bool running = false;
        std::uint32_t held = 0;    // ms gathered before the current run
        std::uint32_t started = 0; // platform timer at the start of the current run
        TScriptHeldBytes kept;
    };
    struct TValue
    {
        TString text;
        TScriptHeldBytes kept;
    };
    // What a map entry costs besides its key and value.
    static constexpr std::size_t EntryCostBytes = 64;

    static std::uint32_t Now();
    // The timer of the name, made when new; null when the account refuses a new one.
    TTimer* KeptTimer(const TString& name);
    // The record as a line of the file, with its line end.
    std::string Record(const TString& name, const std::vector<TString>& fields) const;

    std::map<std::string, TValue> m_values;
    std::map<std::string, TTimer> m_timers;
    std::uint32_t m_sessionStart;
    std::uint32_t m_storedTotal = 0;
    TString m_folder;
    TString m_fileName = "/metrics.txt";
    TString m_outputPath;
    TString m_timePath;
    TShutdownSaveTurn m_shutdownTurn; // the last records, as the file goes
};

} // namespace HV50
