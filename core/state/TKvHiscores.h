#pragma once

#include "core/base/TString.h"
#include "core/state/HiscoreRecords.h"
#include "core/state/PlayerFileWait.h"

#include <memory>
#include <string>
#include <vector>

namespace HV50
{

struct THiscoreServerState;

// The engine's hiscore and medal client. Locally it keeps score tables (one per game mode, at
// most 500 rows each in rank order), the players' medal lists and their remembered server
// accounts in "user:hiscore.dat" (enciphered with a checksum; written atomically, a damaged file is
// set aside; a save joins this copy's changes with what another copy saved meanwhile, all under
// the file's lock, and a save that gets no lock or whose write fails keeps its changes for the
// next; a row leaves only when some copy removed it, HiscoreLineage.h). Towards the hiscore
// service it submits the player's best score or medals, through the local server library when
// present, else as an HTTP POST, and is polled for the reply. Main thread only.
class TKvHiscores
{
public:
    enum TPlayerValue
    {
        Language = 0,
        PlayerName = 1,
        TableName = 2,
    };
    enum TScoreKind
    {
        BestUnsubmitted = 0,
        ServerRow = 1,
        Best = 2,
    };
    enum TSubmitFlags
    {
        SubmitScore = 1,
        SubmitMedals = 2, // with the score, or alone without SubmitScore
    };
    enum TPollResult
    {
        Finished = 0,
        Running = 1,
        Failed = 2,
    };

    static constexpr int kMaxRows = 500;

    // Loads the file; with save clear, or without a usable data key, the file is never written.
    explicit TKvHiscores(bool save);
    // Tries once more to save changes that no save could write.
    ~TKvHiscores();

    TKvHiscores(const TKvHiscores&) = delete;
    TKvHiscores& operator=(const TKvHiscores&) = delete;

    // Language (ignored while "settings.xml" fixes it), player name (also forgets the account last
    // submitted) or table name; other kinds do nothing.
    void SetPlayerValue(int kind, const TString& text);

    // Records a score of the current player in the current table and saves. With onePerPlayer the
    // player keeps one row: a lower or equal score changes nothing, a higher one replaces the row
    // and keeps its guid.
    void AddScore(int score, bool onePerPlayer, const TString& gameData);

    // Removes the player's rows, medals and remembered account, and saves.
    void DeleteUser(const TString& player);

    // The current player's best row of the current table (not yet submitted, or any), or the
    // player's row of the last server list. Each output may be null.
    bool GetPlayerScore(int kind, int* score, int* rank, TString* gameData) const;
    bool GetAccount(TString* account, TString* password) const;

    int GetNumMedals() const;
    int GetNumUnsubmittedMedals() const;
    // modeMedal: 1 for a medal of one game mode, 0 for one of the whole game.
    bool GetMedal(int index, TString* name, int* modeMedal, TString* mode, TString* gameData) const;

    // Starts a submission (flags: TSubmitFlags); true when a request was started. A submission that
    // starts nothing also ends the previous one, so that polling then reports a failure.
    bool SubmitToServer(const TString& account, const TString& password, bool remember, int flags);

    // Running, Failed (errorText set) or Finished (qualified: the score made the server's table).
    // Either output may be null.
    int PollServer(TString* errorText, bool* qualified);

private:
    void Load();
    // Whether this copy's records differ from what it last read or wrote.
    bool HasUnsavedChanges() const;
    void Save();
    // Waits up to lockWaitMs for another copy's save to end; without the lock, and when the write
    // fails, the changes are kept for the next save.
    void SaveWaiting(int lockWaitMs);
    void ReadSettingsFile();
    const THiscoreRow* FindBestRow(bool unsubmittedOnly) const;
    const std::vector<TMedal>* PlayerMedals() const;
    const THiscoreRow* FindServerRow() const;

    bool StartScoreSubmission(const TString& account, const TString& password, bool remember, bool medals);
    bool StartMedalSubmission(const TString& account, const TString& password, bool remember);
    bool BeginRequest(const char* action);
    void Send(const char* payloadName, const TString& payload);
    void EndRequest();
    void RememberAccount(const TString& account, const TString& password, bool remember);
    TString FailureText() const;
    int FinishSubmission(const char* reply, TString* errorText, bool* qualified);

    std::unique_ptr<THiscoreServerState> m_state;
    TShutdownSaveTurn m_shutdownTurn; // the last try, as the store goes
};

} // namespace HV50
