/*
 * Produces the text of a metrics field from a key's value, a timer or a fixed text.
 */
#include "core/state/TGameStateValue.h"

#include "core/state/TMetricsFile.h"

namespace HV50
{

TString TStatusValue::GetText(const TMetricsFile& file) const
{
    return file.GetValue(m_text);
}

TString TElapsedTimeValue::GetText(const TMetricsFile& file) const
{
    // The division drops the remainder: a reading of 1999 gives "1".
    return TString::Printf("%d", file.ReadTimer(m_text) / 1000);
}

TString TConstValue::GetText(const TMetricsFile& /*file*/) const
{
    return m_text;
}

} // namespace HV50
