#pragma once

#include "core/base/TString.h"

#include <optional>

namespace HV50
{

// One object's record in a level's progress text: the object's name, the fields its kind writes
// (each starting with a blank) and "End". Every kind writes the two flags "active" and "found";
// an inventory item two more flags; an exit " targ " and its target, a list mask " trig " and its
// triggers. The record's end is found from those fields, so a name, target or trigger that holds
// the letters "End" reads and erases whole. The text comes from the player's preferences, so every
// read is checked against the record's bounds.
class ObjectRecord
{
public:
    // The first record of name after the run section. The name is matched whole at the start of
    // a record, so one found inside another record, or at the start of a longer name, is passed
    // over. Records of one name are taken in text order.
    static ObjectRecord Find(const TString& text, const TString& name);

    bool IsFound() const { return m_start >= 0; }
    // The flag whose digit sits offset characters after the name (1, 3, 5 ...): true for "1",
    // false for "0", nothing when the digit is missing, not a flag or outside the record.
    std::optional<bool> FlagAt(int offset) const;
    // Everything between the name and "End".
    TString GetFields() const;
    // Erases the record through its "End" from the text it was found in; the blank after "End"
    // stays.
    void EraseFrom(TString& text) const;

private:
    ObjectRecord() = default;

    TString m_fields;
    int m_start = -1; // in bytes
    int m_length = 0; // in bytes
};

} // namespace HV50
