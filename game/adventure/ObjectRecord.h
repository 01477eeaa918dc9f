#pragma once

#include "core/base/TString.h"

#include <optional>

namespace HV50
{

// One object's record in a level's progress text: the object's name, its fields (each starting
// with a blank) and "End". The text comes from the player's preferences, so every read is checked
// against the record's bounds.
class ObjectRecord
{
public:
    // The first record of name after the run section: a record whose text is the name followed
    // by a field list and "End". The name is matched whole, so one found inside another record,
    // or at the start of a longer name, is passed over. Records of one name are taken in text
    // order.
    static ObjectRecord Find(const TString& text, const TString& name);

    bool IsFound() const { return m_start >= 0; }
    // The flag whose digit sits offset characters after the name (1, 3, 5 ...): true for "1",
    // false for "0", nothing when the digit is missing, not a flag or outside the record.
    std::optional<bool> FlagAt(int offset) const;
    // Everything between the name and "End".
    TString GetFields() const;
    // Erases the record through its "End"; the blank after "End" stays.
    void EraseFrom(TString& text) const;

private:
    ObjectRecord() = default;

    // Whether the fields are a record's: the two flags every object writes, then nothing, the
    // two flags of an inventory item, or a named field (" targ ...", " trig ...").
    bool HoldsFields() const;

    TString m_fields;
    int m_start = -1;
    int m_length = 0;
};

} // namespace HV50
