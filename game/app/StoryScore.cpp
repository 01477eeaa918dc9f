/*
 * Keeps a running tally of play time and hints in the current player's preferences and turns it
 * into a score when the story ends. Reads treat a missing or negative value as 0, and additions
 * stop at the largest int.
 */
#include "game/app/StoryScore.h"

#include "game/app/CGameApplication.h"
#include "game/framework/qlIPrefsDB.h"

#include <algorithm>
#include <climits>

namespace HV50
{
namespace StoryScore
{
namespace
{

constexpr int kCurrentPlayer = -2;
constexpr char kPlayTimeKey[] = "storyplaytime";
constexpr char kHintsKey[] = "storyhints";

// Adds without running past the largest int: a tally only grows.
void AddTo(qlIPrefsDB& prefs, const char* key, int amount)
{
    const int before = std::max(0, prefs.GetInt(key, 0, kCurrentPlayer));
    // Compares before adding, since the sum itself could overflow: with 5 left below INT_MAX, an
    // amount of 10 stores INT_MAX.
    const int after = amount > INT_MAX - before ? INT_MAX : before + amount;
    prefs.SetInt(key, after, kCurrentPlayer, true);
}

} // namespace

int Score(int playMilliseconds, int hintsUsed)
{
    // Part seconds are dropped: 125999 ms and 3 hints give 10000 - 125 - 300 = 9575. The wide type
    // keeps hints * kPerHint from overflowing.
    const long long seconds = std::max(0, playMilliseconds) / 1000;
    const long long hints = std::max(0, hintsUsed);
    const long long score = kFullScore - seconds - hints * kPerHint;
    return static_cast<int>(std::max<long long>(kLeastScore, score));
}

void AddPlayTime(qlIPrefsDB& prefs, int milliseconds)
{
    if (milliseconds > 0)
        AddTo(prefs, kPlayTimeKey, milliseconds);
}

void CountHint(qlIPrefsDB& prefs)
{
    AddTo(prefs, kHintsKey, 1);
}

int GetPlayTime(qlIPrefsDB& prefs)
{
    return std::max(0, prefs.GetInt(kPlayTimeKey, 0, kCurrentPlayer));
}

int GetHintsUsed(qlIPrefsDB& prefs)
{
    return std::max(0, prefs.GetInt(kHintsKey, 0, kCurrentPlayer));
}

void ClearTally(qlIPrefsDB& prefs)
{
    prefs.SetInt(kPlayTimeKey, 0, kCurrentPlayer, true);
    prefs.SetInt(kHintsKey, 0, kCurrentPlayer, true);
}

int RecordFinishedStory(CGameApplication& game)
{
    qlIPrefsDB& prefs = *game.GetPrefsDB();
    // The score must be worked out before ClearTally sets both counts to 0.
    const int score = Score(GetPlayTime(prefs), GetHintsUsed(prefs));
    game.LogHighScore(score);
    ClearTally(prefs);
    return score;
}

} // namespace StoryScore
} // namespace HV50
