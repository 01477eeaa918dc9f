#include "game/adventure/ObjectRecord.h"

#include "game/adventure/ProgressText.h"

namespace HV50
{

namespace
{

const TString kRecordEnd = "End";

// The records follow the run section; a text without one holds records only.
int FirstRecordStart(const TString& text)
{
    const TString runEnd = ProgressText::kRunEnd;
    const int at = text.Find(runEnd);
    return at < 0 ? 0 : at + runEnd.Length();
}

// Cutting a record out leaves the blank after its "End" in the text: records may follow more
// than one blank.
int SkipBlanks(const TString& text, int position)
{
    while (position < text.Length() && text.CharAt(position) == U' ')
    {
        ++position;
    }
    return position;
}

} // namespace

ObjectRecord ObjectRecord::Find(const TString& text, const TString& name)
{
    if (name.IsEmpty())
    {
        return ObjectRecord();
    }
    const int nameLength = name.Length();
    for (int start = SkipBlanks(text, FirstRecordStart(text)); start < text.Length();)
    {
        const int fields = start + nameLength;
        const int end = text.Find(kRecordEnd, 0, fields);
        if (end < 0)
        {
            break;
        }
        if (text.Find(name, TStringFlags::Anchored, start) == start)
        {
            ObjectRecord record;
            record.m_fields = text.Substr(fields, end - fields);
            if (record.HoldsFields())
            {
                record.m_start = start;
                record.m_length = end + kRecordEnd.Length() - start;
                return record;
            }
        }
        start = SkipBlanks(text, text.Find(kRecordEnd, 0, start) + kRecordEnd.Length());
    }
    return ObjectRecord();
}

bool ObjectRecord::HoldsFields() const
{
    if (!FlagAt(1) || !FlagAt(3))
    {
        return false;
    }
    const int rest = m_fields.Length() - 4;
    if (rest == 0)
    {
        return true;
    }
    if (rest == 4)
    {
        return FlagAt(5) && FlagAt(7);
    }
    return rest > 1 && m_fields.CharAt(4) == U' ' && !TString::IsDigitAscii(m_fields.CharAt(5));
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
    if (IsFound())
    {
        text.Erase(m_start, m_length);
    }
}

} // namespace HV50
