#include "game/adventure/ObjectRecord.h"

#include "game/adventure/ProgressText.h"
#include "game/adventure/SubSceneDialogues.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace HV50
{

namespace
{

// The text is read byte by byte: every mark in it is ASCII, which no byte of a longer UTF-8
// character matches.
using TText = std::string_view;
constexpr std::size_t kNone = TText::npos;
constexpr TText kEnd = "End";

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A blank and a flag digit.
bool IsFlagAt(TText text, std::size_t at)
{
    return at + 1 < text.size() && text[at] == ' ' && (text[at + 1] == '0' || text[at + 1] == '1');
}

bool IsEndAt(TText text, std::size_t at)
{
    return at <= text.size() && text.substr(at).starts_with(kEnd);
}

// The word (not empty) at the position, followed by a blank or the end of the text.
bool IsWordAt(TText text, std::size_t at, TText word)
{
    return at < text.size() && text[at] == word.front() && text.substr(at).starts_with(word) &&
           (at + word.size() == text.size() || text[at + word.size()] == ' ');
}

// "End" as a word: where a record may end.
bool IsRecordEndAt(TText text, std::size_t at)
{
    return IsWordAt(text, at, kEnd);
}

// Cutting a record out leaves the blank after its "End" in the text: records may follow more
// than one blank.
std::size_t SkipBlanks(TText text, std::size_t at)
{
    while (at < text.size() && text[at] == ' ')
        ++at;
    return at;
}

// The fields a kind writes, as far as their own marks tell where they end.
struct TFieldsHead
{
    std::size_t at; // the "End" that closes the fields, or where a named field's text starts
    bool named;     // a named field: its text runs up to the record's end
};

// The fields that start at the position (right after a name): the two flags every kind writes,
// then "End", or two more flags (an inventory item) and "End", or a named field (" targ " and
// its target, " trig " and its triggers).
std::optional<TFieldsHead> ReadFieldsHead(TText text, std::size_t at)
{
    if (!IsFlagAt(text, at) || !IsFlagAt(text, at + 2))
        return std::nullopt;
    at += 4;
    if (IsEndAt(text, at))
        return TFieldsHead{at, false};
    if (IsFlagAt(text, at) && IsFlagAt(text, at + 2) && IsEndAt(text, at + 4))
        return TFieldsHead{at + 4, false};
    if (at + 1 < text.size() && text[at] == ' ' && text[at + 1] != ' ' && !IsDigit(text[at + 1]))
        return TFieldsHead{at + 1, true};
    return std::nullopt;
}

// Where records end, worked out for every position of one text in one pass from its end: each
// answer depends only on answers for positions further on. A record's end is found from the
// fields after its name, a named field's end from what may follow it, and that from where the
// next record's fields start; asked of every position afresh, those questions would rescan the
// rest of the text each time.
class TRecordEnds
{
public:
    explicit TRecordEnds(TText text);

    // The "End" that closes the fields starting at the position; kNone when no kind writes them.
    std::size_t FieldsEnd(std::size_t at) const;
    // Just past the "End" of the record that starts at the position, whatever its name: the name
    // runs up to the first fields a kind writes. Text that is no record ends at its first record
    // end. kNone when the text holds neither.
    std::size_t RecordEnd(std::size_t at) const;

private:
    using TIndex = std::uint32_t; // the text is shorter than INT_MAX bytes
    static constexpr TIndex kNoIndex = UINT32_MAX;

    // A record end that no fields follow: text that is no record ends there.
    bool EndsTextAt(std::size_t at) const
    {
        return IsRecordEndAt(m_text, at) && !ReadFieldsHead(m_text, at + kEnd.size());
    }
    static std::size_t Position(TIndex index) { return index == kNoIndex ? kNone : index; }

    TText m_text;
    // For every position p up to one past the text's end, looking from p on (kNoIndex: none):
    // - what may follow a record's end at p: the end of the text, a bare "End" (a restored item
    //   writes no record of its own), the sub-scene dialogue section, or another record (a name,
    //   which holds no record end of its own, then fields that a kind writes);
    std::vector<bool>& m_mayFollowRecord;
    // - the "End" that closes a named field whose text starts before p. The text itself may hold
    //   those letters, also as a word of its own: the field ends at the first record end that the
    //   rest of the text may follow, else at the first record end;
    std::vector<TIndex>& m_namedFieldEnd;
    // - the first fields that end, or the first EndsTextAt: where RecordEnd stops.
    std::vector<TIndex>& m_recordStop;
};

// The tables live on: the objects of a level each read a progress text that may be long, and
// fresh pages for every read would cost more than the reading. One reader at a time per thread.
struct TRecordEndTables
{
    std::vector<bool> mayFollowRecord;
    std::vector<std::uint32_t> namedFieldEnd;
    std::vector<std::uint32_t> recordStop;
};
thread_local TRecordEndTables t_recordEndTables;

TRecordEnds::TRecordEnds(TText text)
    : m_text(text), m_mayFollowRecord(t_recordEndTables.mayFollowRecord),
      m_namedFieldEnd(t_recordEndTables.namedFieldEnd), m_recordStop(t_recordEndTables.recordStop)
{
    m_mayFollowRecord.assign(text.size() + 2, true);
    m_namedFieldEnd.assign(text.size() + 2, kNoIndex);
    m_recordStop.assign(text.size() + 2, kNoIndex);
    // The same questions for the position after the one at hand.
    bool fieldsBeforeTextEnds = false;
    TIndex nextRecordEnd = kNoIndex;
    TIndex nextFollowedEnd = kNoIndex;
    for (std::size_t at = text.size(); at-- > 0;)
    {
        const auto index = static_cast<TIndex>(at);
        const bool blank = text[at] == ' ';
        const bool fields = blank && ReadFieldsHead(text, at);
        const bool endsText = EndsTextAt(at);
        const bool recordEnd = IsRecordEndAt(text, at);
        m_mayFollowRecord[at] = blank ? m_mayFollowRecord[at + 1]
                                      : recordEnd || IsWordAt(text, at, SubSceneDialogues::kWord) ||
                                            fieldsBeforeTextEnds;
        fieldsBeforeTextEnds = fields || (!endsText && fieldsBeforeTextEnds);
        if (recordEnd)
        {
            nextRecordEnd = index;
            if (m_mayFollowRecord[at + kEnd.size()])
                nextFollowedEnd = index;
        }
        m_namedFieldEnd[at] = nextFollowedEnd != kNoIndex ? nextFollowedEnd : nextRecordEnd;
        m_recordStop[at] = (fields && FieldsEnd(at) != kNone) || endsText ? index : m_recordStop[at + 1];
    }
}

std::size_t TRecordEnds::FieldsEnd(std::size_t at) const
{
    const std::optional<TFieldsHead> head = ReadFieldsHead(m_text, at);
    if (!head)
        return kNone;
    return head->named ? Position(m_namedFieldEnd[head->at + 1]) : head->at;
}

std::size_t TRecordEnds::RecordEnd(std::size_t at) const
{
    const std::size_t stop = Position(m_recordStop[at + 1]);
    if (stop == kNone)
        return kNone;
    return (m_text[stop] == ' ' ? FieldsEnd(stop) : stop) + kEnd.size();
}

} // namespace

ObjectRecord ObjectRecord::Find(const TString& text, const TString& name)
{
    const TText all(text.c_str(), static_cast<std::size_t>(text.ByteLength()));
    const TText wanted(name.c_str(), static_cast<std::size_t>(name.ByteLength()));
    if (wanted.empty())
        return ObjectRecord();
    // The records follow the run section; a text without one holds records only.
    const TText runEnd = ProgressText::kRunEnd;
    const std::size_t run = all.find(runEnd);
    std::size_t start = SkipBlanks(all, run == kNone ? 0 : run + runEnd.size());
    const TRecordEnds ends(all);
    while (start < all.size())
    {
        if (all.compare(start, wanted.size(), wanted) == 0)
        {
            const std::size_t fields = start + wanted.size();
            if (const std::size_t end = ends.FieldsEnd(fields); end != kNone)
            {
                ObjectRecord record;
                record.m_fields = TString(all.data() + fields, static_cast<int>(end - fields));
                record.m_start = static_cast<int>(start);
                record.m_length = static_cast<int>(end + kEnd.size() - start);
                return record;
            }
        }
        const std::size_t next = ends.RecordEnd(start);
        if (next == kNone)
            break;
        start = SkipBlanks(all, next);
    }
    return ObjectRecord();
}

std::optional<bool> ObjectRecord::FlagAt(int offset) const
{
    if (offset < 1 || offset >= m_fields.Length() || m_fields.CharAt(offset - 1) != U' ')
    {
        return std::nullopt;
    }
    const char32_t digit = m_fields.CharAt(offset);
    if (digit != U'0' && digit != U'1')
    {
        return std::nullopt;
    }
    return digit == U'1';
}

TString ObjectRecord::GetFields() const
{
    return m_fields;
}

void ObjectRecord::EraseFrom(TString& text) const
{
    if (!IsFound() || m_start + m_length > text.ByteLength())
        return;
    TString rest(text.c_str() + m_start + m_length);
    text = TString(text.c_str(), m_start) + rest;
}

} // namespace HV50
