/*
 * Matches a Lua pattern against one subject by recursive backtracking. MatchAt clears the depth
 * and capture level and enters Match, which counts the nesting and hands over to MatchHere. That
 * walks plain items in a loop and nests another Match where a choice may have to be undone. The
 * captures sit in one array shared by the whole recursion, so a branch that fails puts its entry
 * back before it returns null. FirstPossibleStart lets a caller skip hopeless places, and
 * PushCaptures reads the array once a match has succeeded. Scans report their work to m_stop, and
 * errors leave through Fail.
 */
#include "core/ui/TPatternMatch.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <lua.hpp>
#include <utility>

namespace HV50
{

namespace
{

constexpr char PatternEscape = '%';

// The classes are ASCII, whatever the C locale: bytes from 128 up belong to none. Each byte has
// the bits of its classes, and each class letter its bit.
enum TClassBit : std::uint16_t
{
    LetterBit = 1 << 0,
    DigitBit = 1 << 1,
    LowerBit = 1 << 2,
    UpperBit = 1 << 3,
    SpaceBit = 1 << 4,
    PunctuationBit = 1 << 5,
    ControlBit = 1 << 6,
    HexDigitBit = 1 << 7,
    GraphicBit = 1 << 8,
    ZeroBit = 1 << 9,
};

constexpr std::array<std::uint16_t, 256> ClassesOfBytes = []
{
    std::array<std::uint16_t, 256> bits{};
    for (int c = 0; c < 128; ++c)
    {
        const bool lower = c >= 'a' && c <= 'z';
        const bool upper = c >= 'A' && c <= 'Z';
        const bool digit = c >= '0' && c <= '9';
        const bool graphic = c > ' ' && c < 127;
        // Setting bit 0x20 folds upper case into lower, so 'F' (0x46) becomes 'f' (0x66) and one
        // range test serves both. The entry of 'a', for example, is letter, lower, hex digit and
        // graphic: 1 + 4 + 128 + 256 = 389.
        bits[c] = static_cast<std::uint16_t>(
            (lower || upper ? LetterBit : 0) | (digit ? DigitBit : 0) | (lower ? LowerBit : 0) |
            (upper ? UpperBit : 0) | (c == ' ' || (c >= '\t' && c <= '\r') ? SpaceBit : 0) |
            (graphic && !lower && !upper && !digit ? PunctuationBit : 0) |
            (c < ' ' || c == 127 ? ControlBit : 0) |
            (digit || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f') ? HexDigitBit : 0) |
            (graphic ? GraphicBit : 0) | (c == 0 ? ZeroBit : 0));
    }
    return bits;
}();

// The class bit of `%letter` (either case), 0 for a character that stands for itself.
constexpr std::array<std::uint16_t, 256> ClassOfLetters = []
{
    std::array<std::uint16_t, 256> bits{};
    // `w` carries two bits. IsInClass asks whether the byte shares a bit with the mask, so either
    // one is enough.
    const std::pair<char, TClassBit> letters[] = {
        {'a', LetterBit},   {'c', ControlBit}, {'d', DigitBit},
        {'g', GraphicBit},  {'l', LowerBit},   {'p', PunctuationBit},
        {'s', SpaceBit},    {'u', UpperBit},   {'w', static_cast<TClassBit>(LetterBit | DigitBit)},
        {'x', HexDigitBit}, {'z', ZeroBit}};
    for (const auto& [letter, bit] : letters)
        bits[static_cast<unsigned char>(letter)] = bits[static_cast<unsigned char>(letter - 'a' + 'A')] = bit;
    return bits;
}();

bool IsDigitByte(unsigned char c)
{
    return (ClassesOfBytes[c] & DigitBit) != 0;
}

// Whether `c` is in the class `%letter`; an upper-case letter is the complement, and any other
// character stands for itself.
bool IsInClass(unsigned char c, unsigned char letter)
{
    const std::uint16_t bit = ClassOfLetters[letter];
    if (bit == 0)
        return letter == c;
    // With `%D` and '7' the digit bit is found, and the upper-case 'D' turns that into false. A
    // byte from 128 up has no bits, so it matches the upper-case form of each class.
    const bool in = (ClassesOfBytes[c] & bit) != 0;
    return (ClassesOfBytes[letter] & UpperBit) != 0 ? !in : in;
}

// Whether `c` is in the set from `open` (its `[`) to `close` (its `]`). Inlined into the scans
// of repetitions, where a call per character would take most of their time.
[[gnu::always_inline]] inline bool IsInSet(unsigned char c, const char* open, const char* close)
{
    const char* p = open + 1;
    const bool complement = *p == '^';
    if (complement)
        ++p;
    // An escape is looked at before a range, so `%` never starts one. A `-` right before `close`
    // stands for itself: in `[a-]` the test p + 2 < close fails at 'a', and both characters are
    // then compared singly.
    for (; p < close; ++p)
    {
        if (*p == PatternEscape)
        {
            ++p;
            if (IsInClass(c, static_cast<unsigned char>(*p)))
                return !complement;
        }
        else if (p[1] == '-' && p + 2 < close)
        {
            if (static_cast<unsigned char>(p[0]) <= c && c <= static_cast<unsigned char>(p[2]))
                return !complement;
            // Together with the loop's own increment this passes all three characters of the
            // range.
            p += 2;
        }
        else if (static_cast<unsigned char>(*p) == c)
            return !complement;
    }
    return complement;
}

} // namespace

// Only pointers into the subject are kept, so its text must stay in place for as long as this
// object is used.
TPatternMatch::TPatternMatch(lua_State* state, const char* subject, std::size_t length)
    : m_state(state), m_subject(subject), m_end(subject + length), m_stop(state)
{
}

const char* TPatternMatch::MatchAt(const char* at, const char* pattern)
{
    // An error raised by Fail unwinds past the decrement in Match, so the depth cannot be relied
    // on to be zero here.
    m_depth = 0;
    m_level = 0;
    return Match(at, pattern);
}

// The place returned is only a candidate, and MatchAt still has to decide. Returning `at` is
// therefore the correct answer in doubt; skipping a place where a match could start would lose it.
const char* TPatternMatch::FirstPossibleStart(const char* at, const char* pattern)
{
    switch (pattern[0])
    {
    case '\0':
    case '^':
    case '$':
    case '*':
    case '+':
    case '?':
    case '.':
    case '(':
    case ')':
    case '-':
        return at;
    case PatternEscape:
        if (pattern[1] == 'f' && pattern[2] == '[')
            return NextFrontier(at, pattern + 2);
        if (pattern[1] == 'b' || pattern[1] == 'f' || IsDigitByte(static_cast<unsigned char>(pattern[1])))
            return at;
        break;
    default:
        break;
    }
    // A single-character item that must be there (malformed, it fails here as at a first try).
    const char* itemEnd = ItemEnd(pattern);
    m_stop.Step(itemEnd - pattern);
    // The item may occur zero times here, so the match can begin with something else. `+` is not
    // in the list because it needs one occurrence: for `a+b` on "xxab" the scan may go straight to
    // offset 2.
    if (*itemEnd == '*' || *itemEnd == '?' || *itemEnd == '-')
        return at;
    if (itemEnd == pattern + 1 && *pattern != '[')
    {
        const void* found = std::memchr(at, pattern[0], static_cast<std::size_t>(m_end - at));
        const char* start = found ? static_cast<const char*>(found) : m_end;
        m_stop.Step(start - at);
        return start;
    }
    // A set's characters are each held against the whole set.
    return ScanWhile(at, itemEnd - pattern,
                     [this, pattern, itemEnd](const char* c)
                     { return !MatchesItem(static_cast<unsigned char>(*c), pattern, itemEnd); });
}

const char* TPatternMatch::NextFrontier(const char* at, const char* open)
{
    // ItemEnd points past the set, so one back is its `]`. The scan returns the subject's end
    // untested, though a frontier can lie there, as with `%f[%z]`, where the end counts as NUL.
    const char* close = ItemEnd(open) - 1;
    // Two characters are held against the set at each place.
    return ScanWhile(at, 2 * (close - open),
                     [this, open, close](const char* c) { return !IsFrontier(c, open, close); });
}

void TPatternMatch::Fail(const char* message) const
{
    // The message goes through "%s" because some messages contain a `%` themselves, which would
    // otherwise be read as a conversion. luaL_error does not return, but its type does not tell
    // the compiler so.
    luaL_error(m_state, "%s", message);
    __builtin_unreachable();
}

const char* TPatternMatch::Match(const char* at, const char* pattern)
{
    // The call from MatchAt counts as level 1, so 200 nested levels pass and the next one raises
    // the error.
    if (++m_depth > MaxDepth)
        Fail("pattern too complex");
    m_stop.Step();
    const char* end = MatchHere(at, pattern);
    --m_depth;
    return end;
}

// Walks the pattern along the subject; each choice (a repetition, an optional item, a capture)
// tries the rest of the pattern by a nested Match, which backtracks when it fails.
const char* TPatternMatch::MatchHere(const char* at, const char* pattern)
{
    for (;;)
    {
        switch (*pattern)
        {
        case '\0':
            return at;
        case '(':
            // `()` must be recognised before the plain `(`, or its `)` would close an empty text
            // capture instead of recording a position.
            if (pattern[1] == ')')
                return OpenCapture(at, pattern + 2, Position);
            return OpenCapture(at, pattern + 1, Unfinished);
        case ')':
            return CloseCapture(at, pattern + 1);
        case '$':
            // Anywhere but at the end of the pattern `$` is an ordinary character and goes on to
            // the item code below.
            if (pattern[1] == '\0')
                return at == m_end ? at : nullptr;
            break;
        case PatternEscape:
            if (pattern[1] == 'b')
            {
                at = Balanced(at, pattern + 2);
                if (!at)
                    return nullptr;
                // Passes `%b` and its two delimiters; Balanced has already raised an error if
                // either was missing.
                pattern += 4;
                continue;
            }
            if (pattern[1] == 'f')
            {
                pattern += 2;
                if (*pattern != '[')
                    Fail("missing '[' after '%f' in pattern");
                const char* setEnd = ItemEnd(pattern);
                m_stop.Step(2 * (setEnd - pattern));
                if (!IsFrontier(at, pattern, setEnd - 1))
                    return nullptr;
                // A frontier takes up no characters, so only the pattern moves on and `at` stays.
                pattern = setEnd;
                continue;
            }
            if (IsDigitByte(static_cast<unsigned char>(pattern[1])))
            {
                at = BackReference(at, pattern[1]);
                if (!at)
                    return nullptr;
                pattern += 2;
                continue;
            }
            break;
        default:
            break;
        }
        const char* itemEnd = ItemEnd(pattern);
        m_stop.Step(itemEnd - pattern);
        // At the subject's end nothing matches, but `*`, `-` and `?` can still succeed with zero
        // occurrences, so this is no failure yet.
        const bool matches = at < m_end && MatchesItem(static_cast<unsigned char>(*at), pattern, itemEnd);
        switch (*itemEnd)
        {
        case '?':
            // Taking the character is tried first. For `a?ab` on "ab" the rest then fails at 'b',
            // and the loop goes on without the optional item, which needs no further nesting.
            if (matches)
                if (const char* end = Match(at + 1, itemEnd + 1))
                    return end;
            pattern = itemEnd + 1;
            continue;
        case '*':
            return Longest(at, pattern, itemEnd);
        case '+':
            return matches ? Longest(at + 1, pattern, itemEnd) : nullptr;
        case '-':
            return Shortest(at, pattern, itemEnd);
        default:
            if (!matches)
                return nullptr;
            ++at;
            pattern = itemEnd;
        }
    }
}

const char* TPatternMatch::ItemEnd(const char* item) const
{
    switch (*item++)
    {
    case PatternEscape:
        if (*item == '\0')
            Fail("malformed pattern (ends with '%')");
        return item + 1;
    case '[':
        if (*item == '^')
            ++item;
        // The first character is in the set even when it is `]`.
        do
        {
            if (*item == '\0')
                Fail("malformed pattern (missing ']')");
            // Skips an escaped character so that the `]` in `[%]x]` does not end the set. A NUL
            // after the `%` is left in place for the next turn, which raises the error instead of
            // reading past the pattern.
            if (*item++ == PatternEscape && *item != '\0')
                ++item;
        } while (*item != ']');
        return item + 1;
    default:
        return item;
    }
}

bool TPatternMatch::MatchesItem(unsigned char c, const char* item, const char* itemEnd) const
{
    switch (*item)
    {
    case '.':
        return true;
    case PatternEscape:
        return IsInClass(c, static_cast<unsigned char>(item[1]));
    case '[':
        return IsInSet(c, item, itemEnd - 1);
    default:
        return static_cast<unsigned char>(*item) == c;
    }
}

template <typename TTest>
const char* TPatternMatch::ScanWhile(const char* at, std::ptrdiff_t weight, TTest test)
{
    // Runs of a few hundred places for a short item, of one for a long set, so that no division
    // is needed.
    constexpr std::ptrdiff_t ShortItem = 16;
    // With a weight of up to 16 a run adds at most StepsBetweenLooks steps before they are
    // reported; a heavier item reports after each place.
    const std::ptrdiff_t run = weight <= ShortItem ? TLongCallStop::StepsBetweenLooks / ShortItem : 1;
    for (;;)
    {
        const char* start = at;
        // Comparing the distance left avoids forming a pointer beyond the subject's end.
        const char* runEnd = m_end - at > run ? at + run : m_end;
        while (at < runEnd && test(at))
            ++at;
        m_stop.Step((at - start) * weight);
        // Stopping short of runEnd means the test failed here. Otherwise the run was merely used
        // up, and another starts unless the subject is finished.
        if (at < runEnd || at == m_end)
            return at;
    }
}

std::ptrdiff_t TPatternMatch::RunLength(const char* at, const char* item, const char* itemEnd)
{
    // A set is held against each character as a whole, so its scan counts as it goes; a class or
    // a single character costs a step per character, counted after a scan that is bounded by the
    // subject.
    if (*item == '[')
        return ScanWhile(at, itemEnd - item,
                         [item, itemEnd](const char* c)
                         { return IsInSet(static_cast<unsigned char>(*c), item, itemEnd - 1); }) -
               at;
    const char* end = at;
    switch (*item)
    {
    case '.':
        return m_end - at;
    case PatternEscape:
        while (end < m_end &&
               IsInClass(static_cast<unsigned char>(*end), static_cast<unsigned char>(item[1])))
            ++end;
        break;
    default:
        while (end < m_end && *end == *item)
            ++end;
        break;
    }
    m_stop.Step(end - at);
    return end - at;
}

const char* TPatternMatch::Longest(const char* at, const char* item, const char* itemEnd)
{
    // For `a*ab` on "aaab" the run is 3: the rest fails at offset 3 and matches at offset 2. Each
    // try returns before the next, so a long run does not deepen the recursion.
    for (std::ptrdiff_t count = RunLength(at, item, itemEnd); count >= 0; --count)
        if (const char* end = Match(at + count, itemEnd + 1))
            return end;
    return nullptr;
}

const char* TPatternMatch::Shortest(const char* at, const char* item, const char* itemEnd)
{
    for (;;)
    {
        // The rest goes first, and the item takes one more character only after it fails: `a-b` on
        // "aab" tries offsets 0 and 1, then matches at 2.
        if (const char* end = Match(at, itemEnd + 1))
            return end;
        if (at == m_end || !MatchesItem(static_cast<unsigned char>(*at), item, itemEnd))
            return nullptr;
        m_stop.Step(itemEnd - item);
        ++at;
    }
}

const char* TPatternMatch::Balanced(const char* at, const char* pair)
{
    if (pair[0] == '\0' || pair[1] == '\0')
        Fail("unbalanced pattern");
    if (at == m_end || *at != pair[0])
        return nullptr;
    int open = 1;
    while (++at < m_end)
    {
        m_stop.Step();
        // The closing character is tested first, so with two equal delimiters, as in `%bxx`, the
        // second one closes. For `%b()` on "(a(b)c)" the count goes 1, 2, 1, 0 and the result is
        // offset 7.
        if (*at == pair[1])
        {
            if (--open == 0)
                return at + 1;
        }
        else if (*at == pair[0])
            ++open;
    }
    return nullptr;
}

bool TPatternMatch::IsFrontier(const char* at, const char* open, const char* close) const
{
    // For `%f[%w]` on "the cat" the frontiers are offset 0, where NUL stands in for the missing
    // character, and offset 4.
    const auto before = static_cast<unsigned char>(at == m_subject ? '\0' : at[-1]);
    const auto here = static_cast<unsigned char>(at == m_end ? '\0' : *at);
    return !IsInSet(before, open, close) && IsInSet(here, open, close);
}

const char* TPatternMatch::BackReference(const char* at, char digit)
{
    const int index = digit - '1';
    // `%0` gives index -1 and is refused, as is a reference to a capture still open, such as
    // `(a%1)`.
    if (index < 0 || index >= m_level || m_captures[index].length == Unfinished)
        Fail("invalid capture index");
    const TCapture& capture = m_captures[index];
    // A position capture has no text, and nothing matches it.
    if (capture.length == Position || m_end - at < capture.length)
        return nullptr;
    m_stop.Step(capture.length);
    if (std::memcmp(capture.start, at, static_cast<std::size_t>(capture.length)) != 0)
        return nullptr;
    return at + capture.length;
}

const char* TPatternMatch::OpenCapture(const char* at, const char* pattern, std::ptrdiff_t kind)
{
    if (m_level >= MaxCaptures)
        Fail("too many captures");
    m_captures[m_level] = {at, kind};
    ++m_level;
    // The capture stays in the array after a success, for back references and PushCapture. On
    // failure it is dropped, so the next branch reuses its index.
    const char* end = Match(at, pattern);
    if (!end)
        --m_level;
    return end;
}

const char* TPatternMatch::CloseCapture(const char* at, const char* pattern)
{
    // The innermost open capture is closed: in `((a)b)` the first `)` finds index 1, the second
    // index 0.
    int open = m_level - 1;
    while (open >= 0 && m_captures[open].length != Unfinished)
        --open;
    if (open < 0)
        Fail("invalid pattern capture");
    m_captures[open].length = at - m_captures[open].start;
    const char* end = Match(at, pattern);
    // Reopened so that another branch can close it elsewhere: `(a*)ab` on "aab" first closes with
    // length 2, fails, then closes with length 1.
    if (!end)
        m_captures[open].length = Unfinished;
    return end;
}

void TPatternMatch::PushCapture(int index, const char* start, const char* end)
{
    if (index >= m_level)
    {
        if (index != 0)
            Fail("invalid capture index");
        lua_pushlstring(m_state, start, static_cast<std::size_t>(end - start));
        return;
    }
    const TCapture& capture = m_captures[index];
    // A pattern such as `(a` can match with its capture still open, so the error comes up only
    // when the capture is read.
    if (capture.length == Unfinished)
        Fail("unfinished capture");
    if (capture.length == Position)
        lua_pushinteger(m_state, capture.start - m_subject + 1);
    else
        lua_pushlstring(m_state, capture.start, static_cast<std::size_t>(capture.length));
}

int TPatternMatch::PushCaptures(const char* start, const char* end)
{
    // A null `start` without captures gives 0, and nothing is pushed.
    const int count = m_level == 0 && start ? 1 : m_level;
    luaL_checkstack(m_state, count, "too many captures");
    for (int index = 0; index < count; ++index)
        PushCapture(index, start, end);
    return count;
}

} // namespace HV50
