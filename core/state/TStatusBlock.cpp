/*
 * Renders a status block's values as texts for one metrics file.
 */
#include "core/state/TStatusBlock.h"

namespace HV50
{

std::vector<TString> TStatusBlock::GetValues(const TMetricsFile& file) const
{
    std::vector<TString> texts;
    texts.reserve(m_values.size());
    // Entries must be non-null: AddValue stores them unchecked.
    for (const std::shared_ptr<TGameStateValue>& value : m_values)
        texts.push_back(value->GetText(file));
    return texts;
}

} // namespace HV50
