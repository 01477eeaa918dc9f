/*
 * Reads game-state keys as a small block language and hands finished blocks to the concrete
 * handler's WriteRecord. OnSetState first writes the elapsed blocks that are due, then offers the
 * key to ProcessBlock; only a key that comes back goes on to the folder, file or stopwatch
 * handling. m_state and m_current carry the open block from call to call, and m_current points
 * into the block containers, so it must not be used after its block is gone. Elapsed blocks have
 * no timer of their own and are checked whenever the engine sets, filters or queries something.
 */
#include "core/state/TMetricsGameStateHandler.h"

#include "core/base/Log.h"

#include <cstring>

namespace HV50
{

namespace
{

constexpr std::uint32_t kMinuteMs = 60000;
constexpr int kTimerNameStart = 13; // after "elapsed-time" and its separator

bool StartsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

TString TimerNameOf(const char* key)
{
    // "elapsed-time level" gives "level". The length test keeps the pointer inside the text: a
    // bare "elapsed-time" has 12 characters, and offset 13 would lie past its end.
    return std::strlen(key) > kTimerNameStart ? TString(key + kTimerNameStart) : TString();
}

} // namespace

TMetricsGameStateHandler::TMetricsGameStateHandler() : m_file(std::make_unique<TMetricsFile>()) {}

TMetricsGameStateHandler::~TMetricsGameStateHandler()
{
    // Blocks go first; the metrics file writes the computer-specs records as it goes.
    m_statusBlock.reset();
    m_elapsedBlocks.clear();
    m_sessionBlocks.clear();
    m_file.reset();
}

void TMetricsGameStateHandler::FinishSession()
{
    UpdateElapsedBlocks();
    m_file->WriteTimeFile();
}

bool TMetricsGameStateHandler::OnSetState(const char* key, const char* value)
{
    UpdateElapsedBlocks();
    const TString name = ProcessBlock(key, value);
    // An empty name means the block language took the key; that is the one case answered with
    // true.
    if (name.IsEmpty())
        return true;
    if (name == "commondatadir")
        return false;
    if (name == "userdatadir" || name == "outputfile")
    {
        if (name == "userdatadir")
        {
            // The engine names the player folder before any script runs; a script may not move
            // the metrics file out of it.
            if (m_folderTaken)
            {
                Log(TString::Printf("Metrics: output folder '%s' refused: the player folder is set once, by the engine",
                                    value));
                return false;
            }
            m_folderTaken = true;
            m_file->SetDataFolder(value);
        }
        else if (!m_file->SetOutputFile(value))
            return false;
        m_file->ReadTimeFile();
        // Until this is set, UpdateElapsedBlocks holds its blocks back, as neither a stored total
        // nor an output path may be there yet.
        m_outputReady = true;
        return false;
    }
    // "elapsed-time level" with the value 5000 leaves the timer "level" stopped at 5000 ms. Other
    // keys drive the timer of their own name.
    if (StartsWith(key, "elapsed-time"))
        m_file->SetTimer(TimerNameOf(key), TString(value).ToInt());
    else
        m_file->UpdateTimer(name, value);
    m_file->SetValue(name, value);
    return false;
}

TString TMetricsGameStateHandler::ProcessBlock(const TString& key, const TString& value)
{
    const char* text = key.c_str();
    // Blocks do not nest: the "begin-" commands count only while idle, and inside an open block
    // they are swallowed like any unknown key.
    if (m_state == kIdle)
    {
        if (key == "begin-status")
        {
            m_statusBlock = std::make_unique<TStatusBlock>(value);
            m_current = m_statusBlock.get();
            m_state = kInStatus;
        }
        else if (key == "begin-session")
        {
            // A name used before leads back to the same block object. Map entries do not move, so
            // the pointer survives the adding of other blocks.
            m_current = &m_sessionBlocks[value.c_str()];
            m_current->SetName(value);
            m_state = kInSession;
        }
        else if (StartsWith(text, "begin-elapsed"))
            OpenElapsedBlock(key, value);
        else
            return key;
        // Rearmed with each opened block, so a block logs at most one swallowed key.
        m_swallowLogged = false;
        return TString();
    }

    // Any "end-" key closes whatever block is open; the rest of the key is not compared. The test
    // precedes the skipping state, which could otherwise never be left.
    if (StartsWith(text, "end-"))
        CloseBlock(key);
    else if (m_state == kSkippingElapsed)
        ; // the declaration is ignored up to its end
    else if (key == "add-state")
        AddToCurrent(std::make_shared<TStatusValue>(value));
    else if (key == "add-timer")
        AddToCurrent(std::make_shared<TElapsedTimeValue>(value));
    else if (key == "add-value")
        AddToCurrent(std::make_shared<TConstValue>(value));
    else if (!m_swallowLogged)
    {
        // An open block takes every key; a script that forgot its "end-" silences them all.
        m_swallowLogged = true;
        Log(TString::Printf("Metrics: key '%s' taken by an open block (missing \"end-\"?)", text));
    }
    return TString();
}

void TMetricsGameStateHandler::AddToCurrent(std::shared_ptr<TGameStateValue> value)
{
    // The target is tested first, so a value with nowhere to go does not ask for memory.
    if (m_current && value->HoldItsBytes())
        m_current->AddValue(std::move(value));
}

void TMetricsGameStateHandler::OpenElapsedBlock(const TString& key, const TString& value)
{
    const char* text = key.c_str();
    // The count starts at index 14, behind the 13 characters of "begin-elapsed" and one separator.
    const int minutes = std::strlen(text) > 14 ? TString(text + 14).ToInt() : 0;
    if (minutes <= 0)
    {
        // A negative count would sort first and hold back every later block for good.
        ReportError(TString("Incorrect time value in: ") + key);
        m_current = nullptr;
        // The state still says open, so the add commands and the "end-" of the bad block are
        // consumed instead of becoming stopwatches.
        m_state = kInElapsed;
        return;
    }
    // Compares with earlier sessions only: a stored 150000 ms is 2 full minutes, so a block for
    // minute 2 is skipped as already reached and one for minute 3 is opened.
    if (static_cast<std::uint32_t>(minutes) > m_file->GetStoredTotal() / kMinuteMs)
    {
        m_current = &m_elapsedBlocks[minutes];
        m_current->SetName(value);
        m_state = kInElapsed;
    }
    else
    {
        m_state = kSkippingElapsed;
    }
}

void TMetricsGameStateHandler::CloseBlock(const TString& key)
{
    switch (m_state)
    {
    // Only a status block is written at its end; session blocks wait for Shutdown and elapsed
    // blocks for their minute.
    case kInStatus:
        if (m_statusBlock)
            WriteRecord(*m_statusBlock, *m_file);
        m_statusBlock.reset();
        break;
    case kInSession:
    case kInElapsed:
    case kSkippingElapsed:
        break;
    default:
        ReportError(TString("Unexpected state in ProcessBlock: ") + key);
        break;
    }
    m_current = nullptr;
    m_state = kIdle;
}

void TMetricsGameStateHandler::ReportError(const TString& message)
{
    m_file->WriteLine("TGlimmarkHandlerError", {message});
}

const char* TMetricsGameStateHandler::FilterState(const char* key, const char* value)
{
    UpdateElapsedBlocks();
    if (!StartsWith(key, "elapsed-time"))
        return value;
    // Padded on the left to 12 characters: 1500 comes out behind eight spaces. The returned
    // pointer lasts until the next "elapsed-time" key is filtered by this object.
    m_filtered = TString::Printf("%12d", m_file->ReadTimer(TimerNameOf(key))).c_str();
    return m_filtered.c_str();
}

bool TMetricsGameStateHandler::QueryRestartMode()
{
    // The answer is fixed; the call serves as one more regular moment to write due blocks, as in
    // the other queries below.
    UpdateElapsedBlocks();
    return false;
}

bool TMetricsGameStateHandler::QueryJumpToMenu()
{
    UpdateElapsedBlocks();
    return false;
}

bool TMetricsGameStateHandler::QueryMuteGame()
{
    UpdateElapsedBlocks();
    return false;
}

bool TMetricsGameStateHandler::QueryPaused()
{
    UpdateElapsedBlocks();
    return false;
}

void TMetricsGameStateHandler::Shutdown()
{
    for (const auto& [name, block] : m_sessionBlocks)
        WriteRecord(block, *m_file);
    TGameStateHandler::Shutdown();
}

void TMetricsGameStateHandler::UpdateElapsedBlocks()
{
    while (m_outputReady && !m_elapsedBlocks.empty())
    {
        const auto first = m_elapsedBlocks.begin();
        // The map is sorted by minute, so the first block not yet due ends the search. With blocks
        // for 5, 10 and 30 and a total of 12 minutes, the first two are written and 30 stays.
        if (m_file->GetTotalTime() / kMinuteMs < static_cast<std::uint32_t>(first->first))
            return;
        // The open elapsed block may be the one written: add commands then have no target.
        if (m_current == &first->second)
            m_current = nullptr;
        WriteRecord(first->second, *m_file);
        m_elapsedBlocks.erase(first);
    }
}

} // namespace HV50
