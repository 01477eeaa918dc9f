#pragma once

namespace HV50
{

class CGameApplication;
class qlIPrefsDB;

// The score of a finished story. While the story runs, the current player's preferences keep what
// it has cost: the play time the levels' timers counted and the hints used. At the story's end the
// score goes into the hiscores and the tally starts again from nothing.
namespace StoryScore
{

constexpr int kFullScore = 10000;
constexpr int kPerHint = 100;
constexpr int kLeastScore = 1000;

// 10000 points, less one for every whole second played and 100 for every hint, never below 1000.
int Score(int playMilliseconds, int hintsUsed);

void AddPlayTime(qlIPrefsDB& prefs, int milliseconds);
void CountHint(qlIPrefsDB& prefs);
int GetPlayTime(qlIPrefsDB& prefs);
int GetHintsUsed(qlIPrefsDB& prefs);
// The tally starts again from nothing: play time and hints.
void ClearTally(qlIPrefsDB& prefs);

// Logs the current player's score for the story (LogHighScore) and clears the tally; the score.
int RecordFinishedStory(CGameApplication& game);

} // namespace StoryScore

} // namespace HV50
