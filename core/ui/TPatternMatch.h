#pragma once

#include "core/ui/TLongCallStop.h"

#include <cstddef>

struct lua_State;

namespace HV50
{

// Lua's pattern language, matched against one subject for string.find, match, gmatch and gsub:
// single characters, `.`, `%` classes, `[]` sets, the repetitions `*`, `+`, `-` and `?`, `$` at
// the end, captures and position captures, back references `%1`..`%9`, `%b` and `%f`. A pattern
// ends at its first NUL byte, and a leading `^` is the caller's business. Malformed patterns
// raise the Lua errors scripts know ("malformed pattern (missing ']')", ...), and a pattern that
// nests more than MaxDepth repetitions and captures raises "pattern too complex", which also
// bounds the C stack the backtracking takes. Every step counts towards the script limits' stop.
//
// Plain data: Lua errors unwind past it.
class TPatternMatch
{
public:
    static constexpr int MaxCaptures = 32;
    static constexpr int MaxDepth = 200;

    TPatternMatch(lua_State* state, const char* subject, std::size_t length);

    // The end of a match of the pattern that starts at `at`, or null. The captures of the last
    // successful match stay readable until the next call.
    const char* MatchAt(const char* at, const char* pattern);

    // Pushes capture `index` of the match [start, end): the whole match for index 0 when the
    // pattern has no captures, a position capture as its number. Raises "invalid capture index"
    // and "unfinished capture".
    void PushCapture(int index, const char* start, const char* end);
    // Pushes every capture, or the whole match when there are none and `start` is not null;
    // returns how many.
    int PushCaptures(const char* start, const char* end);

    // The first place from `at` on where a match of the pattern can start: when a match must
    // begin with a character of the pattern's first item, the next such character (SubjectEnd()
    // when there is none); else `at`.
    const char* FirstPossibleStart(const char* at, const char* pattern);

    const char* SubjectEnd() const { return m_end; }

private:
    static constexpr std::ptrdiff_t Unfinished = -1;
    static constexpr std::ptrdiff_t Position = -2;

    struct TCapture
    {
        const char* start;
        std::ptrdiff_t length; // or Unfinished, Position
    };

    const char* Match(const char* at, const char* pattern);
    const char* MatchHere(const char* at, const char* pattern);
    // The end of the single-character item at `item` (`x`, `.`, `%x` or a set).
    const char* ItemEnd(const char* item) const;
    bool MatchesItem(unsigned char c, const char* item, const char* itemEnd) const;
    // How many characters from `at` on match the item one after another: MatchesItem's test in a
    // loop that looks at the kind of item once, as the longest repetitions scan whole lines.
    std::ptrdiff_t RunLength(const char* at, const char* item, const char* itemEnd);
    // The first place from `at` on where `test` fails, or SubjectEnd(); each place tested costs
    // `weight` steps, counted every few thousand so that the scan gives way as often as any work.
    template <typename TTest> const char* ScanWhile(const char* at, std::ptrdiff_t weight, TTest test);
    const char* Longest(const char* at, const char* item, const char* itemEnd);
    const char* Shortest(const char* at, const char* item, const char* itemEnd);
    const char* Balanced(const char* at, const char* pair);
    // A frontier: the character before `at` (NUL at the start) is outside the set from `open` to
    // `close` and the one at `at` (NUL at the end) inside it.
    bool IsFrontier(const char* at, const char* open, const char* close) const;
    // The first frontier of the set at `open` from `at` on, or SubjectEnd().
    const char* NextFrontier(const char* at, const char* open);
    const char* BackReference(const char* at, char digit);
    const char* OpenCapture(const char* at, const char* pattern, std::ptrdiff_t kind);
    const char* CloseCapture(const char* at, const char* pattern);
    [[noreturn]] void Fail(const char* message) const;

    lua_State* m_state;
    const char* m_subject;
    const char* m_end;
    int m_depth = 0;
    int m_level = 0;
    TCapture m_captures[MaxCaptures];
    TLongCallStop m_stop;
};

} // namespace HV50
