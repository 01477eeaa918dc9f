/*
 * Builds numbered level-table keys, reads value lists through them, and writes text as a
 * single-quoted Lua literal.
 */
#include "game/adventure/LevelKeys.h"

#include "game/framework/qlIWindowStyle.h"

#include <cctype>
#include <cstdio>
#include <string>

namespace HV50
{

TString NumberedKey(const char* base, int number)
{
    return TString::Printf("%s%d", base, number);
}

std::vector<TString> ReadKeyList(qlIWindowStyle* style, const char* base)
{
    std::vector<TString> values;
    for (int number = 1;; ++number)
    {
        const TString value = style->GetString(number == 1 ? TString(base) : NumberedKey(base, number));
        if (value.IsEmpty())
        {
            return values;
        }
        values.push_back(value);
    }
}

TString LuaQuoted(const TString& text)
{
    std::string quoted = "'";
    for (const char c : std::string(text.c_str()))
    {
        // std::isalnum is undefined for negative values, which a plain char can hold for bytes
        // above 127.
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || c == '/' || c == '.' || c == '_' || c == '-' || c == ' ')
        {
            quoted += c;
        }
        else
        {
            // Room for the backslash, three digits and the closing null.
            char escaped[5];
            // Always three digits, so that a digit after the escape is not read as part of it: a
            // quote followed by 5 becomes \0395.
            std::snprintf(escaped, sizeof escaped, "\\%03u", static_cast<unsigned>(byte));
            quoted += escaped;
        }
    }
    quoted += "'";
    return TString(quoted.c_str());
}

} // namespace HV50
