#pragma once

#include "core/base/TString.h"

namespace HV50
{

// The pieces of a level's progress text: the act token, the run section (which acts were begun and
// which of their sub-scenes were entered) and the reading of both. The text is stored in the
// player's preferences, so its tokens and blanks are a file format.
namespace ProgressText
{

inline constexpr char kRunStart[] = "subScenesStart ";
inline constexpr char kActEnd[] = "subScenesActEnd ";
inline constexpr char kRunEnd[] = "subScenesRunEnd ";
inline constexpr char kRecordEnd[] = "End ";

// "%d," without anything before its first digit: 3 gives "3,".
TString SubSceneToken(int subScene);

// How the act ended when the text is written.
enum class ActState
{
    Open,
    FinishedInSubScene,
    FinishedInMainScene,
};
// "1 " for an empty act name, else the act's number, prefixed "c" or "h" when it was finished.
TString ActToken(const TString& actName, ActState state);

// From the first run start through the first run end after it; empty when either is missing.
TString StoredRunSection(const TString& text);

// The run section with the act's entry moved to its end and the sub-scene token added to it.
TString WriteRunSection(const TString& storedSection, const TString& actName, const TString& subSceneToken);

struct Visit
{
    bool actStarted = false;
    bool subSceneVisited = false;
};
// Whether the act has an entry in the section, and whether that entry holds the sub-scene token
// as a whole token ("0," is not found inside "10,").
Visit FindVisit(const TString& storedSection, const TString& actName, const TString& subSceneToken);

struct StoredAct
{
    bool present = false;
    int number = 1;
    bool finishedInMainScene = false;
};
// The act a stored text starts in: its token's number, plus one for a finished act. A text without
// a run section, or with nothing before it, holds no act.
StoredAct ReadStoredAct(const TString& text);

} // namespace ProgressText

} // namespace HV50
