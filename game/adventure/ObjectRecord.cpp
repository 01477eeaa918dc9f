#include "game/adventure/ObjectRecord.h"

namespace HV50
{

namespace
{

const TString kRecordEnd = "End";

// Records follow a token or another record ("End "), or the blank that a record cut out before
// them left behind.
bool StartsRecord(const TString& text, int position)
{
    return position == 0 || text.CharAt(position - 1) == U' ';
}

} // namespace

ObjectRecord ObjectRecord::Find(const TString& text, const TString& name)
{
    ObjectRecord record;
    if (name.IsEmpty())
    {
        return record;
    }
    const int nameLength = name.Length();
    for (int position = text.Find(name); position >= 0; position = text.Find(name, 0, position + 1))
    {
        const int fields = position + nameLength;
        if (!StartsRecord(text, position) || fields >= text.Length() || text.CharAt(fields) != U' ')
        {
            continue;
        }
        const int end = text.Find(kRecordEnd, 0, fields);
        if (end < 0)
        {
            break;
        }
        record.m_start = position;
        record.m_length = end + kRecordEnd.Length() - position;
        record.m_fields = text.Substr(fields, end - fields);
        break;
    }
    return record;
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
