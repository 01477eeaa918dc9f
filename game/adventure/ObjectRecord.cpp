#include "game/adventure/ObjectRecord.h"

#include "game/adventure/ProgressText.h"
#include "game/adventure/SubSceneDialogues.h"

#include <string_view>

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

// "End" followed by a blank or the end of the text: where a record may end.
bool IsRecordEndAt(TText text, std::size_t at)
{
    return IsEndAt(text, at) && (at + kEnd.size() == text.size() || text[at + kEnd.size()] == ' ');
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

// Whether a record starts at the position: a name, which holds no record end of its own, then
// fields that a kind writes.
bool StartsRecord(TText text, std::size_t at)
{
    for (std::size_t position = at + 1; position < text.size(); ++position)
    {
        if (text[position] == ' ' && ReadFieldsHead(text, position))
            return true;
        if (IsRecordEndAt(text, position) && !ReadFieldsHead(text, position + kEnd.size()))
            return false;
    }
    return false;
}

// What may follow a record's end: the end of the text, a bare "End" (a restored item writes no
// record of its own), the sub-scene dialogue section, or another record.
bool MayFollowRecord(TText text, std::size_t at)
{
    at = SkipBlanks(text, at);
    if (at == text.size())
        return true;
    const TText word = text.substr(at, text.find(' ', at) - at);
    return word == kEnd || word == SubSceneDialogues::kWord || StartsRecord(text, at);
}

// The "End" that closes a named field whose text starts at the position. The text itself may hold
// those letters, also as a word of its own: the field ends at the first record end that the rest
// of the text can follow, else at the first record end.
std::size_t NamedFieldEnd(TText text, std::size_t from)
{
    std::size_t first = kNone;
    for (std::size_t at = text.find(kEnd, from + 1); at != kNone; at = text.find(kEnd, at + 1))
    {
        if (!IsRecordEndAt(text, at))
            continue;
        if (MayFollowRecord(text, at + kEnd.size()))
            return at;
        if (first == kNone)
            first = at;
    }
    return first;
}

// The "End" that closes the fields starting at the position; kNone when no kind writes them.
std::size_t FieldsEnd(TText text, std::size_t at)
{
    const std::optional<TFieldsHead> head = ReadFieldsHead(text, at);
    if (!head)
        return kNone;
    return head->named ? NamedFieldEnd(text, head->at) : head->at;
}

// Just past the "End" of the record that starts at the position, whatever its name: the name runs
// up to the first fields a kind writes. Text that is no record ends at its first record end.
// kNone when the text holds neither.
std::size_t RecordEnd(TText text, std::size_t at)
{
    for (std::size_t position = at + 1; position < text.size(); ++position)
    {
        if (text[position] == ' ')
        {
            if (const std::size_t end = FieldsEnd(text, position); end != kNone)
                return end + kEnd.size();
        }
        if (IsRecordEndAt(text, position) && !ReadFieldsHead(text, position + kEnd.size()))
            return position + kEnd.size();
    }
    return kNone;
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
    while (start < all.size())
    {
        if (all.compare(start, wanted.size(), wanted) == 0)
        {
            const std::size_t fields = start + wanted.size();
            if (const std::size_t end = FieldsEnd(all, fields); end != kNone)
            {
                ObjectRecord record;
                record.m_fields = TString(all.data() + fields, static_cast<int>(end - fields));
                record.m_start = static_cast<int>(start);
                record.m_length = static_cast<int>(end + kEnd.size() - start);
                return record;
            }
        }
        const std::size_t next = RecordEnd(all, start);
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
