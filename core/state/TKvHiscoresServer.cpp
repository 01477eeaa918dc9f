// The server side of TKvHiscores: submissions, polling and the server's replies.
#include "core/base/Log.h"
#include "core/state/HiscoreEndpoint.h"
#include "core/state/HiscorePayload.h"
#include "core/state/HiscoreReply.h"
#include "core/state/THiscoreServerState.h"
#include "core/state/TKvHiscores.h"

#include <cstring>

namespace HV50
{

namespace
{

constexpr const char* kConnectionError = "Unable to connect to server. Please try again later.";

// A null text counts as not containing the part, so callers can pass a reply pointer without
// testing it first.
bool Contains(const char* text, const char* part)
{
    return text && std::strstr(text, part) != nullptr;
}

} // namespace

// A non-ASCII account starts nothing. The score flag wins over the medal flag: flags 3 sends the
// score with the medals along, flags 2 sends medals alone and needs at least one in the player's
// list.
bool TKvHiscores::SubmitToServer(const TString& account, const TString& password, bool remember, int flags)
{
    bool started = false;
    if (!account.IsAscii())
    {
        Log(TString("ERROR -------- ERROR -------- Invalid User name ") + account);
    }
    else if (flags & SubmitScore)
    {
        started = StartScoreSubmission(account, password, remember, (flags & SubmitMedals) != 0);
    }
    else if ((flags & SubmitMedals) && GetNumMedals() > 0)
    {
        started = StartMedalSubmission(account, password, remember);
    }
    // Polling must not report on an earlier request.
    if (!started)
        EndRequest();
    return started;
}

// Sends the best local row of the current table, whether or not it was submitted before. The row
// pointer stays valid throughout, since nothing called here changes the score tables.
bool TKvHiscores::StartScoreSubmission(const TString& account, const TString& password, bool remember,
                                       bool medals)
{
    THiscoreServerState& state = *m_state;
    // An owner left by an unanswered submission would otherwise let this score's reply mark medals
    // that were not sent with it.
    state.submittedMedalsOwner.reset();
    // Copied now because the current table may change before the reply arrives; FinishSubmission
    // marks rows in this one.
    state.submittedTable = state.tableName.c_str();
    const THiscoreRow* best = FindBestRow(false);
    // Without a local row the medals can still go alone, if they were asked for and there are
    // some.
    if (!best)
        return medals && GetNumMedals() > 0 && StartMedalSubmission(account, password, remember);
    if (!BeginRequest("submit"))
        return false;

    state.lastAccount = password.NotEmpty() ? account : TString();
    // Medals travel with a score only when a password is given; otherwise the score goes alone and
    // no medal owner is recorded.
    const std::vector<TMedal>* medalList = medals && password.NotEmpty() ? PlayerMedals() : nullptr;
    if (medalList)
        state.submittedMedalsOwner = state.playerName.c_str();
    Send("score", BuildScorePayload(*best, account, password, state.tableName, state.gameHandle, medalList));
    if (state.localServer)
    {
        state.localServer->SubmitScore(state.gameHandle, state.tableName, account, password, best->guid,
                                       best->version, best->gameData, best->score, state.dataKey,
                                       medalList ? MedalElementText(*medalList, false) : TString());
    }
    // This changes only the records in memory; the save after an accepted reply, or any other
    // later save, writes it to the file.
    RememberAccount(account, password, remember);
    return true;
}

bool TKvHiscores::StartMedalSubmission(const TString& account, const TString& password, bool remember)
{
    THiscoreServerState& state = *m_state;
    const std::vector<TMedal>* medals = PlayerMedals();
    if (!medals || !BeginRequest("medals"))
        return false;
    state.submittedMedalsOwner = state.playerName.c_str();
    state.lastAccount = account;
    Send("medals", BuildMedalPayload(account, password, state.gameHandle, *medals));
    if (state.localServer)
    {
        state.localServer->SubmitMedals(state.gameHandle, state.tableName, account, password,
                                        MedalElementText(*medals, true), state.dataKey);
    }
    RememberAccount(account, password, remember);
    return true;
}

// Sets the parameters that score and medal requests share. It must run before Send, because it
// replaces the client that Send adds the payload to.
bool TKvHiscores::BeginRequest(const char* action)
{
    THiscoreServerState& state = *m_state;
    // The endpoint matters only for HTTP; with the local library no request leaves through it, so
    // it is not checked.
    if (!state.localServer && !IsAllowedHiscoreEndpoint(state.endpoint))
        return false;
    // A new client abandons the request of the previous one.
    state.http = std::make_unique<TSimpleHttp>();
    state.http->SetRequest(state.endpoint, true, TString(), TString());
    state.http->AddParam("lang", state.language);
    state.http->AddParam("ver", "1.0");
    state.http->AddParam("game", state.gameHandle);
    state.http->AddParam("action", action);
    state.pendingKind = THiscoreServerState::Submission;
    state.requestStarted = true;
    return true;
}

void TKvHiscores::Send(const char* payloadName, const TString& payload)
{
    THiscoreServerState& state = *m_state;
    state.http->AddParam(payloadName, EncodePayload(state.cipher, payload));
    // With the local library the HTTP client is filled but not sent; the caller then hands the
    // plain values to the library.
    if (!state.localServer)
        state.http->Send(1);
}

// Clearing requestStarted is what makes polling fail, also with the local library, whose status
// could still describe an earlier request.
void TKvHiscores::EndRequest()
{
    m_state->http = std::make_unique<TSimpleHttp>();
    m_state->requestStarted = false;
}

void TKvHiscores::RememberAccount(const TString& account, const TString& password, bool remember)
{
    if (remember)
        m_state->data.accounts[m_state->playerName.c_str()] = {account, password};
    else
        m_state->data.accounts.erase(m_state->playerName.c_str());
}

// The message taken from a reply comes first, then the default from "settings.xml", then the
// built-in text.
TString TKvHiscores::FailureText() const
{
    if (m_state->lastMessage.NotEmpty())
        return m_state->lastMessage;
    return m_state->defaultError.NotEmpty() ? m_state->defaultError : TString(kConnectionError);
}

int TKvHiscores::PollServer(TString* errorText, bool* qualified)
{
    THiscoreServerState& state = *m_state;
    // Stays Failed when no request was started, so neither the library nor the client is asked.
    int status = THttpStatus::Failed;
    if (state.requestStarted)
        status = state.localServer ? state.localServer->GetStatus() : state.http->GetStatus();
    // Status and poll result number their values differently: the library gives 0 for running and
    // 1 for finished, TPollResult the reverse. The status is therefore translated, not returned.
    if (status == THttpStatus::Running)
        return Running;
    if (status != THttpStatus::Finished)
    {
        // No reply was read, so lastMessage, which may belong to an earlier one, is left out here.
        if (errorText)
            *errorText = state.defaultError.NotEmpty() ? state.defaultError : TString(kConnectionError);
        return Failed;
    }

    // The reply is kept in the state because the pointer below refers to its text; lastReply must
    // not change while that pointer is in use.
    state.lastReply =
        state.localServer ? state.localServer->GetContents() : TString(state.http->GetResponse());
    const char* reply = state.lastReply.c_str();
    bool passed = false;
    switch (state.pendingKind)
    {
    case THiscoreServerState::Submission:
        return FinishSubmission(reply, errorText, qualified);
    case THiscoreServerState::ScoreList:
        passed = ReadServerScoreList(reply, state.serverRows, state.ownServerRow, state.lastMessage);
        if (!passed && Contains(reply, "Missing required parameter: type"))
            state.lastMessage = "Score request failed because game mode is not valid";
        else if (!passed && state.serverTables.empty())
            state.lastMessage = "Score request failed because no category information has been received yet";
        break;
    case THiscoreServerState::TableList:
        passed = ReadServerTableList(reply, state.serverTables, state.lastMessage);
        break;
    default:
        return Finished;
    }
    if (passed)
        return Finished;
    if (errorText)
        *errorText = FailureText();
    return Failed;
}

// Failure leaves qualified untouched. Polling again after success handles the same reply again,
// which is harmless to rows already marked.
int TKvHiscores::FinishSubmission(const char* reply, TString* errorText, bool* qualified)
{
    THiscoreServerState& state = *m_state;
    TiXmlDocument document;
    if (!CheckHiscoreReply(reply, document, state.lastMessage))
    {
        if (errorText)
            *errorText = FailureText();
        // The account was refused: it is not offered again (it leaves the file at the next save).
        if (Contains(reply, "hiscore.error.invalidUsernameOrPassword"))
            state.data.accounts.erase(state.playerName.c_str());
        return Failed;
    }

    const TiXmlElement* root = document.FirstChildElement("hiscore");
    bool madeTable = false;
    // A reply with a "medals" element answers a medal submission: no score row is marked and
    // qualified becomes false.
    if (!root->FirstChildElement("medals"))
    {
        // The accepted score retires the player's rows of the table it came from.
        if (state.submittedTable)
        {
            const auto table = state.data.tables.find(*state.submittedTable);
            if (table != state.data.tables.end())
            {
                // With rows of 900, 700 and 500 for this player, accepting the 900 marks all
                // three, so BestUnsubmitted finds nothing until another score is added.
                for (THiscoreRow& row : table->second)
                {
                    if (row.name == state.playerName)
                        row.submitted = true;
                }
            }
        }
        // Save can replace the whole data with the merged records, so no iterator or pointer into
        // it may be used afterwards; the medals below are looked up afresh.
        Save();
        madeTable = root->FirstChildElement("score") != nullptr;
    }
    if (qualified)
        *qualified = madeTable;
    // The owner was noted at submission, so a change of player since then does not mark another
    // player's medals.
    if (state.submittedMedalsOwner)
    {
        const auto medals = state.data.medals.find(*state.submittedMedalsOwner);
        if (medals != state.data.medals.end())
        {
            for (TMedal& medal : medals->second)
                medal.submitted = true;
        }
        state.submittedMedalsOwner.reset();
        Save();
    }
    return Finished;
}

// Prefers the row index read with the list, then falls back to matching account name and guid. The
// pointer refers into serverRows and lasts only until that list changes.
const THiscoreRow* TKvHiscores::FindServerRow() const
{
    const THiscoreServerState& state = *m_state;
    if (state.serverRows.empty())
        return nullptr;
    if (state.ownServerRow >= 0 && state.ownServerRow < static_cast<int>(state.serverRows.size()))
        return &state.serverRows[static_cast<std::size_t>(state.ownServerRow)];

    // The name to look for is the remembered account, else the account last submitted, else the
    // player name.
    TString account;
    if (!GetAccount(&account, nullptr))
        account = state.lastAccount.NotEmpty() ? state.lastAccount : state.playerName;
    const auto table = state.data.tables.find(state.tableName.c_str());
    if (table == state.data.tables.end())
        return nullptr;
    for (const THiscoreRow& serverRow : state.serverRows)
    {
        if (!(serverRow.name == account))
            continue;
        for (const THiscoreRow& localRow : table->second)
        {
            // Local rows run from high to low. For a server score of 700 and local rows 900, 700,
            // 500, the search stops at 500. A higher local row can still match, because a better
            // score in one-row-per-player mode keeps its guid. The break ends only this inner
            // search; the next server row is still tried.
            if (localRow.score < serverRow.score)
                break;
            if (localRow.guid == serverRow.guid)
                return &serverRow;
        }
    }
    return nullptr;
}

} // namespace HV50
