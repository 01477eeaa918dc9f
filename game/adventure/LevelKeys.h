#pragma once

#include "core/base/TString.h"

#include <vector>

namespace HV50
{

class qlIWindowStyle;

// "<base><number>", the form of every numbered level-table key.
TString NumberedKey(const char* base, int number);

// The values of a level-table list whose first key is the bare name and whose next keys go on
// from 2 (base, base2, base3, ...), up to the first empty value.
std::vector<TString> ReadKeyList(qlIWindowStyle* style, const char* base);

// A Lua string literal holding the text, every character that could end or change it escaped.
TString LuaQuoted(const TString& text);

} // namespace HV50
