#pragma once

#include "core/base/TString.h"
#include "core/state/TGameStateHandler.h"
#include "core/state/TMetricsFile.h"
#include "core/state/TStatusBlock.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace HV50
{

// Turns what the game declares through game-state keys into metrics records. A small command
// language in the keys declares blocks: "begin-session" blocks are written at shutdown,
// "begin-status" blocks at their "end-", "begin-elapsed(N)" blocks once the total play time
// reaches N minutes; "add-state", "add-timer" and "add-value" add fields to the open block.
// While a block is open it takes every key. Every other key is remembered as its latest value
// and is a stopwatch: a non-zero value starts it, "0" stops it, "restart" restarts it, and the
// key "elapsed-time <key>" reads it in ms. The records go to the folder of the first
// "userdatadir" (the engine's player folder; later ones are refused) under the plain name an
// "outputfile" may give (TMetricsFile::SetOutputFile). Writing a record is left to the concrete
// handler.
class TMetricsGameStateHandler : public TGameStateHandler
{
public:
    TMetricsGameStateHandler();
    ~TMetricsGameStateHandler() override;

    bool OnSetState(const char* key, const char* value) override;
    const char* FilterState(const char* key, const char* value) override;
    bool QueryRestartMode() override;
    bool QueryJumpToMenu() override;
    bool QueryMuteGame() override;
    bool QueryPaused() override;
    // Writes every session block, in name order.
    void Shutdown() override;

    virtual void WriteRecord(const TStatusBlock& block, TMetricsFile& file) = 0;

    // Writes the elapsed blocks whose minute has come, smallest first.
    void UpdateElapsedBlocks();

protected:
    // The end of the session while the concrete WriteRecord is in force: due elapsed blocks,
    // then the time file. The concrete handler's destructor calls it.
    void FinishSession();

private:
    enum TBlockState : std::int32_t
    {
        kIdle = 0,
        kInSession = 1,
        kInStatus = 2,
        kInElapsed = 3,
        kSkippingElapsed = 4,
    };

    // Empty when the key was a command (or taken by an open block), else the key itself.
    TString ProcessBlock(const TString& key, const TString& value);
    // Without a current block (an elapsed block with a bad count), or past the scripts' memory
    // budget, the value is dropped.
    void AddToCurrent(std::shared_ptr<TGameStateValue> value);
    void OpenElapsedBlock(const TString& key, const TString& value);
    void CloseBlock(const TString& key);
    void ReportError(const TString& message);

    std::unique_ptr<TMetricsFile> m_file;
    TBlockState m_state = kIdle;
    TStatusBlock* m_current = nullptr;
    std::unique_ptr<TStatusBlock> m_statusBlock; // the open status block
    bool m_outputReady = false;
    bool m_folderTaken = false;
    bool m_swallowLogged = false;
    std::map<std::string, TStatusBlock> m_sessionBlocks;
    std::map<std::int32_t, TStatusBlock> m_elapsedBlocks;
    std::string m_filtered;
};

} // namespace HV50
