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
    // The first record of name: a match at the start of the text or after a blank, followed by a
    // blank, with an "End" after it. Records of one name are thus taken in text order.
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

    TString m_fields;
    int m_start = -1;
    int m_length = 0;
};

} // namespace HV50
