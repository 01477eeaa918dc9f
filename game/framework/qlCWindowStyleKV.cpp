/*
 * Reads a window's description by key, giving zero or an empty text when there is no description.
 */
#include "game/framework/qlCWindowStyleKV.h"

#include "core/ui/TWindowStyle.h"

#include <climits>
#include <cmath>

namespace HV50
{

double qlCWindowStyleKV::GetNumber(const TString& key)
{
    return m_style ? m_style->GetNumber(key, 0.0) : 0.0;
}

int qlCWindowStyleKV::GetInt(const TString& key)
{
    const double number = std::trunc(GetNumber(key));
    // Negated so that NaN lands here too and gives 0; 3e9 passes on and gives INT_MAX.
    if (!(number > INT_MIN))
    {
        return number != number ? 0 : INT_MIN;
    }
    return number < INT_MAX ? static_cast<int>(number) : INT_MAX;
}

TString qlCWindowStyleKV::GetString(const TString& key)
{
    return m_style ? m_style->GetString(key, TString()) : TString();
}

} // namespace HV50
